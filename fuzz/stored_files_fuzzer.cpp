// Every reader of a file the application stored or downloaded: the ordered
// JSON documents (usage state, update manifest) and the small index files
// (trash drive records, Android trash records, mirror stamps). Any bytes
// read as data or as "damaged"; nothing crashes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "ordered_json/json_value.h"
#include "services/phone_libraries/android_trash_record.h"
#include "services/phone_libraries/mirror_source_stamps.h"
#include "services/storage/index_file.h"
#include "services/trash/trash_drive_record.h"
#include "usage_counters/src/usage_state.h"
#include "zandel_ui_kit/update_manifest.h"

namespace {

// Takes each Qt message and drops it, so damaged input does not flood the fuzzer's log.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Replaces the file's whole content. The QFile closes when this returns, so the bytes are flushed
// before a reader opens the path.
void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(bytes);
}

}  // namespace

// The first byte picks the group of readers and the rest is the file's content: 01 5B 5D gives 1 %
// 3 = 1, so "[]" goes to the index readers. The folder is static and is shared by all inputs of
// the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir folder;
  // The static's initializer runs once, so the handler is installed on the first input only; the
  // comma expression just gives the variable a value.
  static const bool silenced = (qInstallMessageHandler(quiet), true);
  (void)silenced;
  if (size == 0 || !folder.isValid()) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  switch (data[0] % 3) {
    case 0: {
      const std::optional<zandel::JsonValue> json = zandel::JsonValue::parse(bytes);
      if (!json) break;
      (void)json->toJson();
      // Each conversion has its own try block, so a document the first one refuses still reaches
      // the second.
      try {
        (void)zandel::UpdateManifest::fromJson(*json);
      } catch (const std::exception&) {
      }
      try {
        (void)zandel::UsageState::fromJson(*json);
      } catch (const std::exception&) {
      }
      break;
    }
    case 1: {
      const QString path = QDir(folder.path()).filePath(QStringLiteral("index.json"));
      write(path, bytes);
      for (const QJsonValue& entry : zandel::IndexFile::read(path)) {
        (void)zandel::TrashDriveRecord::fromJson(entry);
        (void)zandel::AndroidTrashRecord::fromJson(entry);
      }
      // The folder outlasts this input, so a ".bad" neighbour of the index is removed before the
      // next one; if there is none, the call merely returns false.
      QFile::remove(path + QStringLiteral(".bad"));
      break;
    }
    default: {
      write(zandel::MirrorSourceStamps::filePathFor(folder.path()), bytes);
      (void)zandel::MirrorSourceStamps::load(folder.path());
      break;
    }
  }
  return 0;
}
