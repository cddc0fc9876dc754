/*
 * Encodes events as single JSON lines and appends them to a file that is rotated once it is full.
 * Events, warnings and errors all pass through emitLine, which writes the line when the log is
 * ready and otherwise holds it in pending_. Setup by init opens the way to disk: it settles the
 * paths and identifiers, marks the log ready, writes the header and then the held lines. If setup
 * fails, the log is disabled, and both the held lines and later ones are dropped.
 */
#include "services/diagnostics/diagnostics_log.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QThread>

#include "services/storage/app_paths.h"
#include "services/core/async.h"
#include "services/core/clock.h"
#include "services/storage/json_text.h"
#include "services/app_info/package_info.h"
#include "services/platform/platform.h"
#include "services/storage/preferences_store.h"
#include "services/core/random_id.h"

namespace zandel {
namespace {

constexpr qint64 kMaxFileBytes = 1'048'576;
constexpr int kMaxLineChars = 3500;
// Leaves room for the 12 characters emitLine appends after a cut: 3480 plus 12 is 3492, still
// within the 3500 allowed.
constexpr int kCutLineChars = 3480;
constexpr int kMaxFieldChars = 400;
// Bounds the memory used before setup: once 200 lines are held, further ones are dropped and the
// earliest are kept.
constexpr int kMaxPendingLines = 200;
constexpr int kMaxStackLines = 24;
const QString kInstallIdKey = QStringLiteral("diagnostics.installId");
const QString kPathSaltKey = QStringLiteral("diagnostics.pathSalt");

// Raised when jsonDouble has no text for a number. It ends in emitLine, which then logs the event
// without its own fields.
struct EncodeFailure {};

QString sanitisedText(const QVariant& value) {
  QString text = variantText(value);
  // The dots come on top of the limit: a text of 401 characters becomes 403, its first 400 and
  // three dots.
  if (text.size() > kMaxFieldChars) text = text.left(kMaxFieldChars) + QLatin1String("...");
  return text;
}

// Null, integers, reals and booleans keep their JSON types; everything else
// becomes its (bounded) text form.
QString encodeFieldValue(const QVariant& value) {
  if (!value.isValid() || value.typeId() == QMetaType::Nullptr) return QStringLiteral("null");
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
      return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
      // Unsigned values are read separately because a 64-bit one above 9,223,372,036,854,775,807
      // does not fit the signed type used above.
      return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
      auto text = jsonDouble(value.toDouble());
      if (!text) throw EncodeFailure{};
      return *text;
    }
    default:
      return jsonQuote(sanitisedText(value));
  }
}

QString encodeLine(const QString& ts, const QString& level, const QString& sid, const QString& name,
                   const LogFields& fields) {
  QString line = QStringLiteral("{\"ts\":") + jsonQuote(ts) + QStringLiteral(",\"lvl\":") + jsonQuote(level) +
                 QStringLiteral(",\"sid\":") + jsonQuote(sid) + QStringLiteral(",\"ev\":") + jsonQuote(name);
  // One field a = 1 gives "f":{"a":1}; without fields the "f" key is left out. Equal keys are not
  // merged here, so a caller of event or warn has to keep them distinct.
  if (!fields.isEmpty()) {
    line += QStringLiteral(",\"f\":{");
    bool first = true;
    for (const auto& [key, value] : fields) {
      if (!first) line += u',';
      first = false;
      line += jsonQuote(key) + u':' + encodeFieldValue(value);
    }
    line += u'}';
  }
  line += u'}';
  return line;
}

// Later keys replace the value of an earlier equal key in its place.
void mergeField(LogFields& fields, const QString& key, const QVariant& value) {
  for (auto& entry : fields) {
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  }
  fields.append({key, value});
}

// The instance lives for the whole process; tests replace it.
std::unique_ptr<DiagnosticsLog>& instanceSlot() {
  static std::unique_ptr<DiagnosticsLog> log;
  return log;
}
}  // namespace

DiagnosticsLog& DiagnosticsLog::instance() {
  auto& slot = instanceSlot();
  // Created on first use, and again on the first use after resetForTesting. Plain new is needed
  // because the constructor is private and out of reach for std::make_unique.
  if (!slot) slot.reset(new DiagnosticsLog());
  return *slot;
}

// References obtained from instance() before this call are no longer valid after it.
void DiagnosticsLog::resetForTesting() { instanceSlot().reset(); }

