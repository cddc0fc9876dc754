// At logout the Linux desktop ends programs with SIGTERM. The program takes it
// as a close of its window, so the clean end is recorded and the next start
// reports no unclean session.
#pragma once

class QWidget;

namespace zandel::runner {

// Catches SIGTERM from now on (before the toolkit starts); the signal waits in
// a pipe until `watchTerminationSignals` is called.
void catchTerminationSignals();

// Once the root view is shown: a caught SIGTERM (also one caught earlier)
// closes it as the person would.
void watchTerminationSignals(QWidget* rootView);

}  // namespace zandel::runner
