// Stress: a child process trashes and restores 200 photos at random (system
// trash and the application's trash), now and then purges an entry or empties
// the whole trash, and is killed after a random number of its steps (wherever
// it has got to since), over and over. While it lives, a second process is
// refused the data folder; after every kill the reopened trash holds every
// photo exactly once (a photo the child set out to purge may be gone, and
// comes back as a new photo at its place) and its index agrees with the
// files. ZANDEL_KILL_LOOP_KILLS sets the number of kills (200 by default, a
// few seconds) for longer runs.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "photo_files.h"
#include "scratch_folder.h"
#include "scratch_trash.h"
#include "trash/file_ops.h"
#include "trash/trash_step.h"
#include "trash/trash_store.h"
#include "trash_consistency.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

constexpr int kPhotos = 200;

int killsWanted() {
  const char* text = std::getenv("ZANDEL_KILL_LOOP_KILLS");
  const int wanted = text ? std::atoi(text) : 0;
  return wanted > 0 ? wanted : 200;
}

class TrashKillLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    world = scratchTrashWorld(scratch, scratch / "photos");
    contents = writeNumberedPhotos(world.photos, kPhotos, 3000, 1);
  }

  Fallible<std::unique_ptr<TrashStore>> open() { return openScratchTrash(scratch); }

  // The child: trashes what is in place, restores what is listed, purges one entry (one time in 25) or all of
  // them (one time in 100), until it is killed. Each step between file changes writes one byte to `stepFd`, each
  // finished operation one to `doneFd`; the names of the photos a purge is about to take go to `purgeFd` first.
  [[noreturn]] void churn(int readyFd, int stepFd, int doneFd, int purgeFd, unsigned seed) {
    auto opened = open();
    if (!opened.ok()) ::_exit(3);
    TrashStore& store = *opened.value();
    store.setStepHook([stepFd](TrashStep) {
      const char step = 1;
      (void)!::write(stepFd, &step, 1);
    });
    const char ready = 1;
    (void)!::write(readyFd, &ready, 1);
    std::mt19937 random(seed);
    const auto purge = [&](const std::vector<TrashEntry>& entries) {
      std::string names;
      std::vector<std::string> ids;
      for (const TrashEntry& entry : entries) {
        names += utf8Of(pathFromUtf8(entry.originalPath).filename()) + "\n";
        ids.push_back(entry.entryId);
      }
      (void)!::write(purgeFd, names.data(), names.size());
      return store.removeTrashEntries(ids).ok();
    };
    for (;;) {
      const fs::path photo = world.photos / ("IMG_" + std::to_string(random() % kPhotos) + ".jpg");
      const char done = 1;
      if (const unsigned roll = random() % 100; roll < 5) {
        const std::vector<TrashEntry> listed = store.listTrash().value();
        if (listed.empty()) continue;
        const bool emptyAll = roll == 0;
        if (purge(emptyAll ? listed : std::vector<TrashEntry>{listed[random() % listed.size()]})) {
          (void)!::write(doneFd, &done, 1);
        }
        continue;
      }
      if (fs::exists(photo)) {
        if (store.trashPhoto(utf8Of(photo), std::nullopt, random() % 2 == 0).ok()) (void)!::write(doneFd, &done, 1);
        continue;
      }
      for (const TrashEntry& entry : store.listTrash().value()) {
        if (entry.originalPath == utf8Of(photo) && store.restoreFromTrash(entry.entryId).ok()) {
          (void)!::write(doneFd, &done, 1);
        }
      }
    }
  }

  // Reads `count` step bytes, waiting for each as long as a stuck child could take; false when one never comes.
  static bool waitForSteps(int stepFd, int count) {
    for (int seen = 0; seen < count;) {
      char step = 0;
      if (::read(stepFd, &step, 1) == 1) {
        ++seen;
        continue;
      }
      if (errno != EAGAIN && errno != EINTR) return false;
      pollfd ready{stepFd, POLLIN, 0};
      if (::poll(&ready, 1, 30000) <= 0) return false;
    }
    return true;
  }

  // A purge leaves a photo of the system trash there, for the person to empty: so does the test, for photos the
  // child purged, before it checks that no file of the system trash lacks its row.
  void emptyPurgedFromSystemTrash(TrashStore& store, const std::set<std::string>& purged) {
    std::set<fs::path> listed;
    for (const TrashEntry& entry : store.listTrash().value()) listed.insert(pathFromUtf8(entry.trashPath));
    static const std::regex trashName(R"((IMG_\d+)(\.\d+)?\.jpg)");
    std::error_code error;
    for (fs::directory_iterator it(world.homeTrash / "files", error), end; !error && it != end; it.increment(error)) {
      std::smatch name;
      const std::string file = it->path().filename().string();
      if (listed.count(it->path()) != 0 || !std::regex_match(file, name, trashName)) continue;
      if (purged.count(name[1].str() + ".jpg") == 0) continue;
      fs::remove(it->path());
      fs::remove(world.homeTrash / "info" / (file + ".trashinfo"));
    }
  }

  // After a kill: a photo the child set out to purge is either still there once or gone; a gone one comes back as
  // a new photo (other bytes) at its place, so the loop goes on with every photo. Gives how many came back so.
  int replacePurgedPhotos(TrashStore& store, const std::string& purgedNames, int generation) {
    std::set<std::string> purged;
    std::istringstream lines(purgedNames);
    for (std::string name; std::getline(lines, name);) purged.insert(name);
    std::set<std::string> present;
    for (const auto& [bytes, name] : contents) {
      if (fs::exists(world.photos / name)) present.insert(name);
    }
    for (const TrashEntry& entry : store.listTrash().value()) {
      present.insert(utf8Of(pathFromUtf8(entry.originalPath).filename()));
    }
    int replaced = 0;
    for (const std::string& name : purged) {
      if (present.count(name) != 0) continue;
      std::erase_if(contents, [&name](const auto& known) { return known.second == name; });
      std::string bytes = name + " generation " + std::to_string(generation) + " ";
      bytes.resize(3000, 'n');
      writeBytes(world.photos / name, bytes);
      contents[bytes] = name;
      ++replaced;
    }
    return replaced;
  }

  ScratchFolder scratch;
  TrashWorld world;
  std::map<std::string, std::string> contents;
};

