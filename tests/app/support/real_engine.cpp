/*
 * Sets the process up to run against the real engine, and offers helpers that scan a folder, copy
 * a fixture and commit deletions through it. RealEngine changes process-wide state: environment
 * variables, the bridge instance and the diagnostics log. A RealEngine therefore has to outlive
 * the work that uses its bridge, and two at once would overwrite each other's settings.
 */
#include "app/support/real_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <gtest/gtest.h>

#include "app/support/photo_fixtures.h"
#include "services/diagnostics/diagnostics_log.h"
#include "src/engine/engine_calls.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel::testing {

EngineLibraryLocation realEngineLibrary() {
  const QFileInfo library(QStringLiteral(ZANDEL_REAL_ENGINE));
  return EngineLibraryLocation(library.fileName(), library.absolutePath(), library.absolutePath(), false);
}

RealEngine::RealEngine(DesktopTrash trash, const QString& dataFolder)
    : dataFolder_(dataFolder.isEmpty() ? folder_.filePath(QStringLiteral("engine")) : dataFolder) {
  // With asFound neither branch runs, so nothing is saved and the destructor leaves XDG_DATA_HOME
  // alone.
  if (trash == DesktopTrash::privateHome) setDataHome(folder_.filePath(QStringLiteral("share")));
  if (trash == DesktopTrash::none) removeDesktopTrash();
  qputenv("ZANDEL_ENGINE_DATA_DIR", dataFolder_.toLocal8Bit());
  await(bridge_.init());
  EngineBridge::setInstanceForTesting(&bridge_);
  DiagnosticsLog::resetForTesting();
  await(DiagnosticsLog::instance().init());
}

RealEngine::~RealEngine() {
  // The instance points at the member `bridge_`, so it is cleared before the members are
  // destroyed.
  EngineBridge::setInstanceForTesting(nullptr);
  DiagnosticsLog::resetForTesting();
  qunsetenv("ZANDEL_ENGINE_DATA_DIR");
  if (savedDataHome_) {
    // qgetenv gives an empty array for both an unset and an empty variable; the flag tells which
    // to restore.
    if (dataHomeWasSet_) {
      qputenv("XDG_DATA_HOME", *savedDataHome_);
    } else {
      qunsetenv("XDG_DATA_HOME");
    }
  }
}

void RealEngine::removeDesktopTrash() {
  const QString plain = folder_.filePath(QStringLiteral("plain"));
  writeFileBytes(plain, "not a folder");
  setDataHome(plain);
}

void RealEngine::setDataHome(const QString& path) {
  // Saves only the first time. After privateHome, a later removeDesktopTrash() would otherwise
  // save the private path as the original.
  if (!savedDataHome_) {
    dataHomeWasSet_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
  }
  qputenv("XDG_DATA_HOME", path.toLocal8Bit());
}

QCoro::Task<ScanSummaryDto> scanFolder(QString folder, ScanOptionsDto options) {
  ScanEventStream stream = scanLibrary({ScanRootDto{folder.toStdString(), false}}, options);
  while (true) {
    auto next = stream.next();
    std::optional<ScanEventDto> event = co_await std::move(next);
    if (!event) break;
    // Events other than Done are passed over. The summary is copied out before `event` and the
    // stream go away.
    if (const auto* done = std::get_if<ScanEventDto::Done>(&event->value())) co_return done->summary;
  }
  throw std::runtime_error("the scan ended without a summary");
}

PhotoDto fixturePhotoIn(const QString& folder, const QString& fixture, std::int64_t id) {
  const QString path = QDir(folder).filePath(QFileInfo(fixture).fileName());
  EXPECT_TRUE(QDir().mkpath(folder));
  // QFile::copy does not overwrite, so two fixtures with the same file name, such as a/x.jpg and
  // b/x.jpg, cannot share a folder: the second fails this expectation.
  EXPECT_TRUE(QFile::copy(photoFixture(fixture), path));
  return PhotoDto{.id = id, .path = path.toStdString(), .sizeBytes = QFileInfo(path).size()};
}

CommitResult commitWithoutConsent(QList<PhotoDto> photos) {
  return await(commitDeletes(std::move(photos), nullptr,
                             [](OffDriveSpacePlan) -> QCoro::Task<ConsentPtr> { co_return ConsentPtr(); }));
}

}  // namespace zandel::testing
