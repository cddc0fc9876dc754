// Entry point of the application module.
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

namespace zandel {

// What the program that hosts the application hands it.
struct AppHost {
  // The command-line arguments after the program's name; handed on and
  // otherwise ignored.
  QStringList entryArguments;
  // Sizes, places and shows the root view; empty: plainly shown.
  std::function<void(QWidget* rootView)> presentRootView;
  // Gives memory freed by a large piece of work (a scan) back to the system;
  // called on a worker thread. Empty: the C library keeps it.
  std::function<void()> returnFreedMemory;
};

// Runs the application on the current thread until its window closes. Only
// argv[0] reaches the toolkit: a command line never chooses what Qt loads.
int appMain(int argc, char** argv, AppHost host = {});

// The command-line arguments the host handed on.
const QStringList& appEntryArguments();

}  // namespace zandel
