/*
 * Carries SIGTERM from the signal handler to Qt's event loop over a socket pair: the handler
 * writes to end 0, and a notifier on end 1 closes the root view. catchTerminationSignals has to
 * succeed first, otherwise watching does nothing. On Windows both functions do nothing.
 */
#include "termination_signals.h"

#include <QSocketNotifier>
#include <QWidget>

#ifndef _WIN32
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#endif

namespace zandel::runner {
namespace {

#ifndef _WIN32
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe.
void onTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}
#endif

}  // namespace

void catchTerminationSignals() {
#ifndef _WIN32
  if (signalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
  struct sigaction action = {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
#endif
}

void watchTerminationSignals(QWidget* rootView) {
#ifndef _WIN32
  if (signalPipe[1] < 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, rootView);
  QObject::connect(notifier, &QSocketNotifier::activated, rootView, [rootView] {
    char buffer[16];
    // Several signals may have left bytes; draining them all leads to one close. The socket is
    // non-blocking, so read fails once it is empty and ends the loop.
    while (::read(signalPipe[1], buffer, sizeof buffer) > 0) {
    }
    rootView->close();
  });
#else
  (void)rootView;
#endif
}

}  // namespace zandel::runner
