/*
 * Drives the decision model without a screen: a recording host stands for the screen and a
 * recording writer for the engine's store. A test makes a change, awaits its task and then
 * compares three things that can differ: the model's map, the writer's calls and stored values,
 * and the messages shown. The writer can be told to fail at one numbered call, which is how the
 * failure and undo tests bring map and store apart.
 */
#include "screens/review/review_decisions.h"

#include <gtest/gtest.h>

#include "app/screens/review/review_fixtures.h"
#include "support/await.h"

namespace zandel::testing {
namespace {

class ReviewDecisionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useEnglish();
    // The writer refers back to the engine member, so engine has to live as long as the model may
    // write.
    model.setWriterForTesting(engine.writer());
  }
  std::optional<PhotoAction> of(std::int64_t id) const { return model.decisionOf(id); }

  RecordingHost host;
  RecordingWriter engine;
  // Declared last because it takes the host's address; members are destroyed in reverse order, so
  // the model goes before the host and the engine it uses.
  ReviewDecisions model{&host};
};

TEST(InsertionOrderedMapTest, ResettingKeepsThePlaceAndReaddingMovesToTheEnd) {
  InsertionOrderedMap<PhotoAction> map;
  map.set(3, PhotoAction::remove);
  map.set(1, PhotoAction::remove);
  map.set(2, PhotoAction::keep);
  // Setting 3 again changes its value but not its place, while 1, removed and then set, goes
  // behind 2.
  map.set(3, PhotoAction::keep);
  EXPECT_EQ(map.keys(), (std::vector<qint64>{3, 1, 2}));
  map.remove(1);
  map.set(1, PhotoAction::remove);
  EXPECT_EQ(map.keys(), (std::vector<qint64>{3, 2, 1}));
}

TEST_F(ReviewDecisionsTest, HydratesOnlyExactKeepAndDeleteTexts) {
  // Photo 3 carries "Keep" with a capital letter, which is not a known text and leaves it
  // undecided, just like photo 4 without a text.
  model.hydrate(summary(
      {group(1, "similar",
             {photo(1, {.decision = "keep"}), photo(2, {.decision = "delete"}), photo(3, {.decision = "Keep"})})},
      {}, {}, {photo(4)}));
  EXPECT_EQ(of(1), PhotoAction::keep);
  EXPECT_EQ(of(2), PhotoAction::remove);
  EXPECT_FALSE(of(3));
  EXPECT_FALSE(of(4));
}

TEST_F(ReviewDecisionsTest, DeleteOnAKeptPhotoDoesNothingAndKeepAgainClearsWithoutAString) {
  const PhotoDto p = photo(7);
  await(model.performAction(p, PhotoAction::keep));
  ASSERT_EQ(engine.calls, QStringList{"7 keep"});
  await(model.performAction(p, PhotoAction::remove));
  EXPECT_EQ(engine.calls, QStringList{"7 keep"}) << "no engine call for delete on a kept photo";
  EXPECT_EQ(of(7), PhotoAction::keep);
  EXPECT_EQ(model.pendingDeleteCount(), 0);
  // Keep on a kept photo is a toggle: the writer gets an empty decision, recorded as "none", and
  // the delete that was ignored before works afterwards.
  await(model.performAction(p, PhotoAction::keep));
  EXPECT_EQ(engine.calls, (QStringList{"7 keep", "7 none"}));
  EXPECT_FALSE(of(7));
  await(model.performAction(p, PhotoAction::remove));
  EXPECT_EQ(of(7), PhotoAction::remove);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ReviewDecisionsTest, DecidingASelectedPhotoLeavesTheSelection) {
  const PhotoDto p = photo(1);
  model.toggleSelected(p, true);
  await(model.setDecision(p, PhotoAction::remove));
  EXPECT_FALSE(model.isSelected(1));
  EXPECT_FALSE(model.busy());
}

TEST_F(ReviewDecisionsTest, AFailedWriteKeepsTheEntryAndShowsOneError) {
  await(model.setDecision(photo(1), PhotoAction::remove));
  // Calls count from 0 and the write above was call 0, so the keep is the one that fails and the
  // earlier delete must stay.
  engine.failAtCall = 1;
  await(model.performAction(photo(1), PhotoAction::keep));
  EXPECT_EQ(of(1), PhotoAction::remove);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].objectName, QStringLiteral("review.errorSnackbar"));
  EXPECT_FALSE(model.busy());
}

