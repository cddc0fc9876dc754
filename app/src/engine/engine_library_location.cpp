/*
 * Works out which library file to try by full path, without checking that it exists.
 * `fromEnvironment` gathers the inputs once, and `candidatePath` derives the path from those
 * stored values alone, so later changes to the environment or working directory have no effect.
 */
#include "src/engine/engine_library_location.h"

#include <QDir>

namespace zandel {

QString EngineLibraryLocation::defaultFileName() {
#ifdef Q_OS_WIN
  return QStringLiteral("zandel_bridge.dll");
#else
  return QStringLiteral("libzandel_bridge.so");
#endif
}

QString EngineLibraryLocation::developmentFolder() { return QStringLiteral("build/bin"); }

EngineLibraryLocation EngineLibraryLocation::fromEnvironment(const QString& fileName) {
  std::optional<QString> libraryDir;
  // An empty value would name the working directory itself; treat it as unset.
  const QString fromEnvironment = qEnvironmentVariable("ENGINE_LIBRARY_DIR");
  if (!fromEnvironment.isEmpty()) libraryDir = fromEnvironment;
#ifdef NDEBUG
  constexpr bool useDevelopmentFolder = false;
#else
  constexpr bool useDevelopmentFolder = true;
#endif
  return EngineLibraryLocation(fileName, libraryDir, QDir::currentPath(), useDevelopmentFolder);
}

EngineLibraryLocation::EngineLibraryLocation(QString fileName, std::optional<QString> libraryDir,
                                             QString workingDirectory, bool useDevelopmentFolder)
    : fileName_(std::move(fileName)),
      libraryDir_(std::move(libraryDir)),
      workingDirectory_(std::move(workingDirectory)),
      useDevelopmentFolder_(useDevelopmentFolder) {}

std::optional<QString> EngineLibraryLocation::candidatePath() const {
  const QDir working(workingDirectory_);
  // A set folder wins over the development folder. With working directory /work, a folder "../lib"
  // gives /work/../lib/ plus the file name, cleaned to /lib/ plus the file name; an absolute
  // folder ignores /work.
  if (libraryDir_) return QDir::cleanPath(working.absoluteFilePath(QDir(*libraryDir_).filePath(fileName_)));
  if (useDevelopmentFolder_) {
    return QDir::cleanPath(working.absoluteFilePath(QDir(developmentFolder()).filePath(fileName_)));
  }
  // With no candidate, `EngineLibrary::open` goes straight to the plain name.
  return std::nullopt;
}

}  // namespace zandel
