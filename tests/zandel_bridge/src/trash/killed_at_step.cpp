/*
 * Forks a child that opens the store itself and parks in the step hook, while the parent waits on
 * a pipe for one byte and then sends SIGKILL, so the child runs no destructors or cleanup.
 */
#include "killed_at_step.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace zandel::engine::trash::testing {

::testing::AssertionResult killAtStep(const std::function<Fallible<std::unique_ptr<TrashStore>>()>& open,
                                      TrashStep step, const std::function<void(TrashStore&)>& action) {
  int reached[2];
  if (::pipe(reached) != 0) return ::testing::AssertionFailure() << "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return ::testing::AssertionFailure() << "cannot fork";
  if (child == 0) {
    ::close(reached[0]);
    auto opened = open();
    if (!opened.ok()) ::_exit(3);
    TrashStore& store = *opened.value();
    store.setStepHook([&](TrashStep now) {
      if (now != step) return;
      const char signal = 1;
      (void)!::write(reached[1], &signal, 1);
      for (;;) ::pause();
    });
    action(store);
    ::_exit(4);
  }
  ::close(reached[1]);
  char signal = 0;
  // Returns 0 instead of blocking forever when the child exits early, because the parent has
  // closed its own write end.
  const bool got = ::read(reached[0], &signal, 1) == 1;
  ::close(reached[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // This is the raw wait status: exit code 3 (the store did not open) prints as 768.
  if (!got) return ::testing::AssertionFailure() << "the child never reached the step (exit " << status << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace zandel::engine::trash::testing
