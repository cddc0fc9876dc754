// The page a finished scan opens: the totals, the savings card, notices for
// the files the scan left out, the way on to the review, and two rescans in
// place (with the previously kept photos, with the online-only files).
#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "screens/summary/scan_summary_routes.h"
#include "services/photos/scan_source.h"
#include "services/settings/app_settings.h"
#include "wire/scan_summary_dto.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zandel {

class SavingsCard;
struct SummaryNumbers;

class ScanSummaryScreen : public QWidget {
  Q_OBJECT

 public:
  ScanSummaryScreen(QStringList roots, ScanSummaryDto summary, AppSettings settings, ScanSource source,
                    QStringList lowerPriorityRoots, std::optional<QString> titleSuffix, ScanSummaryRoutes routes = {},
                    QWidget* parent = nullptr);
  ~ScanSummaryScreen() override;

  const AppSettings& settings() const { return settings_; }
  const ScanSummaryDto& summary() const { return summary_; }

  // The actions behind the page's buttons, awaitable for tests.
  QCoro::Task<> reviewPhotos();
  QCoro::Task<> openSettings();
  QCoro::Task<> reloadSettings();
  QCoro::Task<> answerUsageNotice(bool ok);
  QCoro::Task<> showKeptPhotos();
  QCoro::Task<> downloadAndIncludeCloudFiles();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QCoro::Task<> rescanInPlace(ScanOptionsDto options, QString cancelledText, QString statusText);
  void buildAppBar(QVBoxLayout* page);
  void buildContent();
  void addHeicAddOnLinks(QWidget* section);
  void buildBottomBar(QVBoxLayout* page);
  void refreshNumbers();
  void updateContentPadding();
  void applyStyle();
  void retranslate();
  QWidget* noticeSection(QWidget* row);

  QStringList roots_;
  ScanSummaryDto summary_;
  AppSettings settings_;
  ScanSource source_;
  QStringList lowerPriorityRoots_;
  std::optional<QString> titleSuffix_;
  ScanSummaryRoutes routes_;

  bool skippedExpanded_ = false;
  bool usageNoticeVisible_ = false;

  QLabel* title_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* contentLayout_ = nullptr;
  QWidget* usageNotice_ = nullptr;
  QLabel* totals_ = nullptr;
  SavingsCard* savingsCard_ = nullptr;
  QPushButton* skippedToggle_ = nullptr;
  QWidget* skippedList_ = nullptr;
  QWidget* bottomBar_ = nullptr;
};

}  // namespace zandel
