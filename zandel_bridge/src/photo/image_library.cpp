#include "photo/image_library.h"

#include <vips/vips.h>
// After vips.h: vips_vector_set_enabled, not part of the umbrella header.
#include <vips/vector.h>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace zandel::engine {

namespace {

void ignoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

std::optional<std::string>& imageLibraryProblemSlot() {
  static std::optional<std::string> problem;
  return problem;
}

}  // namespace

void startImageLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
  // ImageMagick (BMP) would start a thread per core for every image on top
  // of the engine's own workers. It reads this when it first loads, so it is
  // set here, before any worker runs, and never over the host's own choice.
#ifdef _WIN32
    if (std::getenv("MAGICK_THREAD_LIMIT") == nullptr) _putenv_s("MAGICK_THREAD_LIMIT", "1");
#else
    setenv("MAGICK_THREAD_LIMIT", "1", 0);
#endif
    if (VIPS_INIT("zandel_bridge") != 0) {
      const char* reason = vips_error_buffer();
      std::string message = "The image library could not start";
      if (reason != nullptr && *reason != '\0') {
        std::string detail(reason);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
        message += ": " + detail;
      }
      vips_error_clear();
      imageLibraryProblemSlot() = message;
      return;
    }
    // Orc's run-time code generation crashes when many threads compile at once
    // (seen with liborc 0.4.33); the plain C paths are fast enough at this size.
    vips_vector_set_enabled(FALSE);
    // The engine runs one photo per worker thread; libvips must not add its own.
    vips_concurrency_set(1);
    // Every image is read once: a cache would only hold memory.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_cache_set_max_files(0);
    g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), ignoreLog,
                      nullptr);
    g_log_set_handler("GLib-GObject", G_LOG_LEVEL_WARNING, ignoreLog, nullptr);
  });
}

std::optional<std::string> imageLibraryProblem() {
  startImageLibrary();
  return imageLibraryProblemSlot();
}

void setImageLibraryProblemForTesting(std::optional<std::string> problem) {
  startImageLibrary();
  imageLibraryProblemSlot() = std::move(problem);
}

}  // namespace zandel::engine
