// How the Zandel process treats the C library's heap: chosen by the program,
// never by the engine library it loads, and handed to the application as
// AppHost::returnFreedMemory (the scan session calls it once a scan's summary
// has come). On Windows the system heap returns freed memory by itself.
//
// Why a mapping threshold: glibc raises it to the largest block freed so far,
// so the decoders' multi-megabyte blocks would stay in the per-thread heaps
// for good. Why no cap on the number of heaps (M_ARENA_MAX): measured, it kept
// memory a little lower but slowed the decoders by a third (bench/README.md).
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
