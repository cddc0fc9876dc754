/*
 * Opens the engine library with the platform's loader and looks up its entry points. The platform
 * part supplies `openByPath`, `openByName` and `lookUp`, which return null and fill `error` on
 * failure; `open` and `resolve` turn that into exceptions. `open` must succeed before anything can
 * be resolved, as it alone makes the object that holds the handle.
 */
#include "src/engine/engine_library.h"

#include "src/engine/engine_entry_point_error.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace zandel {
namespace {

#ifdef Q_OS_WIN
QString lastWindowsError() {
  wchar_t* text = nullptr;
  // Read before any other system call, which could overwrite the thread's last error.
  const DWORD code = GetLastError();
  // With the allocate flag the function stores a new buffer's address through this argument, hence
  // the cast of `&text`; `LocalFree` releases it and accepts null when no message was found.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  QString message = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(code);
  LocalFree(text);
  return message;
}

void* openByPath(const QString& path, QString& error) {
  // The first flag also searches the library's own folder for the libraries it depends on, and
  // requires `path` to be absolute.
  HMODULE module = LoadLibraryExW(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module) error = QStringLiteral("Failed to load dynamic library '%1': %2").arg(path, lastWindowsError());
  return module;
}

// The plain name: the program's own folder, then System32; never the
// working directory or PATH.
void* openByName(const QString& name, QString& error) {
  HMODULE module = LoadLibraryExW(reinterpret_cast<LPCWSTR>(name.utf16()), nullptr,
                                  LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) error = QStringLiteral("Failed to load dynamic library '%1': %2").arg(name, lastWindowsError());
  return module;
}

void* lookUp(void* handle, const char* name, QString& error) {
  auto address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
  if (!address) error = lastWindowsError();
  return address;
}
#else
void* openNative(const QByteArray& file, QString& error) {
  // `RTLD_NOW` binds all undefined functions here, so a missing dependency symbol fails the open
  // and not some later call. `RTLD_LOCAL` keeps the library's symbols from being used to resolve
  // libraries loaded afterwards.
  void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* text = dlerror();
    error = QStringLiteral("Failed to load dynamic library '%1': %2")
                .arg(QString::fromLocal8Bit(file), text ? QString::fromLocal8Bit(text) : QString());
  }
  return handle;
}

void* openByPath(const QString& path, QString& error) { return openNative(QFile::encodeName(path), error); }

// No slash in the name: the dynamic loader searches the program's RUNPATH
// ($ORIGIN, the program's own folder) and the system folders, never the
// working directory.
void* openByName(const QString& name, QString& error) { return openNative(QFile::encodeName(name), error); }

void* lookUp(void* handle, const char* name, QString& error) {
  // Clears any earlier error, so the text read after a failed lookup belongs to this one.
  dlerror();
  void* address = dlsym(handle, name);
  if (!address) {
    const char* text = dlerror();
    error = text ? QString::fromLocal8Bit(text) : QStringLiteral("undefined symbol");
  }
  return address;
}
#endif

}  // namespace

std::unique_ptr<EngineLibrary> EngineLibrary::open(const EngineLibraryLocation& location) {
  QString error;
  const std::optional<QString> candidate = location.candidatePath();
  // Only a missing candidate leads to the plain name. One that exists but does not load throws, so
  // another copy is never loaded silently in its place.
  if (candidate && QFileInfo::exists(*candidate)) {
    void* handle = openByPath(*candidate, error);
    if (!handle) throw std::runtime_error(error.toStdString());
    return std::unique_ptr<EngineLibrary>(
        new EngineLibrary(handle, QStringLiteral("opened by full path %1").arg(*candidate)));
  }
  void* handle = openByName(location.fileName(), error);
  if (!handle) throw std::runtime_error(error.toStdString());
  const QString why =
      candidate ? QStringLiteral("after %1 was not found").arg(*candidate) : QStringLiteral("with no candidate folder");
  return std::unique_ptr<EngineLibrary>(
      new EngineLibrary(handle, QStringLiteral("opened by plain name %1 %2").arg(location.fileName(), why)));
}

EngineLibrary::EngineLibrary(void* handle, QString debugText) : handle_(handle), debugText_(std::move(debugText)) {}

// Answers from `resolved_` when the name was found before. Only found addresses are stored, so a
// missing name is looked up again and throws each time. The table has no lock, so calls must not
// overlap.
void* EngineLibrary::resolve(const char* name) {
  const QByteArray key(name);
  if (auto it = resolved_.constFind(key); it != resolved_.constEnd()) return *it;
  QString error;
  void* address = lookUp(handle_, name, error);
  if (!address) {
    throw EngineEntryPointError(QStringLiteral("Failed to look up the engine entry point '%1': %2. This usually "
                                               "means the engine library was not loaded correctly (%3).")
                                    .arg(QString::fromLatin1(name), error, debugText_)
                                    .toStdString());
  }
  resolved_.insert(key, address);
  return address;
}

}  // namespace zandel
