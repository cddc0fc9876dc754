// What the scan summary hands on and how it reaches the pages around it. Tests
// may replace any entry; the defaults go through the root view's navigator.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "screens/review/review_state.h"
#include "services/photos/scan_source.h"
#include "services/settings/app_settings.h"
#include "wire/scan_options_dto.h"
#include "wire/scan_root_dto.h"
#include "wire/scan_summary_dto.h"

class QDialog;
class QWidget;

namespace zandel {

// The summary page's result for photo-library sources.
enum class ScanSummaryFollowUp { downloadCloudOriginals, rescanIncludingKept };

// What a summary hands the review page.
using ReviewPageArgs = ReviewScreenArgs;

// How an in-place rescan ended: a summary, a failure, a cancel, or none of
// them (the stream ended without a result).
struct RescanOutcome {
  std::optional<ScanSummaryDto> summary;
  std::exception_ptr error;
  bool cancelled = false;
};

struct ScanSummaryRoutes {
  // The review page (default: the grid review).
  std::function<QWidget*(const ReviewPageArgs&)> reviewPage;
  // The settings page (default: the settings screen).
  std::function<QWidget*()> settingsPage;
  // The trash button of the app bar (default: the shared trash button); a
  // factory that answers nullptr leaves the slot empty.
  std::function<QWidget*()> trashButton;
  // Starts the scan with the roots and options and follows it under a
  // progress dialog titled `statusText` until it ends.
  std::function<QCoro::Task<RescanOutcome>(QWidget* context, QString statusText, std::vector<ScanRootDto> roots,
                                           ScanOptionsDto options)>
      runRescan;
  // The smallest free space of the paths' volumes, or none.
  std::function<QCoro::Task<std::optional<qint64>>(QStringList paths)> freeSpace;
  // Shows `dialog` modally and answers its result code (takes ownership).
  std::function<QCoro::Task<int>(QDialog* dialog)> showDialog;
  // Pushes `page` over `context`'s page and completes when it has left.
  std::function<QCoro::Task<>(QWidget* context, QWidget* page)> pushPage;
  // Puts `page` in the place of `old`; `old` leaves without a result.
  std::function<void(QWidget* old, QWidget* page)> replacePage;
  // Whether the usage-statistics notice is due (read once per page).
  std::function<bool()> usageNoticeDue;
  // Pops `page` with a follow-up for the scan screen (by default the page's
  // result is `QVariant::fromValue(followUp)`).
  std::function<void(QWidget* page, ScanSummaryFollowUp followUp)> popWithFollowUp;

  // Fills every empty entry with the built-in default.
  ScanSummaryRoutes completed() const;
};

}  // namespace zandel

Q_DECLARE_METATYPE(zandel::ScanSummaryFollowUp)
