// How the Zandel process treats the C library's heap: chosen by the program,
// never by the engine library it loads. On Windows the system heap returns
// freed memory by itself: nothing to choose.
#pragma once

namespace zandel::runner {

// Once, first thing in main, before any thread starts.
void applyMemoryPolicy();

// Gives freed memory back to the system (handed to the application, which
// calls it after a scan).
void returnFreedMemory();

// A short description for benchmarks.
const char* memoryPolicyName();

}  // namespace zandel::runner
