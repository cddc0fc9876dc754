// Asks before a rescan downloads the online-only files: how much it is, the
// free space when known, and a warning when that is not enough (the download
// stays possible).
#pragma once

#include <QDialog>

#include <optional>

namespace zandel {

// Short of room: the free space is known and below what the files need.
bool shortOfSpaceForDownload(std::optional<qint64> freeBytes, qint64 neededBytes);

class DownloadCloudFilesDialog : public QDialog {
  Q_OBJECT

 public:
  DownloadCloudFilesDialog(qint64 neededBytes, std::optional<qint64> freeBytes, QWidget* parent = nullptr);
};

}  // namespace zandel
