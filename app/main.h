// Entry point of the application module.
#pragma once

namespace zandel {

// Runs the application on the current thread until its window closes.
// The runner's command-line arguments are handed on and otherwise ignored.
int appMain(int argc, char** argv);

}  // namespace zandel
