// The home screen: the person picks photo folders (new ones through the
// folder picker or from the recent ones), may mark some as lower priority and
// scans them; it draws the scan its `ScanSession` runs, with live progress,
// and a completed scan opens the summary page over it.
//
// It owns the welcome scene over the picker, its controller and the app-bar
// logo the scene flies into; the trash button sits in a slot of the app bar.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

#include "services/scan/scan_session.h"
#include "services/settings/app_settings.h"

class QFrame;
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
  // Offers to send a diagnostics report after an unclean shutdown.
  using CrashReportOffer = std::function<QCoro::Task<>(QWidget* context)>;

  static constexpr int kRefreshIntervalMs = 16;

  // `updateChecker` defaults to the app-wide one.
  explicit ScanScreen(QWidget* parent = nullptr, UpdateChecker* updateChecker = nullptr);
  ~ScanScreen() override;

  void setCrashReportOffer(CrashReportOffer offer);
  // Slot: the screen takes ownership.
  void setTrashButton(QWidget* button);
  // The welcome state shared by the scene and the app-bar logo, made on first
  // use with the autoplay allowed at that moment.
  ScanWelcomeController* welcomeController();
  // The scan this screen runs and draws.
  ScanSession* session() const { return session_; }

  // What the person sees and has chosen.
  const QStringList& roots() const { return roots_; }
  const QSet<QString>& lowerPriorityRoots() const { return lowerPriorityRoots_; }
  const AppSettings& settings() const { return settings_; }
  bool isPrefillFinished() const { return prefillFinished_; }
  std::vector<ScanRootDto> scanRootDtos() const;
  // How many times the scanning view's texts were redrawn (benchmarks).
  qint64 scanningRefreshCount() const { return scanningRefreshes_; }

  // The operations behind the controls.
  QCoro::Task<> loadSettings();
  QCoro::Task<> browse();
  void toggleRecent(const QString& path);
  void removeRoot(const QString& path);
  void setRedundant(const QString& path, bool on);
  // Runs one scan of the chosen folders; returns at once while one is under
  // way.
  QCoro::Task<> requestScan();
  // Asks first; only "Cancel Scan" cancels.
  void confirmCancelScan();

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildAppBar(QVBoxLayout* column);
  void buildIdleView();
  void buildScanningView();
  // The picker's controls are made once; a change writes into them.
  void buildPicker();
  void refreshPicker();
  void syncFolderRows();
  void refreshRecentSection();
  QWidget* buildFolderRow(const QString& path);
  // Takes a control out of the picker; the focus goes to its neighbour.
  void discard(QWidget* widget);
  void onSessionStateChanged();
  void onSessionProgress(bool newPhase);
  void refreshScanningView();
  void scheduleScanningRefresh();
  void setScanning(bool scanning);
  void setTipsVisible(bool visible);
  // Builds the scene over the picker, or removes it while a scan runs.
  void placeWelcomeScene();
  void retranslate();
  bool isOnTop() const;

  QCoro::Task<> prefillFolders(AppSettings settings);
  // What follows a completed scan: the summary page, until it closes.
  QCoro::Task<> openSummary(ScanSession::Completed completed);
  QCoro::Task<> openSettings();
  QCoro::Task<> maybeOfferCrashReport();
  void onUpdateCheckerChanged();
  void showUpdatePromptNow();
  void addRoot(const QString& path);

  // State.
  AppSettings settings_;
  QStringList roots_;
  QSet<QString> lowerPriorityRoots_;
  bool recentExpanded_ = false;
  bool updatePromptShown_ = false;
  bool crashOfferShown_ = false;
  bool tipsVisible_ = false;
  bool prefillDone_ = false;
  bool prefillFinished_ = false;
  qint64 scanningRefreshes_ = 0;

  ScanSession* session_ = nullptr;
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
  QLabel* multiHint_ = nullptr;
  QFrame* folderRows_ = nullptr;
  QVBoxLayout* folderRowsLayout_ = nullptr;
  QPushButton* addAnother_ = nullptr;
  QPushButton* addFirst_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* scanButton_ = nullptr;
  QWidget* recentSection_ = nullptr;
  QToolButton* recentHeader_ = nullptr;
  QLabel* recentHint_ = nullptr;
  QWidget* recentRows_ = nullptr;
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
};

}  // namespace zandel
