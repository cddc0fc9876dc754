// The real engine library in this process, set up as the application sets it
// up: its data in a folder of the test's own, its events in a fresh
// diagnostics log, and the desktop trash in a private data home, nowhere, or
// as the environment has it. What it changed is put back when it goes.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>

#include <optional>

#include "services/deletion/delete_commit.h"
#include "src/engine/engine_bridge.h"
#include "wire/photo_dto.h"
#include "wire/scan_options_dto.h"
#include "wire/scan_summary_dto.h"

namespace zandel::testing {

// Where the build put the real engine library.
EngineLibraryLocation realEngineLibrary();

class RealEngine {
 public:
  enum class DesktopTrash {
    asFound,      // the environment's own
    privateHome,  // one in a data home of its own
    none,         // none at all: the data home is a plain file
  };

  // `dataFolder` empty: a temporary folder of its own.
  explicit RealEngine(DesktopTrash trash = DesktopTrash::asFound, const QString& dataFolder = {});
  ~RealEngine();
  RealEngine(const RealEngine&) = delete;
  RealEngine& operator=(const RealEngine&) = delete;

  // The engine's data folder.
  const QString& dataFolder() const { return dataFolder_; }
  // From now on there is no desktop trash.
  void removeDesktopTrash();

 private:
  void setDataHome(const QString& path);

  QTemporaryDir folder_;
  QString dataFolder_;
  std::optional<QByteArray> savedDataHome_;
  bool dataHomeWasSet_ = false;
  EngineBridge bridge_{realEngineLibrary};
};

// Scans `folder` through the engine in use: the summary the scan ends with.
QCoro::Task<ScanSummaryDto> scanFolder(QString folder, ScanOptionsDto options);

// A copy of the photo fixture `fixture` in `folder` (made when missing), as
// photo `id` of a review.
PhotoDto fixturePhotoIn(const QString& folder, const QString& fixture, std::int64_t id);
// Commits `photos` through the deletion services; photos of other drives that
// find no room are held, nobody is asked.
CommitResult commitWithoutConsent(QList<PhotoDto> photos);

}  // namespace zandel::testing
