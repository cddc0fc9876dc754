// Stress: a child process trashes and restores 200 photos at random (system
// trash and the application's trash) and is killed after a random number of
// its steps (wherever it has got to since), over and over. While it lives, a second process is refused the data folder;
// after every kill the reopened trash holds every photo exactly once and its
// index agrees with the files. ZANDEL_KILL_LOOP_KILLS sets the number of kills
// (200 by default, a few seconds) for longer runs.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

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

  // The child: trashes what is in place, restores what is listed, until it is killed.
  // Each step between file changes writes one byte to `stepFd`, each finished trash or restore one to `doneFd`.
  [[noreturn]] void churn(int readyFd, int stepFd, int doneFd, unsigned seed) {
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
    for (;;) {
      const fs::path photo = world.photos / ("IMG_" + std::to_string(random() % kPhotos) + ".jpg");
      const char done = 1;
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

  ScratchFolder scratch;
  TrashWorld world;
  std::map<std::string, std::string> contents;
};

TEST_F(TrashKillLoop, RandomKillsLoseNoPhotoAndKeepTheIndexTrue) {
  const int kills = killsWanted();
  std::mt19937 random(20261217);
  int refusedOpens = 0;
  long operations = 0;
  for (int cycle = 0; cycle < kills; ++cycle) {
    int ready[2];
    int steps[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe2(steps, O_NONBLOCK), 0);
    ASSERT_EQ(::pipe2(done, O_NONBLOCK), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::close(steps[0]);
      ::close(done[0]);
      churn(ready[1], steps[1], done[1], static_cast<unsigned>(cycle) * 7919u + 1u);
    }
    ::close(ready[1]);
    ::close(steps[1]);
    ::close(done[1]);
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
    ASSERT_TRUE(started) << "cycle " << cycle << ": the child could not open the trash (exit " << status << ")";

    auto reopened = open();
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    ASSERT_TRUE(everyPhotoOnce(*reopened.value(), world, contents)) << "after kill " << cycle + 1;
    ASSERT_TRUE(indexAgreesWithFiles(*reopened.value(), world)) << "after kill " << cycle + 1;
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
            << " trash and restore operations finished between them; the second process was refused " << refusedOpens
            << " times\n";
  RecordProperty("kills", kills);
  RecordProperty("operations", static_cast<int>(operations));
}

}  // namespace
}  // namespace zandel::engine::trash