TEST_F(TrashKillLoop, RandomKillsLoseNoPhotoAndKeepTheIndexTrue) {
  const int kills = killsWanted();
  std::mt19937 random(20261217);
  int refusedOpens = 0;
  long operations = 0;
  int purgedPhotos = 0;
  for (int cycle = 0; cycle < kills; ++cycle) {
    int ready[2];
    int steps[2];
    int done[2];
    int purges[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe2(steps, O_NONBLOCK), 0);
    ASSERT_EQ(::pipe2(done, O_NONBLOCK), 0);
    ASSERT_EQ(::pipe2(purges, O_NONBLOCK), 0);
    // Room for every name of an Empty Trash: the child never waits for the parent.
    (void)::fcntl(purges[1], F_SETPIPE_SZ, 1 << 20);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::close(steps[0]);
      ::close(done[0]);
      ::close(purges[0]);
      churn(ready[1], steps[1], done[1], purges[1], static_cast<unsigned>(cycle) * 7919u + 1u);
    }
    ::close(ready[1]);
    ::close(steps[1]);
    ::close(done[1]);
    ::close(purges[1]);
    char signal = 0;
    const bool started = ::read(ready[0], &signal, 1) == 1;
    ::close(ready[0]);
    if (started) {
      // A second process while the first works: refused, never recovering the first one's steps.
      auto second = open();
      EXPECT_FALSE(second.ok()) << "cycle " << cycle << ": two processes opened one trash";
      if (!second.ok() && second.error().find("in use") != std::string::npos) ++refusedOpens;
      // Up to a few operations' worth of steps: the kill lands wherever the child is when the last one is read.
      const int stepsBeforeKill = static_cast<int>(random() % 40);
      EXPECT_TRUE(waitForSteps(steps[0], stepsBeforeKill)) << "cycle " << cycle << ": the child stopped stepping";
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    char counted[4096];
    for (ssize_t got; (got = ::read(done[0], counted, sizeof counted)) > 0;) operations += got;
    ::close(done[0]);
    ::close(steps[0]);
    std::string purgedNames;
    for (ssize_t got; (got = ::read(purges[0], counted, sizeof counted)) > 0;) purgedNames.append(counted, got);
    ::close(purges[0]);
    ASSERT_TRUE(started) << "cycle " << cycle << ": the child could not open the trash (exit " << status << ")";

    auto reopened = open();
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    std::set<std::string> mayBeGone;
    std::istringstream lines(purgedNames);
    for (std::string name; std::getline(lines, name);) mayBeGone.insert(name);
    emptyPurgedFromSystemTrash(*reopened.value(), mayBeGone);
    ASSERT_TRUE(everyPhotoOnce(*reopened.value(), world, contents, mayBeGone)) << "after kill " << cycle + 1;
    ASSERT_TRUE(indexAgreesWithFiles(*reopened.value(), world)) << "after kill " << cycle + 1;
    purgedPhotos += replacePurgedPhotos(*reopened.value(), purgedNames, cycle + 1);
  }

  // Everything comes back where it was, byte for byte.
  auto store = std::move(open().value());
  for (const TrashEntry& entry : store->listTrash().value()) {
    auto restored = store->restoreFromTrash(entry.entryId);
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(restored.value().restoredPath, entry.originalPath);
  }
  for (const auto& [bytes, name] : contents) EXPECT_EQ(readBytes(world.photos / name), bytes) << name;
  EXPECT_TRUE(indexAgreesWithFiles(*store, world));
  EXPECT_EQ(refusedOpens, kills);
  std::cout << "[ KILLS    ] " << kills << " kills over " << kPhotos << " photos, " << operations
            << " trash, restore and purge operations finished between them, " << purgedPhotos
            << " photos purged; the second process was refused " << refusedOpens << " times\n";
  RecordProperty("kills", kills);
  RecordProperty("operations", static_cast<int>(operations));
}

}  // namespace
}  // namespace zandel::engine::trash
