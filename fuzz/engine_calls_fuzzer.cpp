// The engine's call handlers with outside arguments, through the dispatcher
// as the application reaches them. Every call answers (ok, a declared error
// or an internal failure); nothing crashes. Calls that act on paths the
// arguments name (trash, permanent delete, scan) are left out: they would
// act on this machine's files. The engine's data folder is a temporary one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dispatch/dispatcher.h"
#include "dispatch/handler_table.h"
#include "dispatch/host_poster.h"
#include "dispatch/thread_pool.h"
#include "engine_paths.h"
#include "wire/engine_function.h"

namespace {

using zandel::EngineFunction;
constexpr EngineFunction kCalls[] = {EngineFunction::countKeptPhotos,
                                     EngineFunction::extractRawPreviewBytes,
                                     EngineFunction::listTrash,
                                     EngineFunction::reclusterPhotos,
                                     EngineFunction::removeTrashEntries,
                                     EngineFunction::resetKeptPhotos,
                                     EngineFunction::restoreFromTrash,
                                     EngineFunction::setDecision,
                                     EngineFunction::systemTrashAvailable,
                                     EngineFunction{99}};

struct Engine {
  Engine() {
    std::string folder = (std::filesystem::temp_directory_path() / "zandel-fuzz-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    ::setenv(zandel::engine::kEngineDataDirVariable, folder.c_str(), 1);
    zandel::engine::registerHandlers(dispatcher);
  }
  zandel::engine::HostPoster poster;
  zandel::engine::ThreadPool pool{1};
  zandel::engine::Dispatcher dispatcher{poster, pool};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Engine engine;
  if (size == 0) return 0;
  const auto function = static_cast<std::int32_t>(kCalls[data[0] % std::size(kCalls)]);
  const zandel::engine::Bytes reply = engine.dispatcher.run(function, {data + 1, size - 1});
  if (reply.empty()) std::abort();  // every call is answered
  return 0;
}