TEST_F(ReviewDecisionsTest, HalfFailedBulkWriteKeepsTheMapAndItsUndoRestoresEngineAndMap) {
  const std::vector<PhotoDto> photos{photo(1), photo(2), photo(3)};
  await(model.setDecision(photos[0], PhotoAction::keep));
  // Taken before the bulk write, it holds keep for photo 1 and no decision for photos 2 and 3.
  const DecisionsSnapshot snapshot = model.capture(photos);
  // The setup write was call 0, so the bulk write makes calls 1, 2 and 3 and the last of them
  // throws.
  engine.failAtCall = 3;  // the third target of the bulk write
  const bool ok = await(model.writeBulk(
      {{photos[0], PhotoAction::remove}, {photos[1], PhotoAction::remove}, {photos[2], PhotoAction::keep}}));
  EXPECT_FALSE(ok);
  EXPECT_EQ(of(1), PhotoAction::keep) << "the map keeps every entry after a failure";
  EXPECT_FALSE(of(2));
  EXPECT_EQ(engine.stored[2], QStringLiteral("delete")) << "the engine kept what it stored before the failure";
  engine.failAtCall = -1;
  // At this point the map still says keep for photo 1 while the store says delete. The restore
  // must therefore write the captured entries to the engine even where the map already agrees with
  // the snapshot.
  await(model.restore(snapshot));
  EXPECT_EQ(engine.stored[1], QStringLiteral("keep"));
  EXPECT_EQ(engine.stored[2], std::nullopt) << "an undecided photo is cleared in the engine";
  EXPECT_EQ(engine.stored[3], std::nullopt);
  EXPECT_EQ(of(1), PhotoAction::keep);
  EXPECT_FALSE(of(2));
  EXPECT_FALSE(of(3));
}

TEST_F(ReviewDecisionsTest, ANewUndoBarClearsTheOlderOnesAndLastsFiveSeconds) {
  // The older message is there to be cleared: live() returns what came after the last clear, so
  // one entry in it means that the clear ran before the undo bar was shown.
  model.showMessage(ReviewMessage{.text = QStringLiteral("older")});
  model.showUndo(QStringLiteral("Marked"), {});
  EXPECT_EQ(host.clears, 1);
  ASSERT_EQ(host.live().size(), 1u);
  EXPECT_EQ(host.live()[0].text, QStringLiteral("Marked"));
  EXPECT_EQ(host.live()[0].durationMs, 5000);
  EXPECT_EQ(host.live()[0].actionLabel, QStringLiteral("Undo"));
}

TEST_F(ReviewDecisionsTest, ARestoreOfThousandsOfEntriesReachesViewsInAFewBatches) {
  std::vector<PhotoDto> photos;
  for (int i = 0; i < 10000; ++i) photos.push_back(photo(i));
  DecisionsSnapshot snapshot;
  for (const PhotoDto& p : photos) snapshot.entries.append(CapturedDecision{p, PhotoAction::remove});
  int batches = 0;
  QObject::connect(&model, &ReviewDecisions::changed, [&](const ReviewChange&) { ++batches; });
  const qint64 before = model.revision();
  await(model.restore(snapshot));
  // Delivers the changes still waiting, so the count of batches below is final.
  model.flushChanges();
  EXPECT_GE(model.revision() - before, 10000) << "one revision per restored entry";
  EXPECT_LE(batches, 3);
  EXPECT_EQ(model.pendingDeleteCount(), 10000);
}

TEST_F(ReviewDecisionsTest, RestoreStopsWhenTheScreenHasGone) {
  // The restore asks the host whether the screen is still shown before its first write, so not
  // even the single entry reaches the engine.
  host.shown = false;
  await(model.restore(DecisionsSnapshot{{CapturedDecision{photo(1), PhotoAction::keep}}}));
  EXPECT_TRUE(engine.calls.isEmpty());
}

}  // namespace
}  // namespace zandel::testing