QString DiagnosticsLog::sessionId() {
  // Made when first needed and then kept, so lines held back before init carry the same id as
  // those written after it.
  if (sessionId_.isEmpty()) sessionId_ = randomHexId(8);
  return sessionId_;
}

QString DiagnosticsLog::condenseStackTrace(const QString& trace) {
  QStringList lines;
  for (const QString& line : trace.split(u'\n')) {
    if (!line.trimmed().isEmpty()) lines << line;
  }
  // Blank lines are already gone and do not count. A trace of 30 remaining lines keeps the first
  // 24 and ends in "...+6 more".
  if (lines.size() <= kMaxStackLines) return lines.join(QLatin1String(" | "));
  const qsizetype rest = lines.size() - kMaxStackLines;
  return lines.mid(0, kMaxStackLines).join(QLatin1String(" | ")) + QLatin1String(" | ...+") + QString::number(rest) +
         QLatin1String(" more");
}

void DiagnosticsLog::event(const QString& name, const LogFields& fields, const QString& level) {
  emitLine(level, name, fields);
}

void DiagnosticsLog::warn(const QString& name, const LogFields& fields) {
  emitLine(QStringLiteral("warn"), name, fields);
}

void DiagnosticsLog::error(const QString& name, std::exception_ptr failure, const std::optional<QString>& stackTrace,
                           const LogFields& fields, const QString& level) {
  error(name, exceptionTypeName(failure), describeException(failure), stackTrace, fields, level);
}

void DiagnosticsLog::error(const QString& name, const QString& errorType, const QString& errorText,
                           const std::optional<QString>& stackTrace, const LogFields& fields, const QString& level) {
  LogFields described{{QStringLiteral("errorType"), errorType}, {QStringLiteral("error"), errorText}};
  if (stackTrace) described.append({QStringLiteral("stack"), condenseStackTrace(*stackTrace)});
  // A caller's field named "error", "errorType" or "stack" replaces the derived value but keeps
  // its position, so the line has no key twice.
  for (const auto& [key, value] : fields) mergeField(described, key, value);
  emitLine(level, name, described);
}

void DiagnosticsLog::emitLine(const QString& level, const QString& name, const LogFields& fields) {
  if (disabled_) return;
  QString line;
  try {
    // The time is taken here, not at writing, so a line that waits in pending_ keeps the moment of
    // its event.
    line = encodeLine(formatUtcTimestamp(Clock::now()), level, sessionId(), name, fields);
    if (line.size() > kMaxLineChars) line = line.left(kCutLineChars) + QLatin1String("...\",\"_t\":1}");
  } catch (...) {
    // Encoded anew with a single boolean, which needs no number conversion, so the event's name,
    // level and time survive when its fields cannot be encoded.
    line = encodeLine(formatUtcTimestamp(Clock::now()), level, sessionId(), name,
                      {{QStringLiteral("_encodeFailed"), true}});
  }
  if (ready_) {
    writeLine(line);
  } else if (pending_.size() < kMaxPendingLines) {
    pending_.append(line);
  }
}

void DiagnosticsLog::writeLine(const QString& line) {
  if (!currentFile_) return;
  try {
    const qint64 n = line.size() + 1;
    // Rotation comes before the write, so a line is not split over two files: with size_ at
    // 1,048,500 and n at 100 the sum is 1,048,600, above 1,048,576, and the file is rotated first.
    if (size_ + n > kMaxFileBytes) rotate();
    QFile file(*currentFile_);
    // Opened and closed for each line, so this method holds no handle when rotate renames the file
    // or clear deletes it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QByteArray bytes = line.toUtf8() + '\n';
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (written) size_ += n;
  } catch (...) {
    // A lost line must never take the caller down.
  }
}

void DiagnosticsLog::rotate() {
  // QFile::rename does not overwrite, so the older rotated file has to go first. Its lines are
  // lost: only one earlier file is kept.
  if (rotatedFile_ && QFile::exists(*rotatedFile_)) QFile::remove(*rotatedFile_);
  if (currentFile_ && rotatedFile_ && QFile::exists(*currentFile_)) QFile::rename(*currentFile_, *rotatedFile_);
  size_ = 0;
}

