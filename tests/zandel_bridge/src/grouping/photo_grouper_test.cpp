/*
 * Checks how photos are gathered into groups and which of them are suggested to keep, on synthetic
 * features instead of image files. The helpers build a picture's measures from a seed and wrap
 * them in a photo record; each test then overrides just the fields its case turns on, such as
 * hashes, times, folders or sharpness. Some tests call one stage directly (the hash index,
 * findSimilarGroups, pickKeepers), others run groupPhotos from end to end and read its report.
 * Groups and keepers from the single stages are indices into the photo vector, while reports carry
 * photo ids, which start at 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <mutex>
#include <random>
#include <set>

#include "grouping/grouping_report.h"
#include "grouping/hash_index.h"
#include "grouping/keeper_picker.h"
#include "grouping/photo_grouper.h"
#include "grouping/screenshot_verdict.h"
#include "grouping/similarity.h"
#include "photo/screenshot_detector.h"

namespace zandel::engine {
namespace {

// A picture made of a smooth random pattern; `shift` slides it sideways, so
// neighbouring shifts look alike and distant ones do not.
PhotoFeatures pattern(int seed, double shift = 0) {
  // The seed alone fixes the wave, so two calls with the same seed and shift give equal features,
  // which the tests use as copies of one picture.
  std::mt19937 random(static_cast<unsigned>(seed));
  std::uniform_real_distribution<double> unit(0, 1);
  const double fx = 0.3 + unit(random), fy = 0.3 + unit(random), phase = unit(random) * 6;
  PhotoFeatures f;
  f.pixelWidth = 4000;
  f.pixelHeight = 3000;
  f.laplacianVariance = 500;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The waves add at most 60 + 50 to the middle grey, so v stays within 18 and 238 and the
      // clamp changes nothing unless the amplitudes are raised.
      const double v = 128 + 60 * std::sin(fx * (x + shift) + phase) + 50 * std::cos(fy * y + 0.7 * (x + shift));
      f.grey16[y * 16 + x] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    }
  }
  f.centreGrey16 = f.grey16;
  // The same colour for every seed, so colour never tells two patterns apart; only the grey
  // miniature and the hashes do.
  for (std::size_t i = 0; i < 48; ++i) f.colour4[i] = 100;
  std::uint64_t hash = 0;
  // Samples every fourth cell, four per row of 16: bit 5 comes from cell 20, which is row 1,
  // column 4, and is set if that cell is brighter than 128.
  for (int i = 0; i < 64; ++i) hash |= std::uint64_t{f.grey16[i * 4] > 128} << i;
  f.perceptualHash = hash;
  f.centreHash = hash;
  // Runs last, once the miniatures are filled. A test that changes a miniature afterwards has to
  // call it again.
  f.deriveRanks();
  return f;
}

// Name and stem follow from the id: photo 1 becomes IMG_1001.jpg with stem img_1001. Different ids
// thus never share a stem, and a test that wants a RAW and JPEG pair must set the stems itself.
GroupingPhoto photo(std::int64_t id, PhotoFeatures features, std::string folder = "f") {
  GroupingPhoto p;
  p.id = id;
  p.features = std::move(features);
  p.folder = std::move(folder);
  p.name = "IMG_" + std::to_string(1000 + id) + ".jpg";
  p.stem = "img_" + std::to_string(1000 + id);
  return p;
}

TEST(HashIndexTest, FindsExactlyThePairsABruteForceSearchFinds) {
  std::mt19937_64 random(3);
  std::vector<std::uint64_t> hashes;
  for (int i = 0; i < 400; ++i) hashes.push_back(random());
  for (int i = 0; i < 400; ++i) {  // near neighbours at every distance up to 16 bits
    std::uint64_t h = hashes[i];
    // A bit drawn twice flips back, so i % 17 is the largest distance, not the exact one. For i =
    // 20 up to 3 bits differ; for i = 17 none do, which gives radius 0 its exact duplicates.
    for (int b = 0; b < i % 17; ++b) h ^= std::uint64_t{1} << (random() % 64);
    hashes.push_back(h);
  }
  for (const int radius : {0, 4, 9, 15}) {
    std::set<std::pair<std::size_t, std::size_t>> expected;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      for (std::size_t j = i + 1; j < hashes.size(); ++j) {
        // Pairs are stored with the smaller index first, and the index must report them in the
        // same order for the sets to match.
        if (std::popcount(hashes[i] ^ hashes[j]) <= radius) expected.insert({i, j});
      }
    }
    std::set<std::pair<std::size_t, std::size_t>> found;
    std::size_t visits = 0;
    std::mutex mutex;
    HashIndex(hashes).forEachPairWithin(radius, [&](std::size_t i, std::size_t j, int) {
      // The lock lets the callback be run from several threads at once.
      std::lock_guard lock(mutex);
      found.insert({i, j});
      // The set swallows repeats, so a separate count is needed to show that no pair was reported
      // twice.
      ++visits;
    });
    EXPECT_EQ(found, expected) << radius;
    EXPECT_EQ(visits, found.size()) << "each pair once, radius " << radius;
  }
}

TEST(PhotoGrouperTest, DoesNotChainUnrelatedShotsIntoOneGroup) {
  // A slow pan: each shot is like the next, the first unlike the last.
  std::vector<GroupingPhoto> photos;
  // Each shot slides 0.9 of a cell further, so the last lies 9.9 cells from the first on a
  // miniature 16 cells wide.
  for (int i = 0; i < 12; ++i) photos.push_back(photo(i + 1, pattern(5, i * 0.9)));
  for (std::size_t i = 0; i < photos.size(); ++i) photos[i].features.takenAt = 1000 + 10 * static_cast<int>(i);
  std::vector<std::size_t> all(photos.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  const VisualLimits limits{0.15, 0.38, 0.82, 0.9};
  // These two checks guard the premise: neighbours are similar enough to join, while the ends of
  // the pan are too far apart even with the slack. Without them a change to the pattern could
  // leave the test proving nothing.
  ASSERT_GE(visualSimilarity(photos[0].features, photos[1].features), limits.moderate);
  ASSERT_LT(visualSimilarity(photos[0].features, photos[11].features), limits.moderate - kCoherenceSlack);

  const auto groups = findSimilarGroups(photos, singleLooks(all), limits, true);
  // With no groups at all the loops below would pass without comparing anything.
  ASSERT_FALSE(groups.empty());
  for (const auto& group : groups) {
    for (const std::size_t a : group.members) {
      for (const std::size_t b : group.members) {
        EXPECT_GE(visualSimilarity(photos[a].features, photos[b].features), limits.moderate - kCoherenceSlack)
            << a << " " << b;
      }
    }
  }
}

// The fault: copies of one photo edited in different ways (a crop, a grey
// copy) are each a copy of the photo, but their hashes drift apart between
// them; the scene test between the two kept the second out of the group.
TEST(PhotoGrouperTest, CopiesSplitBeforeAreOneGroup) {
  const PhotoFeatures picture = pattern(70);
  std::mt19937_64 random(70);
  // All three share the miniatures, so only the hashes set below can tell them apart.
  std::vector<GroupingPhoto> photos = {photo(1, picture), photo(2, picture), photo(3, picture)};
  const std::uint64_t whole = random(), centre = random();
  photos[0].features.perceptualHash = whole;  // the photo
  photos[0].features.centreHash = centre;
  photos[1].features.perceptualHash = centre;  // a crop: its whole is the photo's centre
  photos[1].features.centreHash = random();
  photos[2].features.perceptualHash = whole;  // a toned copy
  photos[2].features.centreHash = random();
  const VisualLimits limits;
  ASSERT_TRUE(nearCopies(photos[0].features, photos[1].features, limits));
  ASSERT_TRUE(nearCopies(photos[0].features, photos[2].features, limits));
  // The crop and the toned copy are far apart by hash; only the first photo, a near copy of both,
  // ties them into one group.
  ASSERT_GT(pictureDistance(photos[1].features, photos[2].features), limits.loose);

  const auto groups = findSimilarGroups(photos, singleLooks({0, 1, 2}), limits, true);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].members, (std::vector<std::size_t>{0, 1, 2}));
}

// Measures of a picture that may be a screen: flat areas, straight edges,
// some text and a panel, no grain; its own evidence lies a little past the
// line (the test checks where).
PhotoFeatures screenLike(int seed, double shift = 0) {
  PhotoFeatures f = pattern(seed, shift);
  f.pixelWidth = 1600;
  f.pixelHeight = 1067;
  f.flatShare = 0.5;
  f.colourVariety = 0.01;
  f.edgeShare = 0.1;
  f.lineShare = 1;
  f.textShare = 0.04;
  f.panelShare = 0.5;
  f.grey32.assign(1024, 90);
  return f;
}

// The fault: copies of one screen shared the verdict of their summed
// evidence, which flipped a member whose own measures say photo.
TEST(PhotoGrouperTest, AGroupsVerdictNeverOverridesAPhotosOwnEvidence) {
  PhotoFeatures screen = screenLike(90);
  screen.pixelWidth = 1920;
  screen.pixelHeight = 1080;
  screen.lineShare = 8;
  screen.textShare = 0.1;
  PhotoFeatures photoLike = screen;  // the same miniatures: a copy of the screen by every test
  photoLike.flatShare = 0.02;
  photoLike.colourVariety = 0.3;
  photoLike.edgeShare = 0.01;
  photoLike.lineShare = 0;
  photoLike.textShare = 0;
  photoLike.panelShare = 0;
  photoLike.grainShare = 0.4;
  // The third photo keeps the miniatures and hashes of the screen, so it joins the group, and only
  // its own flat, edge, text and grain measures speak for a photo.
  std::vector<GroupingPhoto> photos = {photo(1, screen), photo(2, screen), photo(3, photoLike)};
  photos[1].sizeBytes = 2;  // another file of the same screen
  photos[2].type = FileType::jpeg;
  // Makes sure that the evidence really lies on opposite sides, clearly a screen and clearly a
  // photo, before the report is judged.
  ASSERT_GT(screenshotEvidence(screen, FileType::jpeg, "a.jpg"), 4);
  ASSERT_LT(screenshotEvidence(photoLike, FileType::jpeg, "c.jpg"), kPhotoEvidence);

  const auto report = groupPhotos(photos, GroupingSettings{});
  ASSERT_EQ(report.groups.size(), 1u);
  for (const auto& member : report.groups[0].photos) EXPECT_EQ(member.isScreenshot, member.id != 3) << member.id;
}

// The fault: frames of a burst without camera metadata, each weighed alone,
// were taken for screenshots and lost their burst.
TEST(PhotoGrouperTest, BurstFramesAreNoScreenshots) {
  std::vector<GroupingPhoto> photos;
  for (int i = 0; i < 3; ++i) {
    photos.push_back(photo(i + 1, screenLike(91, i * 0.1)));
    photos.back().features.takenAt = 8000 + i;
    const double evidence = screenshotEvidence(photos.back().features, FileType::jpeg, photos.back().name);
    // Above 0 a frame taken alone counts as a screenshot; below 4 the evidence is weaker than that
    // of the clear screen in the test before. The frames therefore depend on the burst to be
    // recognised as photos.
    ASSERT_GT(evidence, 0);
    ASSERT_LT(evidence, 4);
  }
  const auto report = groupPhotos(photos, GroupingSettings{});
  ASSERT_EQ(report.groups.size(), 1u);
  EXPECT_TRUE(report.groups[0].burst);
  EXPECT_TRUE(report.screenshots.empty());
}

TEST(PhotoGrouperTest, FlagsBurstsByCaptureTimes) {
  std::vector<GroupingPhoto> photos;
  for (int i = 0; i < 3; ++i) photos.push_back(photo(i + 1, pattern(8, i * 0.1)));
  for (int i = 0; i < 3; ++i) photos[i].features.takenAt = 5000 + i;
  const VisualLimits limits;
  auto groups = findSimilarGroups(photos, singleLooks({0, 1, 2}), limits, true);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(groups[0].burst);

  // Now 59 seconds after the second frame: the pictures still form one group, but the times no
  // longer make a burst.
  photos[2].features.takenAt = 5000 + 60;
  groups = findSimilarGroups(photos, singleLooks({0, 1, 2}), limits, true);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_FALSE(groups[0].burst);
}

TEST(PhotoGrouperTest, AnExactCopySetFoldsWholeIntoTheSimilarGroupOfItsPicture) {
  std::vector<GroupingPhoto> photos = {photo(1, pattern(50), "library"), photo(2, pattern(50), "backup"),
                                       photo(3, pattern(50, 0.2), "exports"), photo(4, pattern(51), "library"),
                                       photo(5, pattern(51), "backup")};
  const ContentHash first{1}, second{2};
  // Only the content hash marks files as exact copies: 1 and 2 form one set, 4 and 5 another.
  // Photo 3 shows nearly the same picture as the first set but has its own bytes.
  photos[0].contentHash = photos[1].contentHash = first;
  photos[3].contentHash = photos[4].contentHash = second;
  for (auto& p : photos) p.sizeBytes = p.id == 3 ? 500 : 1000;
  photos[0].lowerPriority = photos[3].lowerPriority = true;  // the library copies lie in a lower-priority root
  // Both copies are sharper than photo 3, which stays at 500, so the keeper must come from the
  // exact set, and the folder priority then decides between its two equal copies.
  photos[0].features.laplacianVariance = photos[1].features.laplacianVariance = 2000;
  const auto report = groupPhotos(photos, GroupingSettings{});
  ASSERT_EQ(report.groups.size(), 2u);
  const auto& exact = report.groups[0];
  const auto& similar = report.groups[1];
  ASSERT_TRUE(exact.exact) << "a set matching nothing else stays an exact group";
  EXPECT_EQ(exact.photos.size(), 2u);
  ASSERT_FALSE(similar.exact);
  std::vector<std::int64_t> ids, kept;
  for (const auto& p : similar.photos) {
    ids.push_back(p.id);
    if (p.suggestedKeep) kept.push_back(p.id);
  }
  // The order of photos inside a group is not part of what is checked.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(kept, (std::vector<std::int64_t>{2})) << "one copy, the one outside the lower-priority root";
  EXPECT_FALSE(similar.burst);
}

TEST(PhotoGrouperTest, PhotosThatLookIdenticalAreComparedOnce) {
  // Two pictures, each in 3,000 files that differ only in bytes besides the
  // picture; compared pairwise these would be millions of comparisons.
  std::vector<GroupingPhoto> photos;
  for (int i = 0; i < 6000; ++i) {
    photos.push_back(photo(i + 1, pattern(60 + i % 2), "folder" + std::to_string(i / 100)));
    photos.back().features.takenAt = 7000;
    // A different size for every file, so none can be an exact copy of another and the grouping
    // has to rest on looks. One picture's 3,000 files alone would make 4,498,500 pairs.
    photos.back().sizeBytes = 1000 + i;
  }
  const auto report = groupPhotos(photos, GroupingSettings{});
  ASSERT_EQ(report.groups.size(), 2u);
  for (const auto& group : report.groups) {
    EXPECT_EQ(group.photos.size(), 3000u);
    EXPECT_FALSE(group.burst) << "copies of one exposure";
  }
}

TEST(PhotoGrouperTest, FlatPicturesGroupOnlyAsNeighbouringShots) {
  // Black frames: alike to every measure, with hashes that are noise.
  const auto black = [](std::uint64_t hash) {
    PhotoFeatures f;
    f.grey16.fill(3);
    f.centreGrey16.fill(3);
    f.colour4.fill(3);
    f.perceptualHash = f.centreHash = hash;
    f.laplacianVariance = 500;
    f.deriveRanks();
    return f;
  };
  // The first two hashes differ in a single bit, yet the photos lie in different folders and
  // 89,000 seconds apart. The last two differ in 32 bits but share a folder and were taken one
  // second apart.
  std::vector<GroupingPhoto> photos = {
      photo(1, black(0x0F0F0F0F0F0F0F0Full), "a"), photo(2, black(0x0F0F0F0F0F0F0F0Eull), "b"),
      photo(3, black(0xF0F0F0F0F0F0F0F0ull), "c"), photo(4, black(0x00FF00FF00FF00FFull), "c")};
  photos[0].features.takenAt = 1000;
  photos[1].features.takenAt = 90000;
  photos[2].features.takenAt = 5000;
  photos[3].features.takenAt = 5001;
  const auto report = groupPhotos(photos, GroupingSettings{});
  ASSERT_EQ(report.groups.size(), 1u) << "the frames of other folders are no copies of each other";
  std::vector<std::int64_t> ids;
  for (const auto& p : report.groups[0].photos) ids.push_back(p.id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 4})) << "neighbours in one folder, whatever their hashes";
}

TEST(KeeperPickerTest, KeepsPerGroupSizeAndNeverFewerThanOne) {
  struct Case {
    std::size_t size;
    KeepCounts counts;
    std::size_t keepers;
  };
  // Sizes 2 and 3 take the first count, 5 and 9 the second, 10 and 12 the third. A count of 0 or
  // -5 is raised to 1, and a count of 5 for a group of 2 is cut to 2.
  const Case cases[] = {
      {2, {1, 2, 3}, 1},  {4, {2, 2, 3}, 2}, {5, {1, 2, 3}, 2},   {9, {1, 4, 3}, 4},
      {10, {1, 2, 3}, 3}, {3, {0, 2, 3}, 1}, {12, {1, 2, -5}, 1}, {2, {5, 2, 3}, 2},
  };
  for (const auto& c : cases) {
    std::vector<GroupingPhoto> photos;
    FoundGroup group;
    for (std::size_t i = 0; i < c.size; ++i) {
      photos.push_back(photo(static_cast<std::int64_t>(i + 1), pattern(static_cast<int>(i) + 20)));
      group.members.push_back(i);
    }
    EXPECT_EQ(pickKeepers(photos, group, c.counts, RawJpegRule::preferRaw).size(), c.keepers) << c.size;
    // The same members marked as exact copies keep a single photo whatever the counts say: the
    // group of 9 goes from 4 keepers to 1.
    group.exact = true;
    EXPECT_EQ(pickKeepers(photos, group, c.counts, RawJpegRule::preferRaw).size(), 1u) << "exact " << c.size;
  }
}

TEST(KeeperPickerTest, PrefersSharpPhotosOutsideLowerPriorityFoldersAndVariedKeepers) {
  std::vector<GroupingPhoto> photos = {photo(1, pattern(30)), photo(2, pattern(30)), photo(3, pattern(30, 0.2)),
                                       photo(4, pattern(31))};
  // The sharpest photo is the one in the lower-priority folder, so sharpness alone would pick
  // index 0. Among the others index 2 leads with 900.
  photos[0].features.laplacianVariance = 2000;
  photos[0].lowerPriority = true;
  photos[1].features.laplacianVariance = 300;
  photos[2].features.laplacianVariance = 900;
  photos[3].features.laplacianVariance = 100;
  FoundGroup group;
  group.members = {0, 1, 2, 3};
  auto keepers = pickKeepers(photos, group, {1, 2, 3}, RawJpegRule::preferRaw);
  EXPECT_EQ(keepers, (std::vector<std::size_t>{2})) << "sharpest outside the lower-priority folder";
  // Index 3 is the least sharp at 100 but shows another pattern, so it goes before index 1, which
  // is sharper at 300 but repeats the picture already kept.
  keepers = pickKeepers(photos, group, {2, 2, 3}, RawJpegRule::preferRaw);
  EXPECT_EQ(keepers, (std::vector<std::size_t>{2, 3})) << "the second keeper is the most different";
}

TEST(KeeperPickerTest, AppliesTheRawJpegRuleToPairs) {
  struct Case {
    RawJpegRule rule;
    std::vector<std::int64_t> kept;  // ids
  };
  // The count for this group of three is 1, so keepBoth has to go beyond it to hold the pair
  // together. With no preference the sharper file of the pair wins, 900 against 400.
  const Case cases[] = {{RawJpegRule::preferRaw, {1}},
                        {RawJpegRule::preferJpg, {2}},
                        {RawJpegRule::noPreference, {2}},
                        {RawJpegRule::keepBoth, {1, 2}}};
  for (const auto& c : cases) {
    std::vector<GroupingPhoto> photos = {photo(1, pattern(40)), photo(2, pattern(40)), photo(3, pattern(40, 0.3))};
    photos[0].type = FileType::raw;
    // The shared stem makes the first two a pair; the third keeps its own stem and is the least
    // sharp, so it should never be kept.
    photos[0].stem = photos[1].stem = "img_0001";
    photos[0].features.laplacianVariance = 400;  // the small embedded preview
    photos[1].features.laplacianVariance = 900;
    photos[2].features.laplacianVariance = 200;
    FoundGroup group;
    group.members = {0, 1, 2};
    std::vector<std::int64_t> kept;
    for (const std::size_t k : pickKeepers(photos, group, {1, 2, 3}, c.rule)) kept.push_back(photos[k].id);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept) << static_cast<int>(c.rule);
  }
}

}  // namespace
}  // namespace zandel::engine
