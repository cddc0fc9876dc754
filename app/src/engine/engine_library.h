// The loaded engine library: its handle, how it was opened and its entry
// points, looked up by name when first used. Never unloaded: engine threads
// may still be running while the process ends.
#pragma once

#include "src/engine/engine_library_location.h"

#include <QHash>
#include <QString>

#include <memory>

namespace zandel {

class EngineLibrary {
 public:
  // Opens the candidate file by full path when it exists, otherwise the plain
  // file name through the system's library search (on Windows only the
  // program's folder and System32; on Linux the program's RUNPATH, $ORIGIN).
  // Fails with std::runtime_error carrying the platform's load error.
  static std::unique_ptr<EngineLibrary> open(const EngineLibraryLocation& location);

  // How the library was opened, for error messages.
  const QString& debugText() const { return debugText_; }

  // The entry point `name`; fails with EngineEntryPointError when missing.
  template <class Fn>
  Fn entry(const char* name) {
    return reinterpret_cast<Fn>(resolve(name));
  }

  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;

 private:
  EngineLibrary(void* handle, QString debugText);
  void* resolve(const char* name);

  void* handle_;
  QString debugText_;
  QHash<QByteArray, void*> resolved_;
};

}  // namespace zandel
