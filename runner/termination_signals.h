// At logout the Linux desktop ends programs with SIGTERM. The program takes it
// as a close of its window, so the clean end is recorded and the next start
// reports no unclean session.
#pragma once

class QObject;

namespace zandel::runner {

// Catches SIGTERM from now on (before the toolkit starts); the signal waits in
// a pipe until `watchTerminationSignals` is called.
void catchTerminationSignals();

// Once the event loop can watch the pipe: a caught SIGTERM closes the root
// window ("app.root") as the person would, or ends the loop with code 0 when
// there is none yet.
void watchTerminationSignals(QObject* context);

}  // namespace zandel::runner
