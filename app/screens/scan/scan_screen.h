// The home screen: the person picks photo folders (new ones through the
// folder picker or from the recent ones), may mark some as lower priority and
// scans them with the engine, following live progress; a completed scan opens
// the summary page over it.
//
// It owns the welcome scene over the picker, its controller and the app-bar
// logo the scene flies into; the trash button sits in a slot of the app bar.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "services/photos/scan_source.h"
#include "services/settings/app_settings.h"
#include "src/engine/engine_api.h"
#include "wire/scan_summary_dto.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace zandel {

class CircularProgress;
class ScanHeaderLogo;
class ScanTipsCarousel;
class ScanWelcome;
class ScanWelcomeAnchor;
class ScanWelcomeController;
class UpdateBadge;
class UpdateChecker;

class ScanScreen : public QWidget {
  Q_OBJECT

 public:
  // Starts an engine scan; the engine's `scanLibrary` unless replaced.
  using ScanStarter = std::function<ScanEventStream(const std::vector<ScanRootDto>&, const ScanOptionsDto&)>;
  // Offers to send a diagnostics report after an unclean shutdown.
  using CrashReportOffer = std::function<QCoro::Task<>(QWidget* context)>;

  static constexpr int kRefreshIntervalMs = 16;

  // `updateChecker` defaults to the app-wide one.
  explicit ScanScreen(QWidget* parent = nullptr, UpdateChecker* updateChecker = nullptr);
  ~ScanScreen() override;

  void setScanStarter(ScanStarter starter);
  void setCrashReportOffer(CrashReportOffer offer);
  // Slot: the screen takes ownership.
  void setTrashButton(QWidget* button);
  // The welcome state shared by the scene and the app-bar logo, made on first
  // use with the autoplay allowed at that moment.
  ScanWelcomeController* welcomeController();

  // What the person sees and has chosen.
  const QStringList& roots() const { return roots_; }
  const QSet<QString>& lowerPriorityRoots() const { return lowerPriorityRoots_; }
  const AppSettings& settings() const { return settings_; }
  bool isScanning() const { return scanning_; }
  bool isScanRequested() const { return scanRequested_; }
  bool isPrefillFinished() const { return prefillFinished_; }
  std::optional<QString> errorText() const { return error_; }
  QString phase() const { return phase_; }
  qint64 at() const { return at_; }
  qint64 total() const { return total_; }
  std::vector<ScanRootDto> scanRootDtos() const;
  // How many times the scanning view's texts were redrawn (benchmarks).
  qint64 scanningRefreshCount() const { return scanningRefreshes_; }
  // Progress events that changed the state (benchmarks and tests).
  qint64 progressEventsApplied() const { return progressApplied_; }

  // The operations behind the controls.
  QCoro::Task<> loadSettings();
  QCoro::Task<> browse();
  void toggleRecent(const QString& path);
  void removeRoot(const QString& path);
  void setRedundant(const QString& path, bool on);
  // Runs one scan; returns at once while a scan is requested or running.
  QCoro::Task<> requestScan();
  // Asks first; only "Cancel Scan" cancels.
  void confirmCancelScan();
  void cancelScan();
  // The elapsed ticker's step.
  void refreshElapsed();

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Run;

  void buildAppBar(QVBoxLayout* column);
  void buildIdleView();
  void buildScanningView();
  void rebuildPicker();
  QWidget* buildFolderRow(const QString& path);
  QWidget* buildRecentSection();
  void refreshScanningView();
  void scheduleScanningRefresh();
  void setScanning(bool scanning);
  void setTipsVisible(bool visible);
  // Builds the scene over the picker, or removes it while a scan runs.
  void placeWelcomeScene();
  void retranslate();
  bool isOnTop() const;

  QCoro::Task<> prefillFolders(AppSettings settings);
  QCoro::Task<> scan();
  QCoro::Task<> listen(std::shared_ptr<Run> run);
  QCoro::Task<> completeRun(std::shared_ptr<Run> run);
  QCoro::Task<> openSettings();
  QCoro::Task<> maybeOfferCrashReport();
  void onUpdateCheckerChanged();
  void showUpdatePromptNow();
  void addRoot(const QString& path);

  // State.
  AppSettings settings_;
  QStringList roots_;
  QSet<QString> lowerPriorityRoots_;
  bool scanning_ = false;
  bool scanRequested_ = false;
  std::chrono::microseconds elapsed_{0};
  std::optional<QString> error_;
  bool recentExpanded_ = false;
  QString phase_ = QStringLiteral("scanning");
  qint64 at_ = 0;
  qint64 total_ = 0;
  bool updatePromptShown_ = false;
  bool crashOfferShown_ = false;
  bool tipsVisible_ = false;
  bool prefillDone_ = false;
  bool prefillFinished_ = false;
  std::shared_ptr<Run> run_;
  QStringList scanningRoots_;
  qint64 scanningRefreshes_ = 0;
  qint64 progressApplied_ = 0;

  ScanStarter scanStarter_;
  CrashReportOffer crashOffer_;
  UpdateChecker* updateChecker_ = nullptr;

  // Views.
  ScanHeaderLogo* headerLogo_ = nullptr;
  ScanWelcomeController* welcomeController_ = nullptr;
  UpdateBadge* updateBadge_ = nullptr;
  QWidget* trashSlot_ = nullptr;
  QToolButton* settingsButton_ = nullptr;
  QWidget* body_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QStackedWidget* views_ = nullptr;
  ScanWelcomeAnchor* welcomeAnchor_ = nullptr;
  ScanWelcome* welcome_ = nullptr;
  QWidget* idleView_ = nullptr;
  QLabel* pickerTitle_ = nullptr;
  QLabel* emptyBody_ = nullptr;
  QWidget* pickerBody_ = nullptr;
  QVBoxLayout* pickerBodyLayout_ = nullptr;
  QToolButton* tipsToggle_ = nullptr;
  QWidget* tipsArea_ = nullptr;
  ScanTipsCarousel* idleTips_ = nullptr;
  QVariantAnimation* tipsSize_ = nullptr;
  QWidget* scanningView_ = nullptr;
  QProgressBar* bar_ = nullptr;
  CircularProgress* spinner_ = nullptr;
  QLabel* header_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* elapsedLabel_ = nullptr;
  QWidget* scanningTipsSlot_ = nullptr;
  ScanTipsCarousel* scanningTips_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QTimer* refreshTimer_ = nullptr;
  QTimer* ticker_ = nullptr;
  std::chrono::steady_clock::time_point runStartedAt_;
};

}  // namespace zandel
