// The trash road through the engine alone: photos trashed one call each (as a
// commit sends them), restored one call each (as an undo does) and purged in
// one call (Empty Trash), into the desktop trash and into the application's
// own, through the engine's call handlers with the arguments the application
// writes. Each photo has a thumbnail from its scan, as in the program. Not a
// test: run it by hand (see ../README.md).
//
// Between the timed phases it makes a failing access() to a path that names
// the phase ("/@zandel-trash-bench/<phase>"), so `strace` counts each phase's
// syncs and opens apart (count-syscalls.sh).
#include <sys/statfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <linux/magic.h>

#include "dispatch/dispatcher.h"
#include "dispatch/handler_table.h"
#include "photo/content_hash.h"
#include "store/photo_store.h"
#include "text/path_text.h"
#include "trash/file_ops.h"
#include "wire/calls/list_trash_call.h"
#include "wire/calls/remove_trash_entries_call.h"
#include "wire/calls/restore_from_trash_call.h"
#include "wire/calls/trash_photo_call.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"

namespace zandel::engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int photoCount() {
  const char* text = std::getenv("ZANDEL_BENCH_PHOTOS");
  const int wanted = text ? std::atoi(text) : 0;
  return wanted > 0 ? wanted : 300;
}

// Where the phases of a run begin, for a tracer.
void mark(const std::string& phase) { (void)::access(("/@zandel-trash-bench/" + phase).c_str(), F_OK); }

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class Engine {
 public:
  Engine() { registerHandlers(dispatcher_); }

  template <class Call>
  Bytes call(const typename Call::Arguments& arguments) {
    EngineWireWriter writer;
    writeArguments<Call>(writer, arguments);
    Bytes reply = dispatcher_.run(static_cast<std::int32_t>(Call::function), writer.bytes());
    if (reply.empty() || reply[0] != 0) {
      const std::string why =
          reply.size() > 1 ? EngineWireReader(reply.data() + 1, reply.size() - 1).readString() : "no reply";
      std::fprintf(stderr, "call %d failed: %s\n", static_cast<int>(Call::function), why.c_str());
      std::exit(1);
    }
    return reply;
  }

 private:
  HostPoster poster_;
  ThreadPool pool_{1};
  Dispatcher dispatcher_{poster_, pool_};
};

struct Figures {
  double trash = 0;
  double restore = 0;
  double empty = 0;
};

double perSecond(int count, Clock::duration took) {
  return count / std::chrono::duration<double>(took).count();
}

// One run in a fresh folder: the photos, their scan's record and thumbnails, the engine's data and the desktop
// trash (or none).
Figures run(const fs::path& folder, bool desktopTrash, int count) {
  fs::remove_all(folder);
  const fs::path photos = folder / "photos";
  const fs::path data = folder / "data";
  ::setenv("ZANDEL_ENGINE_DATA_DIR", data.c_str(), 1);
  if (desktopTrash) {
    ::setenv("XDG_DATA_HOME", (folder / "share").c_str(), 1);
  } else {
    writeFile(folder / "no-share", "a file where the data home would be: no desktop trash");
    ::setenv("XDG_DATA_HOME", (folder / "no-share").c_str(), 1);
  }
  std::mt19937 random(20261218);
  std::vector<std::string> paths;
  std::vector<FileKey> keys;
  for (int i = 0; i < count; ++i) {
    std::string bytes(350 * 1024, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    const fs::path photo = photos / ("IMG_" + std::to_string(10000 + i) + ".jpg");
    writeFile(photo, bytes);
    writeFile(data / "cache/thumbnails" / ("thumb-" + std::to_string(i) + ".jpg"), bytes.substr(0, 20 * 1024));
    const auto stamp = trash::stampOf(photo);
    paths.push_back(utf8Of(photo));
    keys.push_back(FileKey{paths.back(), stamp->sizeBytes, stamp->modifiedNs});
  }
  // As the scan left them: each photo's size, time, bytes' hash and thumbnail in the photo store.
  const auto stored = PhotoStore::shared()->lookup(keys);
  std::vector<PhotoStore::Measured> measures;
  for (int i = 0; i < count; ++i) {
    PhotoStore::Measured measured;
    measured.id = stored.at(static_cast<std::size_t>(i)).id;
    measured.contentHash = hashFileContents(photos / fs::path(paths[static_cast<std::size_t>(i)]).filename());
    measured.thumbnailPath = utf8Of(data / "cache/thumbnails" / ("thumb-" + std::to_string(i) + ".jpg"));
    measures.push_back(std::move(measured));
  }
  PhotoStore::shared()->saveMeasures(measures);
  ::sync();  // the photos on the disk before the clock starts

  Engine engine;
  Figures figures;
  const auto trashAll = [&] {
    std::vector<std::string> ids;
    for (const std::string& path : paths) {
      const Bytes reply =
          engine.call<TrashPhotoCall>({.photo = {.path = path}, .preferSystemTrash = desktopTrash});
      EngineWireReader reader(reply.data() + 1, reply.size() - 1);
      const TrashedPhotoDto trashed = reader.readTrashedPhoto();
      if (trashed.systemTrash != desktopTrash) {
        std::fprintf(stderr, "a photo went to the other trash\n");
        std::exit(1);
      }
      ids.push_back(trashed.entryId);
    }
    return ids;
  };
  const std::string name = desktopTrash ? "desktop" : "own";

  mark(name + "-trash");
  auto start = Clock::now();
  std::vector<std::string> ids = trashAll();
  figures.trash = perSecond(count, Clock::now() - start);

  mark(name + "-restore");
  start = Clock::now();
  for (const std::string& id : ids) engine.call<RestoreFromTrashCall>({.entryId = id});
  figures.restore = perSecond(count, Clock::now() - start);

  mark(name + "-untimed");
  ids = trashAll();
  ::sync();
  mark(name + "-empty");
  start = Clock::now();
  engine.call<RemoveTrashEntriesCall>({.entryIds = ids});
  figures.empty = perSecond(count, Clock::now() - start);
  mark(name + "-end");

  const Bytes listed = engine.call<ListTrashCall>({});
  if (EngineWireReader(listed.data() + 1, listed.size() - 1).readTrashEntryList().size() != 0) {
    std::fprintf(stderr, "the trash is not empty after Empty Trash\n");
    std::exit(1);
  }
  return figures;
}

int runBench(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::path("/var/tmp/zandel-trash-bench");
  fs::create_directories(base);
  struct statfs info {};
  if (::statfs(base.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC) {
    std::fprintf(stderr, "note: %s is a RAM disk (tmpfs): no sync reaches a disk\n", base.c_str());
  }
  const int count = photoCount();
  std::printf("%d photos of 350 KB in %s\n", count, base.c_str());
  std::printf("%-14s %12s %12s %12s\n", "trash", "trash/s", "restore/s", "empty/s");
  for (const bool desktop : {true, false}) {
    const Figures figures = run(base / (desktop ? "desktop" : "own"), desktop, count);
    std::printf("%-14s %12.0f %12.0f %12.0f\n", desktop ? "desktop trash" : "own trash", figures.trash,
                figures.restore, figures.empty);
  }
  fs::remove_all(base / "desktop");
  fs::remove_all(base / "own");
  return 0;
}

}  // namespace
}  // namespace zandel::engine

int main(int argc, char** argv) { return zandel::engine::runBench(argc, argv); }
