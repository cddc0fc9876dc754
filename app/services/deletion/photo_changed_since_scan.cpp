/*
 * Tells the engine's changed-file refusal from its other errors by the end of the message, and
 * keeps the photo with it.
 */
#include "services/deletion/photo_changed_since_scan.h"

#include "wire/changed_since_scan.h"

namespace zandel {

PhotoChangedSinceScan::PhotoChangedSinceScan(PhotoDto photo, const QString& engineMessage)
    : std::runtime_error(engineMessage.toStdString()), photo_(std::move(photo)) {}

bool PhotoChangedSinceScan::isRefusal(const QString& engineMessage) {
  // Only the ending is compared, because the text before it differs from photo to photo.
  return engineMessage.endsWith(
      QString::fromUtf8(kChangedSinceScanRefusal.data(), static_cast<qsizetype>(kChangedSinceScanRefusal.size())));
}

}  // namespace zandel