void DiagnosticsLog::writeSessionHeader() {
  const PackageInfo& package = PackageInfo::current();
  const auto unknownIfEmpty = [](const QString& text) { return text.isEmpty() ? QStringLiteral("unknown") : text; };
  // Takes the ordinary path through emitLine, so ready_ must be true for it to be written at once.
  // Both callers set installId_ beforehand.
  event(QStringLiteral("session_start"), {{QStringLiteral("version"), unknownIfEmpty(package.version)},
                                          {QStringLiteral("build"), unknownIfEmpty(package.buildNumber)},
                                          {QStringLiteral("commit"), package.commit},
                                          {QStringLiteral("os"), Platform::instance().osName()},
                                          {QStringLiteral("osVersion"), Platform::instance().osVersion()},
                                          {QStringLiteral("locale"), QLocale::system().name()},
                                          {QStringLiteral("installId"), installId_},
                                          {QStringLiteral("cores"), QThread::idealThreadCount()}});
}

QCoro::Task<> DiagnosticsLog::init() {
  // A call after a finished setup does nothing, and neither does one after a failed setup: there
  // is no second try in the same run.
  if (ready_ || disabled_) co_return;
  try {
    const QString logsDir = AppPaths::logsDir();
    // Thrown only to reach the catch below, which handles a missing folder like any other failure
    // of the setup.
    if (AppPaths::supportRoot().isEmpty() || !QDir().mkpath(logsDir)) throw std::runtime_error("no log folder");
    currentFile_ = QDir(logsDir).filePath(QStringLiteral("zandel.log"));
    rotatedFile_ = QDir(logsDir).filePath(QStringLiteral("zandel.1.log"));
    const QFileInfo current(*currentFile_);
    // A file left by an earlier run is continued, so its present size has to count towards the
    // limit.
    size_ = current.exists() ? current.size() : 0;

    PreferencesStore* store = co_await PreferencesStore::obtain();
    std::optional<QString> installId = store->getString(kInstallIdKey);
    // Generated only when none is stored, so the id stays the same from run to run until clear
    // replaces it.
    if (!installId) {
      installId = randomHexId(12);
      co_await store->setString(kInstallIdKey, *installId);
    }
    installId_ = *installId;
    if (!store->getString(kPathSaltKey)) co_await store->setString(kPathSaltKey, randomHexId(32));

    // Must be set before the header is written: otherwise emitLine would append the header to
    // pending_, behind the lines it is meant to precede.
    ready_ = true;
    writeSessionHeader();
    // These lines go straight to writeLine because they are already encoded. Their times can be
    // earlier than that of the header above them.
    const QStringList pending = std::exchange(pending_, {});
    for (const QString& line : pending) writeLine(line);
  } catch (...) {
    // The failure may come after ready_ was set, so it is taken back. The file paths are left in
    // place, so directory() can still answer for a disabled log.
    ready_ = false;
    disabled_ = true;
    pending_.clear();
  }
}

QList<QFileInfo> DiagnosticsLog::logFiles() const {
  QList<QFileInfo> files;
  try {
    for (const auto& path : {rotatedFile_, currentFile_}) {
      if (path && QFileInfo::exists(*path)) files.append(QFileInfo(*path));
    }
  } catch (...) {
    return {};
  }
  return files;
}

std::optional<QString> DiagnosticsLog::directory() const {
  if (!currentFile_) return std::nullopt;
  return QFileInfo(*currentFile_).absolutePath();
}

qint64 DiagnosticsLog::currentSizeBytes() const {
  qint64 total = 0;
  // Measured on disk and over both files, unlike size_, which tracks the current file alone for
  // the rotation.
  for (const auto& path : {currentFile_, rotatedFile_}) {
    if (!path) continue;
    const QFileInfo info(*path);
    if (info.exists()) total += info.size();
  }
  return total;
}

QCoro::Task<> DiagnosticsLog::clear() {
  try {
    for (const auto& path : {currentFile_, rotatedFile_}) {
      if (path && QFile::exists(*path)) QFile::remove(*path);
    }
    // The next line starts a new file, so the count for the rotation starts again with it.
    size_ = 0;
    const QString newInstallId = randomHexId(12);
    try {
      PreferencesStore* store = co_await PreferencesStore::obtain();
      co_await store->setString(kInstallIdKey, newInstallId);
      co_await store->setString(kPathSaltKey, randomHexId(32));
    } catch (...) {
      // The new identifiers still hold for this run.
    }
    installId_ = newInstallId;
    // Before init has finished, the header would only land in pending_, and init writes one of its
    // own.
    if (ready_) writeSessionHeader();
  } catch (...) {
  }
}

}  // namespace zandel
