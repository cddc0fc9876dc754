// libvips started once for the whole process, with what the decoders need
// from it, or the reason it could not start.
#pragma once

#include <optional>
#include <string>

namespace zandel::engine {

// Starts libvips and sets up what the decoders need from the process, once
// (thread-safe; later calls do nothing). The engine calls it when it starts,
// before any of its workers runs.
void startImageLibrary();

// Why the image library cannot work (it failed to start); nothing when ready.
std::optional<std::string> imageLibraryProblem();

// Makes the engine behave as if the image library had failed to start.
void setImageLibraryProblemForTesting(std::optional<std::string> problem);

}  // namespace zandel::engine
