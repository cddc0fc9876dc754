// The page a completed scan opens until the summary screen takes its place:
// the totals of the scan and a way back.
#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

#include "services/photos/scan_source.h"
#include "services/settings/app_settings.h"
#include "wire/scan_summary_dto.h"

namespace zandel {

// What the scan hands the page after it.
struct ScanSummaryPageArgs {
  QStringList roots;
  ScanSummaryDto summary;
  AppSettings settings;
  ScanSource source = ScanSource::folders;
  QStringList lowerPriorityRoots;
  std::optional<QString> titleSuffix;
};

class ScanSummaryPlaceholder : public QWidget {
  Q_OBJECT

 public:
  explicit ScanSummaryPlaceholder(const ScanSummaryPageArgs& args, QWidget* parent = nullptr);
};

}  // namespace zandel
