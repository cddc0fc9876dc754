// One engine process per data folder: a second process is refused with a
// clear message before it touches the photo store or the trash, and the
// folder is free again once the first process is gone.
#include "data_folder_lock.h"

#include <csignal>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/photo_store.h"
#include "trash/trash_store.h"
#include "zandel_bridge/src/engine_test_photos.h"

namespace zandel::engine {
namespace {

// A child process that holds the lock of `folder` until it is killed.
class OtherProcess {
 public:
  explicit OtherProcess(const std::filesystem::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      auto held = DataFolderLock::acquire(folder);
      const char answer = held.ok() ? 1 : 0;
      (void)!::write(ready[1], &answer, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    holds_ = ::read(ready[0], &answer, 1) == 1 && answer == 1;
    ::close(ready[0]);
  }
  ~OtherProcess() { end(); }
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool holds() const { return holds_; }

 private:
  pid_t pid_ = -1;
  bool holds_ = false;
};

TEST(DataFolderLockTest, ASecondProcessIsRefusedUntilTheFirstEnds) {
  testing::ScopedEngineDataDir data;
  OtherProcess first(data.path());
  ASSERT_TRUE(first.holds());

  auto refused = DataFolderLock::acquire(data.path());
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("in use by another Zandel process"), std::string::npos) << refused.error();
  // The scan's store and the trash refuse the same way, before touching anything.
  try {
    (void)PhotoStore::shared();
    ADD_FAILURE() << "the photo store opened a folder another process holds";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(std::filesystem::exists(data.path() / "engine.sqlite3"));
  auto trash = trash::TrashStore::open(data.path(), nullptr);
  ASSERT_FALSE(trash.ok());
  EXPECT_NE(trash.error().find("in use"), std::string::npos) << trash.error();

  first.end();  // however a process ends, its lock goes with it
  auto taken = DataFolderLock::acquire(data.path());
  ASSERT_TRUE(taken.ok()) << taken.error();
  // Holders in one process share the lock; a second trash store in it is refused all the same.
  auto again = DataFolderLock::acquire(data.path());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value().get(), taken.value().get());
  auto opened = trash::TrashStore::open(data.path(), nullptr);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_FALSE(trash::TrashStore::open(data.path(), nullptr).ok());
}

}  // namespace
}  // namespace zandel::engine
