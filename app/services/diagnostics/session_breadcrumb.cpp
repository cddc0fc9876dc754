/*
 * Keeps a small JSON marker on disk that describes the running session, and reports the one a
 * previous run left behind. start() has to come first: it settles the path, reads and logs any
 * left-over marker, and only then lets setPhase() overwrite it. From then on each phase change
 * rewrites the whole file, and markCleanShutdown() logs the session's end and removes it. The
 * state lives in one lazily created instance, and no lock guards it.
 */
#include "services/diagnostics/session_breadcrumb.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <memory>

#include "services/storage/app_paths.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/storage/json_text.h"
#include "services/platform/platform.h"

namespace zandel {
namespace {

// Holds the instance through a pointer so that resetForTesting() can drop it and the next
// instance() call builds a fresh one. References taken before a reset dangle.
std::unique_ptr<SessionBreadcrumb>& instanceSlot() {
  static std::unique_ptr<SessionBreadcrumb> breadcrumb;
  return breadcrumb;
}

// Keys of a JSON object in the order they stand in the text. QJsonObject
// sorts them, so the order is recovered from the raw text.
SessionBreadcrumb::Record recordInFileOrder(const QByteArray& raw, const QJsonObject& object) {
  QList<QPair<qsizetype, QString>> positions;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QByteArray quoted = jsonQuote(it.key()).toUtf8();
    // The colon is tried first so that a string value with the same text as a key is not taken for
    // it. The bare quoted key is the fallback for text with a space before the colon.
    qsizetype at = raw.indexOf(quoted + ':');
    if (at < 0) at = raw.indexOf(quoted);
    positions.append({at, it.key()});
  }
  // Pairs compare by their first member, so this orders the keys by their offset in the text.
  std::sort(positions.begin(), positions.end());
  SessionBreadcrumb::Record record;
  for (const auto& [pos, key] : positions) record.append({key, object.value(key).toVariant()});
  return record;
}

}  // namespace

QString sessionPhaseName(SessionPhase phase) {
  switch (phase) {
    case SessionPhase::starting:
      return QStringLiteral("starting");
    case SessionPhase::idle:
      return QStringLiteral("idle");
    case SessionPhase::scanning:
      return QStringLiteral("scanning");
    case SessionPhase::reviewing:
      return QStringLiteral("reviewing");
    case SessionPhase::committing:
      return QStringLiteral("committing");
  }
  return {};
}

SessionBreadcrumb::SessionBreadcrumb() : startedAt_(Clock::now()) {}

SessionBreadcrumb& SessionBreadcrumb::instance() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new SessionBreadcrumb());
  return *slot;
}

void SessionBreadcrumb::resetForTesting() { instanceSlot().reset(); }

QVariant SessionBreadcrumb::previousValue(const QString& key) const {
  if (!previous_) return {};
  for (const auto& [k, v] : *previous_) {
    if (k == key) return v;
  }
  return {};
}

QCoro::Task<> SessionBreadcrumb::start() {
  const QString logsDir = AppPaths::logsDir();
  // Without a usable logs directory the breadcrumb stays inactive: setPhase() still records the
  // phase in memory but writes nothing.
  if (AppPaths::supportRoot().isEmpty() || !QDir().mkpath(logsDir)) {
    active_ = false;
    co_return;
  }
  file_ = QDir(logsDir).filePath(QStringLiteral("session.json"));

  QFile leftOver(*file_);
  if (leftOver.exists()) {
    QJsonParseError parseError{};
    QByteArray raw;
    const bool read = leftOver.open(QIODevice::ReadOnly);
    if (read) raw = leftOver.readAll();
    // An empty file, or one that failed to open, leaves `raw` empty, which is a parse error and
    // not an empty object.
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &parseError);
    if (!read || parseError.error != QJsonParseError::NoError) {
      previous_ = Record{{QStringLiteral("phase"), QStringLiteral("unknown")},
                         {QStringLiteral("note"), QStringLiteral("breadcrumb unreadable")}};
    } else if (doc.isObject()) {
      previous_ = recordInFileOrder(raw, doc.object());
    }
    // A key the record lacks gives an invalid QVariant, so the warning carries the same four
    // fields whatever the marker held.
    const auto field = [this](const char* key) { return previousValue(QLatin1String(key)); };
    DiagnosticsLog::instance().warn(QStringLiteral("previous_session_unclean"),
                                    {{QStringLiteral("phase"), field("phase")},
                                     {QStringLiteral("startedAt"), field("startedAt")},
                                     {QStringLiteral("version"), field("version")},
                                     {QStringLiteral("lastEvent"), field("lastEvent")}});
  }

  active_ = true;
  // Uptime and the marker's startedAt count from here; the constructor's value serves only when
  // start() did not get this far.
  startedAt_ = Clock::now();
  co_await setPhase(SessionPhase::starting);
}

QCoro::Task<> SessionBreadcrumb::setPhase(SessionPhase phase, std::optional<QString> lastEvent) {
  phase_ = phase;
  // The phase is set before this check because writeFile() takes it from `phase_`, and
  // markCleanShutdown() logs it even when no file is kept.
  if (active_ && file_) writeFile(lastEvent);
  co_return;
}

void SessionBreadcrumb::writeFile(const std::optional<QString>& lastEvent) {
  try {
    DiagnosticsLog& log = DiagnosticsLog::instance();
    QList<QPair<QString, QString>> entries{
        {QStringLiteral("sessionId"), log.sessionId()},
        {QStringLiteral("installId"), log.installId()},
        {QStringLiteral("phase"), sessionPhaseName(phase_)},
        {QStringLiteral("startedAt"), formatUtcTimestamp(startedAt_)},
        {QStringLiteral("updatedAt"), formatUtcTimestamp(Clock::now())},
        {QStringLiteral("os"), Platform::instance().osName()},
        {QStringLiteral("osVersion"), Platform::instance().osVersion()},
    };
    // The event belongs to this write alone: a later setPhase() without one produces a marker that
    // has no lastEvent.
    if (lastEvent) entries.append({QStringLiteral("lastEvent"), *lastEvent});
    const QByteArray bytes = jsonObjectOfStrings(entries).toUtf8();
    QFile file(*file_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(bytes);
    Platform::instance().syncToDisk(file);
  } catch (...) {
    // A lost update keeps the previous marker.
  }
}

QCoro::Task<> SessionBreadcrumb::markCleanShutdown() {
  try {
    using namespace std::chrono;
    // The cast drops the fraction, so 59.9 seconds are logged as 59.
    const qint64 uptime = duration_cast<seconds>(Clock::now() - startedAt_).count();
    DiagnosticsLog::instance().event(
        QStringLiteral("session_end"),
        {{QStringLiteral("uptimeSeconds"), uptime}, {QStringLiteral("phase"), sessionPhaseName(phase_)}});
    if (file_ && QFile::exists(*file_)) QFile::remove(*file_);
  } catch (...) {
  }
  co_return;
}

}  // namespace zandel
