// Where the engine library is looked for: the one candidate file, and the
// plain name handed to the system's library search when that file is missing.
#pragma once

#include <QString>

#include <optional>

namespace zandel {

class EngineLibraryLocation {
 public:
  // "zandel_bridge.dll" on Windows, "libzandel_bridge.so" elsewhere.
  static QString defaultFileName();
  // The development build folder, relative to the working directory.
  static QString developmentFolder();

  // Reads ENGINE_LIBRARY_DIR and the working directory now. The development
  // folder is only consulted in builds that are not release builds.
  static EngineLibraryLocation fromEnvironment(const QString& fileName = defaultFileName());

  EngineLibraryLocation(QString fileName, std::optional<QString> libraryDir, QString workingDirectory,
                        bool useDevelopmentFolder);

  // The one file tried by full path: ENGINE_LIBRARY_DIR joined with the file
  // name when set (a relative folder counts from the working directory),
  // otherwise the development folder's file; absent when neither applies.
  std::optional<QString> candidatePath() const;
  const QString& fileName() const { return fileName_; }

 private:
  QString fileName_;
  std::optional<QString> libraryDir_;
  QString workingDirectory_;
  bool useDevelopmentFolder_;
};

}  // namespace zandel
