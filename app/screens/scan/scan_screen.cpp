/*
 * Lets a person choose folders, runs a scan over them, shows its progress and opens the summary
 * page with the result. The selection handlers change roots_ and lowerPriorityRoots_ and then call
 * refreshPicker(), which writes the controls from that data. The ScanSession holds the state of
 * the run, and its signals switch between the picker and the progress view. Work that has to wait
 * is a coroutine started with spawnDetached(), and those that touch the screen after a wait ask an
 * AliveGuard first. The widgets are built before the first refresh, which uses them unchecked.
 */
#include "screens/scan/scan_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "l10n/app_localizations_ext.h"
#include "screens/scan/scan_progress_dialog.h"
#include "screens/scan/scan_status.h"
#include "screens/scan/scan_tips_carousel.h"
#include "screens/scan/welcome/scan_header_logo.h"
#include "screens/scan/welcome/scan_welcome.h"
#include "screens/scan/welcome/scan_welcome_anchor.h"
#include "screens/scan/welcome/scan_welcome_controller.h"
#include "screens/summary/scan_summary_screen.h"
#include "screens/trash/trash_screen.h"
#include "services/app_info/package_info.h"
#include "services/core/async.h"
#include "services/core/signal_wait.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "services/storage/existing_folders.h"
#include "services/storage/folder_access.h"
#include "services/storage/pictures_folder.h"
#include "shell/alive_guard.h"
#include "shell/app_navigator.h"
#include "shell/app_update.h"
#include "shell/dialogs.h"
#include "usage_counters/src/usage.h"
#include "utils/cloud_path.h"
#include "utils/formatters.h"
#include "widgets/accessible_text.h"
#include "widgets/button_styles.h"
#include "widgets/chip.h"
#include "widgets/circular_progress.h"
#include "widgets/desktop_input_rules.h"
#include "widgets/diagnostics_prompt.h"
#include "widgets/elided_label.h"
#include "widgets/file_dialogs.h"
#include "widgets/modal_dialog.h"
#include "widgets/text_styles.h"
#include "widgets/trash_icon_button.h"
#include "zandel_ui_kit/icon_view.h"
#include "zandel_ui_kit/material_icon.h"
#include "zandel_ui_kit/update_badge.h"
#include "zandel_ui_kit/update_checker.h"
#include "zandel_ui_kit/update_prompt_dialog.h"

namespace zandel {
namespace {

constexpr int kContentWidth = 640;
constexpr int kTipsResizeMs = 200;

QLabel* wrappedLabel(const QString& objectName, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  applyTextStyle(label, style);
  return label;
}

// Empties a layout for good. takeAt() hands over ownership of the item but not of its widget, so
// both are deleted here. A nested layout is its own item: it is emptied first and then goes with
// the delete below.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Out of the tree at once; deleted once the event that asked is over.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    if (QLayout* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

}  // namespace

ScanScreen::ScanScreen(QWidget* parent, UpdateChecker* updateChecker)
    : QWidget(parent),
      crashOffer_(
          [](QWidget* context) { return offerDiagnosticsReport(context, DiagnosticsReportReason::uncleanShutdown); }),
      updateChecker_(updateChecker ? updateChecker : &appUpdateChecker()) {
  setObjectName(QStringLiteral("scan.screen"));
  // The session gets a check it can call rather than a pointer to the screen, so it can ask
  // whether the screen is still shown without touching a dead one.
  session_ = new ScanSession([guard = AliveGuard(this)] { return guard.shown(); }, this);
  // Run by the session with a completed scan; the task it returns lasts as long as the summary
  // page is open.
  session_->setFollowUp([this](ScanSession::Completed completed) { return openSummary(std::move(completed)); });
  connect(session_, &ScanSession::stateChanged, this, &ScanScreen::onSessionStateChanged);
  connect(session_, &ScanSession::progressChanged, this, &ScanScreen::onSessionProgress);
  connect(session_, &ScanSession::elapsedChanged, this, &ScanScreen::refreshScanningView);
  connect(session_, &ScanSession::settingsLoaded, this, [this](const AppSettings& loaded) { settings_ = loaded; });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildAppBar(column);

  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("scan.body"));
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(body_);
  scroll_->setObjectName(QStringLiteral("scan.scroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The picker's controls take the focus; the page scrolls to them.
  scroll_->setFocusPolicy(Qt::NoFocus);
  auto* centre = new QWidget(scroll_);
  auto* centreLayout = new QHBoxLayout(centre);
  centreLayout->setContentsMargins(24, 16, 24, 24);
  views_ = new QStackedWidget(centre);
  views_->setMaximumWidth(kContentWidth);
  centreLayout->addStretch(1);
  // Centred both ways while it fits; the room above the picker is where the
  // welcome scene plays.
  views_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // The large stretch gives the views nearly the whole width until they reach kContentWidth; the
  // two outer stretches then share the rest. In a viewport 1000 px wide, the margins leave 952,
  // the views take 640 and about 156 stays free on either side.
  centreLayout->addWidget(views_, 100, Qt::AlignVCenter);
  centreLayout->addStretch(1);
  scroll_->setWidget(centre);
  bodyLayout->addWidget(scroll_);
  column->addWidget(body_, 1);

  buildIdleView();
  buildScanningView();
  views_->addWidget(idleView_);
  views_->addWidget(scanningView_);

  // Gathers count updates: scheduleScanningRefresh() starts it and its timeout redraws the
  // progress view once.
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setSingleShot(true);
  refreshTimer_->setInterval(kRefreshIntervalMs);
  connect(refreshTimer_, &QTimer::timeout, this, &ScanScreen::refreshScanningView);

  retranslate();
  setTrashButton(new TrashIconButton(&TrashScreen::openOver));
  refreshPicker();
  // Brings the screen into its idle state along the same path a finished scan takes. It stops
  // refreshTimer_ and uses both views and the trash slot, so it has to come after they exist.
  setScanning(false);

  // Started last, because it ends in refreshPicker() and may change the selection.
  spawnDetached(loadSettings(), QStringLiteral("scan_load_settings"));
  connect(updateChecker_, &UpdateChecker::changed, this, &ScanScreen::onUpdateCheckerChanged);
}

ScanScreen::~ScanScreen() = default;

void ScanScreen::setCrashReportOffer(CrashReportOffer offer) { crashOffer_ = std::move(offer); }

// Replaces whatever the slot holds. The layout gives the new button to trashSlot_ as its parent,
// which then owns it; null leaves the slot empty.
void ScanScreen::setTrashButton(QWidget* button) {
  clearLayout(trashSlot_->layout());
  if (button) trashSlot_->layout()->addWidget(button);
}

// Made on first use, since buildAppBar() needs it for the logo before the body exists. The logo
// and the welcome scene share this one controller, so it outlives a scene that is removed for a
// scan.
ScanWelcomeController* ScanScreen::welcomeController() {
  if (!welcomeController_) welcomeController_ = new ScanWelcomeController(welcomeAutoplayAllowedNow(), this);
  return welcomeController_;
}

// Brings the welcome scene in line with the session: none while a scan runs, one otherwise. It can
// be called repeatedly, because an existing scene is left alone. The pointer is cleared along with
// deleteLater(), so the next idle call makes a new scene.
void ScanScreen::placeWelcomeScene() {
  if (session_->isScanning()) {
    if (welcome_) {
      welcome_->hide();
      welcome_->deleteLater();
      welcome_ = nullptr;
    }
    return;
  }
  if (welcome_) return;
  // A scene made again after a scan has no autoplay left: the logo replays it.
  welcome_ = new ScanWelcome(welcomeController(), headerLogo_, welcomeAnchor_, body_,
                             AppLocalizationsX::l10n().scanScreenWelcomeAnimationLabel(kAppName));
}

// ---- Views ------------------------------------------------------------------

void ScanScreen::buildAppBar(QVBoxLayout* column) {
  auto* appBar = new QWidget(this);
  appBar->setObjectName(QStringLiteral("home.appBar"));
  auto* row = new QHBoxLayout(appBar);
  row->setContentsMargins(16, 8, 12, 8);
  row->setSpacing(8);
  auto* logoSlot = new QWidget(appBar);
  logoSlot->setObjectName(QStringLiteral("home.headerLogoSlot"));
  new QHBoxLayout(logoSlot);
  logoSlot->layout()->setContentsMargins(0, 0, 0, 0);
  headerLogo_ = new ScanHeaderLogo(welcomeController(),
                                   AppLocalizationsX::l10n().scanScreenReplayWelcomeTooltip(kAppName), logoSlot);
  logoSlot->layout()->addWidget(headerLogo_);
  row->addWidget(logoSlot);
  auto* appTitle = new QLabel(kAppName + QStringLiteral("™"), appBar);
  appTitle->setObjectName(QStringLiteral("home.appTitle"));
  applyTextStyle(appTitle, TextStyle::titleLarge);
  row->addWidget(appTitle);
  row->addStretch(1);
  // A click goes straight to showUpdatePromptNow() and so past updatePromptShown_: the badge can
  // open the prompt again after it was shown by itself.
  updateBadge_ = new UpdateBadge(
      updateChecker_, [this] { showUpdatePromptNow(); }, AppLocalizationsX::l10n().commonUpdateAvailable(), appBar);
  updateBadge_->setObjectName(QStringLiteral("home.updateBadge"));
  row->addWidget(updateBadge_);
  trashSlot_ = new QWidget(appBar);
  trashSlot_->setObjectName(QStringLiteral("home.trashSlot"));
  // A layout constructed with a widget installs itself on it; setTrashButton() later reaches it
  // through trashSlot_->layout().
  new QHBoxLayout(trashSlot_);
  trashSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(trashSlot_);
  settingsButton_ = new QToolButton(appBar);
  settingsButton_->setObjectName(QStringLiteral("nav.settings"));
  settingsButton_->setAutoRaise(true);
  settingsButton_->setIconSize(QSize(24, 24));
  settingsButton_->setIcon(materialIcon(MaterialIcon::settings, &ColorScheme::onSurface));
  connect(settingsButton_, &QToolButton::clicked, this,
          [this] { spawnDetached(openSettings(), QStringLiteral("scan_open_settings")); });
  row->addWidget(settingsButton_);
  column->addWidget(appBar);
}

// Builds the picker page once. The texts are left empty here: retranslate() fills the fixed ones,
// refreshPicker() those that depend on the selection.
void ScanScreen::buildIdleView() {
  idleView_ = new QWidget(views_);
  idleView_->setObjectName(QStringLiteral("home.idle"));
  auto* column = new QVBoxLayout(idleView_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  // The welcome scene hangs above this line.
  welcomeAnchor_ = new ScanWelcomeAnchor(idleView_);
  column->addWidget(welcomeAnchor_);
  pickerTitle_ = wrappedLabel(QStringLiteral("home.title"), TextStyle::headlineSmall, idleView_);
  pickerTitle_->setAlignment(Qt::AlignHCenter);
  column->addWidget(pickerTitle_);
  emptyBody_ = wrappedLabel(QStringLiteral("home.emptyState"), TextStyle::bodyMedium, idleView_);
  emptyBody_->setAlignment(Qt::AlignHCenter);
  column->addWidget(emptyBody_);
  pickerBody_ = new QWidget(idleView_);
  pickerBody_->setObjectName(QStringLiteral("home.pickerBody"));
  pickerBodyLayout_ = new QVBoxLayout(pickerBody_);
  pickerBodyLayout_->setContentsMargins(0, 0, 0, 0);
  pickerBodyLayout_->setSpacing(12);
  column->addWidget(pickerBody_);
  buildPicker();

  tipsToggle_ = new QToolButton(idleView_);
  tipsToggle_->setObjectName(QStringLiteral("home.tipsToggle"));
  tipsToggle_->setAutoRaise(true);
  auto* badge = new TipLightbulbBadge(24, tipsToggle_);
  // The badge lies on top of the button, so clicks have to pass through it to reach the toggle.
  badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  tipsToggle_->setFixedSize(40, 40);
  // Centres the badge: a 40 px button less 24 px leaves 16, so 8 on each side.
  badge->move(8, 8);
  connect(tipsToggle_, &QToolButton::clicked, this, [this] { setTipsVisible(!tipsVisible_); });
  column->addWidget(tipsToggle_, 0, Qt::AlignHCenter);

  tipsArea_ = new QWidget(idleView_);
  tipsArea_->setObjectName(QStringLiteral("home.tipsArea"));
  auto* tipsLayout = new QVBoxLayout(tipsArea_);
  tipsLayout->setContentsMargins(0, 0, 0, 0);
  // The tips start closed. Opening and closing animates this maximum height, which makes the page
  // below move along smoothly.
  tipsArea_->setMaximumHeight(0);
  column->addWidget(tipsArea_);
  tipsSize_ = new QVariantAnimation(this);
  tipsSize_->setDuration(kTipsResizeMs);
  tipsSize_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(tipsSize_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { tipsArea_->setMaximumHeight(v.toInt()); });
  // After closing, the carousel is deleted here and not earlier, so its content stays in view
  // while the area shrinks. After opening, the height limit is lifted, so a longer tip or a
  // narrower window can still make the area grow.
  connect(tipsSize_, &QVariantAnimation::finished, this, [this] {
    if (!tipsVisible_ && idleTips_) {
      idleTips_->deleteLater();
      idleTips_ = nullptr;
    }
    if (tipsVisible_) tipsArea_->setMaximumHeight(QWIDGETSIZE_MAX);
  });
  column->addStretch(1);
}

// Builds the progress page once and reuses it for later scans. Its header, status and elapsed
// texts come from refreshScanningView().
void ScanScreen::buildScanningView() {
  scanningView_ = new QWidget(views_);
  scanningView_->setObjectName(QStringLiteral("scan.view"));
  auto* column = new QVBoxLayout(scanningView_);
  column->setContentsMargins(0, 24, 0, 0);
  column->setSpacing(16);
  bar_ = newScanProgressBar(scanningView_);
  column->addWidget(bar_);
  spinner_ = new CircularProgress(scanningView_, 40);
  spinner_->setObjectName(QStringLiteral("scan.spinner"));
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  header_ = wrappedLabel(QStringLiteral("scan.header"), TextStyle::titleMedium, scanningView_);
  header_->setAlignment(Qt::AlignHCenter);
  column->addWidget(header_);
  status_ = wrappedLabel(QStringLiteral("scan.status"), TextStyle::titleSmall, scanningView_);
  status_->setAlignment(Qt::AlignHCenter);
  column->addWidget(status_);
  elapsedLabel_ = wrappedLabel(QStringLiteral("scan.elapsed"), TextStyle::bodySmall, scanningView_);
  elapsedLabel_->setAlignment(Qt::AlignHCenter);
  column->addWidget(elapsedLabel_);
  // Stays empty between scans; setScanning() puts a carousel in when a scan starts and removes it
  // afterwards.
  scanningTipsSlot_ = new QWidget(scanningView_);
  new QVBoxLayout(scanningTipsSlot_);
  scanningTipsSlot_->layout()->setContentsMargins(0, 8, 0, 8);
  column->addWidget(scanningTipsSlot_);
  cancelButton_ = new QPushButton(scanningView_);
  cancelButton_->setObjectName(QStringLiteral("scan.cancel"));
  styleOutlinedButton(cancelButton_);
  // Asks first: the scan goes on until the person confirms.
  connect(cancelButton_, &QPushButton::clicked, this, &ScanScreen::confirmCancelScan);
  column->addWidget(cancelButton_, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

// Builds the parts of the picker that stay for the life of the screen, in the order folder rows,
// two add buttons, recent section. The hint, the error and the scan button come and go, and
// refreshPicker() places them relative to these.
void ScanScreen::buildPicker() {
  folderRows_ = new QFrame(pickerBody_);
  folderRows_->setObjectName(QStringLiteral("home.folderRows"));
  folderRowsLayout_ = new QVBoxLayout(folderRows_);
  folderRowsLayout_->setContentsMargins(0, 0, 0, 0);
  folderRowsLayout_->setSpacing(0);
  pickerBodyLayout_->addWidget(folderRows_);
  addAnother_ = new QPushButton(pickerBody_);
  addAnother_->setObjectName(QStringLiteral("home.addFolder"));
  addAnother_->setIcon(materialIcon(MaterialIcon::add, &ColorScheme::primary));
  styleTextButton(addAnother_);
  pickerBodyLayout_->addWidget(addAnother_, 0, Qt::AlignLeft);
  addFirst_ = new QPushButton(pickerBody_);
  // Shares its object name with addAnother_, as refreshPicker() shows one of the two at a time.
  // Code that looks the button up by name has to mind which one is visible.
  addFirst_->setObjectName(QStringLiteral("home.addFolder"));
  addFirst_->setIcon(materialIcon(MaterialIcon::add, &ColorScheme::onPrimary));
  styleFilledButton(addFirst_);
  pickerBodyLayout_->addWidget(addFirst_, 0, Qt::AlignHCenter);
  for (QPushButton* add : {addAnother_, addFirst_}) {
    connect(add, &QPushButton::clicked, this, [this] { spawnDetached(browse(), QStringLiteral("scan_browse")); });
  }

  recentSection_ = new QWidget(pickerBody_);
  recentSection_->setObjectName(QStringLiteral("home.recentSection"));
  auto* column = new QVBoxLayout(recentSection_);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(4);
  recentHeader_ = new QToolButton(recentSection_);
  recentHeader_->setObjectName(QStringLiteral("home.recent"));
  recentHeader_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  recentHeader_->setAutoRaise(true);
  applyTextStyle(recentHeader_, TextStyle::titleSmall);
  styleTextButton(recentHeader_);
  // The click just flips the flag; refreshPicker() turns the arrow and shows or hides the rows.
  connect(recentHeader_, &QToolButton::clicked, this, [this] {
    recentExpanded_ = !recentExpanded_;
    refreshPicker();
  });
  column->addWidget(recentHeader_, 0, Qt::AlignLeft);
  recentHint_ = wrappedLabel(QStringLiteral("home.recentHint"), TextStyle::bodySmall, recentSection_);
  recentHint_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(recentHint_);
  recentRows_ = new QWidget(recentSection_);
  auto* rows = new QVBoxLayout(recentRows_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(4);
  column->addWidget(recentRows_);
  pickerBodyLayout_->addWidget(recentSection_);
}

// What the selection and the settings say, written into the picker's
// controls where they stand: a control that stays keeps the focus, a row
// that goes hands it to its neighbour.
void ScanScreen::refreshPicker() {
  const auto& l = AppLocalizationsX::l10n();
  const bool any = !roots_.isEmpty();
  emptyBody_->setVisible(!any);

  const bool several = roots_.size() >= 2;
  // The hint exists only from two folders on. It goes in at index 0, above the rows, which moves
  // the index of whatever stands below it.
  if (several && !multiHint_) {
    multiHint_ = wrappedLabel(QStringLiteral("home.multiFolderHint"), TextStyle::bodySmall, pickerBody_);
    multiHint_->setForegroundRole(QPalette::PlaceholderText);
    pickerBodyLayout_->insertWidget(0, multiHint_);
  } else if (!several && multiHint_) {
    discard(multiHint_);
    multiHint_ = nullptr;
  }
  if (multiHint_) multiHint_->setText(l.scanScreenMultiFolderDuplicateHint(kAppName));

  syncFolderRows();
  folderRows_->setVisible(any);
  addAnother_->setText(l.scanScreenAddAnotherFolderButton());
  addFirst_->setText(l.scanScreenAddFolderButton());
  // The add button that shows takes the focus from the one that goes: shown
  // first, as a hidden one cannot take it, and by the window's focus, which
  // a folder dialog still open leaves in place.
  QPushButton* shownAdd = any ? addAnother_ : addFirst_;
  QPushButton* goneAdd = any ? addFirst_ : addAnother_;
  shownAdd->setVisible(true);
  if (window()->focusWidget() == goneAdd) shownAdd->setFocus(Qt::OtherFocusReason);
  goneAdd->setVisible(false);

  const std::optional<QString>& errorText = session_->errorText();
  if (errorText && !error_) {
    error_ = wrappedLabel(QStringLiteral("home.error"), TextStyle::bodyMedium, pickerBody_);
    error_->setForegroundRole(QPalette::BrightText);
    // The position is looked up each time because the hint may stand above. Without it the rows
    // are 0 and the add buttons 1 and 2, so the error goes in at 3; with the hint it goes in at 4.
    pickerBodyLayout_->insertWidget(pickerBodyLayout_->indexOf(addFirst_) + 1, error_);
  } else if (!errorText && error_) {
    discard(error_);
    error_ = nullptr;
  }
  if (error_) {
    error_->setText(*errorText);
    error_->setAccessibleName(*errorText);
  }

  if (any && !scanButton_) {
    scanButton_ = new QPushButton(pickerBody_);
    scanButton_->setObjectName(QStringLiteral("home.scanFolders"));
    styleFilledButton(scanButton_);
    connect(scanButton_, &QPushButton::clicked, this,
            [this] { spawnDetached(requestScan(), QStringLiteral("scan_request")); });
    // Inserting at the index of the recent section puts the button right above it. An error is
    // inserted right after addFirst_, so the error stands above the button whichever of them came
    // first.
    pickerBodyLayout_->insertWidget(pickerBodyLayout_->indexOf(recentSection_), scanButton_);
  } else if (!any && scanButton_) {
    discard(scanButton_);
    // Cleared at once, since the button is only deleted later and the null pointer is what tells
    // the next refresh to make a new one.
    scanButton_ = nullptr;
  }
  if (scanButton_) scanButton_->setText(l.scanScreenScanLibraryButton(roots_.size()));

  refreshRecentSection();
}

// Removes a control from the picker while an event from it may still be running. The focus is
// moved first, while the widget is still in the tree and its neighbours can be found. The caller
// has to clear its own pointer to the widget.
void ScanScreen::discard(QWidget* widget) {
  DesktopInputRules::moveFocusOutOf(widget);
  // Out of the tree at once; deleted once the event that asked is over.
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

// Makes the folder rows match roots_ while reusing rows that stay, so these keep their focus. Rows
// without a root are discarded, missing ones are built, misplaced ones are moved, and then the
// changing parts are written. With A, B and C, removing B discards one row; C has then already
// moved up to index 1 and is not touched.
void ScanScreen::syncFolderRows() {
  QHash<QString, QWidget*> rows;
  // There is no separate list of rows: the object name and the path property set in
  // buildFolderRow() identify them. The rows hang directly under folderRows_, so deeper children
  // need no search.
  for (QWidget* row :
       folderRows_->findChildren<QWidget*>(QStringLiteral("home.folderRow"), Qt::FindDirectChildrenOnly)) {
    rows.insert(row->property("path").toString(), row);
  }
  for (auto it = rows.begin(); it != rows.end();) {
    if (roots_.contains(it.key())) {
      ++it;
      continue;
    }
    folderRowsLayout_->removeWidget(it.value());
    discard(it.value());
    // Erasing makes the old iterator invalid; the returned one points to the next row.
    it = rows.erase(it);
  }
  const auto& l = AppLocalizationsX::l10n();
  const bool several = roots_.size() >= 2;
  for (int i = 0; i < roots_.size(); ++i) {
    const QString& path = roots_.at(i);
    QWidget* row = rows.value(path);
    if (!row) row = buildFolderRow(path);
    // A new row is not in the layout yet, so indexOf() gives -1 and it is inserted by the same
    // branch that moves an old one.
    if (folderRowsLayout_->indexOf(row) != i) {
      folderRowsLayout_->removeWidget(row);
      folderRowsLayout_->insertWidget(i, row);
    }
    // The divider is drawn above a row, so the first has none. It is set on each refresh because
    // removing the first folder makes another row the first.
    row->findChild<QFrame*>(QStringLiteral("home.folderDivider"))->setVisible(i > 0);
    auto* remove = row->findChild<QToolButton*>(QStringLiteral("home.removeFolder"));
    remove->setToolTip(l.scanScreenRemoveFolderTooltip());
    // Which folder it removes, for a screen reader.
    remove->setAccessibleName(l.commonActionOnItem(l.scanScreenRemoveFolderTooltip(), path));
    if (auto* cloud = row->findChild<QWidget*>(QStringLiteral("home.cloudFolder"))) {
      cloud->setToolTip(l.scanScreenCloudSyncedFolderTooltip());
    }
    auto* chip = row->findChild<Chip*>(QStringLiteral("home.lowerPriority"));
    // A lower priority means something only against another folder, so the chip exists from two
    // folders on.
    if (several && !chip) {
      chip = new Chip(QString(), Chip::Kind::filter, row);
      chip->setObjectName(QStringLiteral("home.lowerPriority"));
      chip->setCompact(true);
      connect(chip, &Chip::toggled, this, [this, path](bool on) { setRedundant(path, on); });
      // The parent of the remove button is the line widget from buildFolderRow(), whose layout is
      // a QHBoxLayout. The cast depends on that; the chip goes in just before the button.
      auto* line = static_cast<QHBoxLayout*>(remove->parentWidget()->layout());
      line->insertWidget(line->indexOf(remove), chip);
    } else if (!several && chip) {
      // Its own row's remove button takes the keyboard.
      if (chip->hasFocus()) remove->setFocus();
      // Only the chip goes. The mark in lowerPriorityRoots_ stays, so the chip comes back selected
      // when a second folder is added again.
      discard(chip);
      chip = nullptr;
    }
    if (chip) {
      // The chip is being written from the data here. A toggled signal from it would call
      // setRedundant(), which calls refreshPicker() and would lead back into this loop.
      const QSignalBlocker quiet(chip);
      chip->setText(l.scanScreenLowerPriorityChipLabel());
      chip->setAccessibleName(l.commonActionOnItem(l.scanScreenLowerPriorityChipLabel(), path));
      chip->setToolTip(l.scanScreenLowerPriorityChipTooltip(kAppName));
      chip->setSelected(lowerPriorityRoots_.contains(path));
    }
  }
}

// Builds one row and connects its remove button, leaving tooltips, divider and chip to
// syncFolderRows(). That method finds the parts by the object names given here and uses the
// divider and the remove button without a null check, so both must be in each row.
QWidget* ScanScreen::buildFolderRow(const QString& path) {
  auto* row = new QWidget(folderRows_);
  row->setObjectName(QStringLiteral("home.folderRow"));
  row->setProperty("path", path);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* divider = new QFrame(row);
  divider->setObjectName(QStringLiteral("home.folderDivider"));
  divider->setFrameShape(QFrame::HLine);
  divider->setForegroundRole(QPalette::Midlight);
  column->addWidget(divider);
  auto* line = new QWidget(row);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(4, 6, 0, 6);
  layout->setSpacing(8);
  layout->addWidget(new IconView(MaterialIcon::folder, &ColorScheme::onSurface, 20, line));
  // Decided once from the path text. The icon is optional, which is why syncFolderRows() tests for
  // it.
  if (looksLikeCloudSyncedPath(path)) {
    auto* cloud = new IconView(MaterialIcon::cloud, &ColorScheme::onSurfaceVariant, 18, line);
    cloud->setObjectName(QStringLiteral("home.cloudFolder"));
    layout->addWidget(cloud);
  }
  auto* label = new ElidedLabel(path, line);
  label->setObjectName(QStringLiteral("home.folderPath"));
  showNamesAndPaths(label);
  // The label takes the spare width, which keeps the remove button at the right edge and leaves a
  // long path to be elided.
  layout->addWidget(label, 1);
  auto* remove = new QToolButton(line);
  remove->setObjectName(QStringLiteral("home.removeFolder"));
  remove->setAutoRaise(true);
  remove->setIcon(materialIcon(MaterialIcon::close, &ColorScheme::onSurface));
  remove->setIconSize(QSize(18, 18));
  // The path is captured by copy, as the argument refers to an element of roots_ and removeRoot()
  // changes that list.
  connect(remove, &QToolButton::clicked, this, [this, path] { removeRoot(path); });
  layout->addWidget(remove);
  column->addWidget(line);
  // A widget created under a parent that is already visible starts hidden, so it is shown
  // explicitly.
  row->show();
  return row;
}

// Shows settings_.recentLibraries as rows with a check box, using the same discard, build and move
// steps as syncFolderRows(). A box has no state of its own that counts: it is ticked when its path
// is in roots_. Collapsed rows are kept up to date too, so expanding just shows them.
void ScanScreen::refreshRecentSection() {
  const auto& l = AppLocalizationsX::l10n();
  const QStringList& recent = settings_.recentLibraries;
  recentSection_->setVisible(!recent.isEmpty());
  recentHeader_->setIcon(
      materialIcon(recentExpanded_ ? MaterialIcon::expandMore : MaterialIcon::chevronRight, &ColorScheme::primary));
  recentHeader_->setText(l.scanScreenRecentTitle(recent.size()));
  recentHeader_->setAccessibleDescription(recentExpanded_ ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
  recentHint_->setText(l.scanScreenRecentHint());
  recentHint_->setVisible(recentExpanded_);
  recentRows_->setVisible(recentExpanded_);

  auto* layout = static_cast<QVBoxLayout*>(recentRows_->layout());
  QHash<QString, QWidget*> rows;
  for (QWidget* row :
       recentRows_->findChildren<QWidget*>(QStringLiteral("home.recentRow"), Qt::FindDirectChildrenOnly)) {
    rows.insert(row->property("path").toString(), row);
  }
  for (auto it = rows.begin(); it != rows.end();) {
    if (recent.contains(it.key())) {
      ++it;
      continue;
    }
    layout->removeWidget(it.value());
    discard(it.value());
    it = rows.erase(it);
  }
  for (int i = 0; i < recent.size(); ++i) {
    const QString& path = recent.at(i);
    QWidget* row = rows.value(path);
    if (!row) {
      row = new QWidget(recentRows_);
      row->setObjectName(QStringLiteral("home.recentRow"));
      row->setProperty("path", path);
      auto* rowLayout = new QHBoxLayout(row);
      rowLayout->setContentsMargins(0, 0, 0, 0);
      auto* box = new QCheckBox(row);
      box->setObjectName(QStringLiteral("home.recentFolder"));
      box->setProperty("path", path);
      box->setAccessibleName(path);
      // The new check state is not used; toggleRecent() decides from roots_ whether to add or
      // remove.
      connect(box, &QCheckBox::toggled, this, [this, path] { toggleRecent(path); });
      auto* icon = new IconView(MaterialIcon::folder, &ColorScheme::onSurface, 16, row);
      auto* label = new ElidedLabel(path, row);
      showNamesAndPaths(label);
      rowLayout->addWidget(box);
      rowLayout->addWidget(icon);
      rowLayout->addWidget(label, 1);
      row->show();
    }
    if (layout->indexOf(row) != i) {
      layout->removeWidget(row);
      layout->insertWidget(i, row);
    }
    auto* box = row->findChild<QCheckBox*>(QStringLiteral("home.recentFolder"));
    // setChecked() emits toggled when the value changes. Unblocked, ticking the box of a folder
    // just added would call toggleRecent(), find the folder in roots_ and remove it again.
    const QSignalBlocker quiet(box);
    box->setChecked(roots_.contains(path));
  }
}

// Acts only when the shown view disagrees with the session. A change between two states that both
// count as scanning, or both as not scanning, leaves the view alone.
void ScanScreen::onSessionStateChanged() {
  const bool scanning = session_->isScanning();
  if (scanning != (views_->currentWidget() == scanningView_)) setScanning(scanning);
}

void ScanScreen::onSessionProgress(bool newPhase) {
  // A new phase shows at once; counts at most once a frame.
  if (newPhase) {
    // The redraw below already includes the pending counts, so the timer's own redraw would be
    // wasted.
    refreshTimer_->stop();
    refreshScanningView();
  } else {
    scheduleScanningRefresh();
  }
}

// The one place that swaps the views, called by the constructor and by onSessionStateChanged(). It
// also sets up or removes what belongs to one view alone: the welcome scene, the trash button and
// the tips of the scanning view.
void ScanScreen::setScanning(bool scanning) {
  views_->setCurrentWidget(scanning ? scanningView_ : idleView_);
  // Only the shown view sizes the stack.
  idleView_->setSizePolicy(QSizePolicy::Preferred, scanning ? QSizePolicy::Ignored : QSizePolicy::Preferred);
  scanningView_->setSizePolicy(QSizePolicy::Preferred, scanning ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  trashSlot_->setVisible(!scanning);
  placeWelcomeScene();
  if (scanning) {
    // A new carousel for every scanning view: new order, introduction first.
    if (!scanningTips_) {
      scanningTips_ = new ScanTipsCarousel(scanningTipsSlot_);
      scanningTipsSlot_->layout()->addWidget(scanningTips_);
    }
    // Drawn right away, so the view does not open with the texts of the previous scan.
    refreshScanningView();
  } else {
    refreshTimer_->stop();
    if (scanningTips_) {
      scanningTips_->hide();
      scanningTips_->deleteLater();
      scanningTips_ = nullptr;
    }
    // Also brings in the session's error text, so a scan that ended with one shows it above the
    // scan button.
    refreshPicker();
  }
}

// Opens or closes the tips by animating the maximum height of tipsArea_. The carousel is made on
// opening, and the finished handler from buildIdleView() deletes it after closing. Opening again
// before that keeps the one already there.
void ScanScreen::setTipsVisible(bool visible) {
  tipsVisible_ = visible;
  setToolTipAndName(tipsToggle_, visible ? AppLocalizationsX::l10n().scanScreenHideTipsTooltip()
                                         : AppLocalizationsX::l10n().scanScreenShowTipsTooltip());
  // Starting from the present height lets a click in mid-animation turn round without a jump. It
  // also gives a fully open area, whose limit was lifted, a real number to shrink from.
  const int from = tipsArea_->height();
  if (visible) {
    if (!idleTips_) {
      idleTips_ = new ScanTipsCarousel(tipsArea_);
      tipsArea_->layout()->addWidget(idleTips_);
    }
    idleTips_->show();
  }
  // Before its first layout the area may have hardly any width, which would make the wrapped text
  // far too tall, so at least 320 px is assumed.
  const int to = visible && idleTips_ ? idleTips_->heightForWidth(std::max(tipsArea_->width(), 320)) : 0;
  // Stopping early does not emit finished, so the handler does not run for the direction that was
  // given up.
  tipsSize_->stop();
  tipsSize_->setStartValue(from);
  tipsSize_->setEndValue(to);
  tipsSize_->start();
}

// Writes the session's present phase, counts and time into the progress view. It is called from
// timers, signals and language changes alike, so it returns at once when no scan runs.
void ScanScreen::refreshScanningView() {
  const ScanSession& s = *session_;
  if (!s.isScanning()) return;
  ++scanningRefreshes_;
  const auto& l = AppLocalizationsX::l10n();
  const std::optional<double> fraction = scanProgressFraction(s.phase(), s.at(), s.total());
  bar_->setVisible(fraction.has_value());
  // Some moments of a scan have no fraction to show; the spinner then stands in for the bar.
  spinner_->setVisible(!fraction);
  // Rounded to the bar's thousandths: 0.4567 becomes 457.
  if (fraction) bar_->setValue(int(std::lround(*fraction * 1000)));
  header_->setText(scanHeaderText(l, s.roots()));
  status_->setText(scanStatusText(l, s.phase(), s.at(), s.total()));
  elapsedLabel_->setText(l.scanScreenElapsedTime(formatElapsed(s.elapsed())));
}

// A running timer is left alone. Restarting it with each event would put the redraw off for as
// long as events keep coming quickly; this way it happens one interval after the first.
void ScanScreen::scheduleScanningRefresh() {
  if (!refreshTimer_->isActive()) refreshTimer_->start();
}

// Sets the texts that do not depend on folders or on the running scan. After a language change,
// refreshPicker() and refreshScanningView() have to follow for the others, as changeEvent() does.
void ScanScreen::retranslate() {
  const auto& l = AppLocalizationsX::l10n();
  setToolTipAndName(settingsButton_, l.commonSettings());
  setToolTipAndName(headerLogo_, l.scanScreenReplayWelcomeTooltip(kAppName));
  setToolTipAndName(updateBadge_, l.commonUpdateAvailable());
  pickerTitle_->setText(l.scanScreenSelectLibrariesTitle());
  emptyBody_->setText(l.scanScreenDesktopEmptyStateBody(kAppName));
  setToolTipAndName(tipsToggle_, tipsVisible_ ? l.scanScreenHideTipsTooltip() : l.scanScreenShowTipsTooltip());
  cancelButton_->setText(l.scanScreenCancelScanButton());
}

void ScanScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    refreshPicker();
    refreshScanningView();
  }
}

void ScanScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The screen can be shown several times before the queued call runs. maybeOfferCrashReport()
  // therefore checks the flag again and sets it.
  if (!crashOfferShown_) {
    // After the first frame is on screen.
    QTimer::singleShot(0, this, [this] { spawnDetached(maybeOfferCrashReport(), QStringLiteral("scan_crash_offer")); });
  }
}

// Without a navigator around the screen, as when it is used alone, it counts as on top unless a
// modal widget is open.
bool ScanScreen::isOnTop() const {
  const AppNavigator* navigator = AppNavigator::of(this);
  return navigator ? navigator->isOnTop(this) : !QApplication::activeModalWidget();
}

// ---- Selection --------------------------------------------------------------

QCoro::Task<> ScanScreen::loadSettings() {
  // Loads the settings for the recent list, at the start and again after the settings page. The
  // first load also fills in a starting selection. The guard is made before the first wait and
  // asked after each one, before a member is used.
  AliveGuard guard(this);
  auto load = AppSettings::load();
  AppSettings loaded = co_await std::move(load);
  if (!guard.shown()) co_return;
  settings_ = loaded;
  // Shows the recent folders now, since checking the earlier folders below can take a while.
  refreshPicker();
  if (prefillDone_) co_return;
  // Set before the wait, so a second load running meanwhile does not prefill as well. Later loads
  // skip this part, which keeps a selection the person has emptied from filling up again.
  prefillDone_ = true;
  auto prefill = prefillFolders(loaded);
  co_await std::move(prefill);
  if (!guard.shown()) co_return;
  prefillFinished_ = true;
}

QCoro::Task<> ScanScreen::prefillFolders(AppSettings settings) {
  // Chooses a starting selection from the folders of the last scan that still exist. The settings
  // are taken by value, because the coroutine continues after waits and must not depend on the
  // caller's copy.
  if (!roots_.isEmpty()) co_return;
  AliveGuard guard(this);
  auto check = existingFolders(settings.lastScanRoots);
  QStringList candidates = co_await std::move(check);
  if (!guard.shown()) co_return;
  // The pictures folder is a fallback for a person with no history: neither an existing folder
  // from the last scan nor a recent one. With recent folders to pick from, the selection stays
  // empty.
  if (candidates.isEmpty() && settings.recentLibraries.isEmpty()) {
    auto pictures = windowsPicturesFolder();
    const std::optional<QString> folder = co_await std::move(pictures);
    if (!guard.shown()) co_return;
    if (folder) candidates << *folder;
  }
  // A folder the person added meanwhile is never mixed with prefilled ones.
  if (candidates.isEmpty() || !roots_.isEmpty()) co_return;
  roots_ = candidates;
  refreshPicker();
}

QCoro::Task<> ScanScreen::browse() {
  // Picks a folder and adds it to the selection; a cancelled dialog changes nothing.
  AliveGuard guard(this);
  auto pick = FileDialogs::current().pickFolder(this, AppLocalizationsX::l10n().scanScreenFolderPickerDialogTitle());
  const std::optional<QString> path = co_await std::move(pick);
  if (!guard.shown() || !path) co_return;
  auto remember = FolderAccess::instance().remember(*path);
  // Waits until the folder has been remembered, so it is in the selection only after that step.
  co_await std::move(remember);
  // Checked after the last wait, as the same folder may have been added meanwhile. A duplicate
  // ends here, before it is counted as added.
  if (!guard.shown() || roots_.contains(*path)) co_return;
  addRoot(*path);
}

// Does not look for duplicates itself: browse() and toggleRecent() check roots_ before they call
// it. A path added twice would give two entries for one row.
void ScanScreen::addRoot(const QString& path) {
  Usage::count(UsageCounter::scanFolderAdded);
  roots_ << path;
  refreshPicker();
}

void ScanScreen::toggleRecent(const QString& path) {
  if (roots_.contains(path)) {
    removeRoot(path);
    return;
  }
  addRoot(path);
}

void ScanScreen::removeRoot(const QString& path) {
  roots_.removeAll(path);
  // Dropping the mark as well means a folder added again later starts with normal priority.
  lowerPriorityRoots_.remove(path);
  refreshPicker();
}

// Called by a row's chip. The refresh writes the same state back to the chip, with its signals
// blocked.
void ScanScreen::setRedundant(const QString& path, bool on) {
  if (on) {
    lowerPriorityRoots_.insert(path);
  } else {
    lowerPriorityRoots_.remove(path);
  }
  refreshPicker();
}

// The qualified name is needed: inside the class, the plain name would find this method and not
// the free function.
std::vector<ScanRootDto> ScanScreen::scanRootDtos() const { return zandel::scanRootDtos(roots_, lowerPriorityRoots_); }

// ---- The run ----------------------------------------------------------------

QCoro::Task<> ScanScreen::requestScan() {
  // Hands the selection to the session and waits for the run. What happens meanwhile arrives
  // through the session's signals and the follow-up set in the constructor, so there is no result
  // to take here.
  auto run = session_->run(roots_, lowerPriorityRoots_);
  co_await std::move(run);
}

QCoro::Task<> ScanScreen::openSummary(ScanSession::Completed completed) {
  AppNavigator* navigator = AppNavigator::of(this);
  // Checked before the page is made, so no page is left without an owner.
  if (!navigator) co_return;
  auto* page =
      new ScanSummaryScreen(completed.roots, completed.summary, completed.settings, ScanSource::folders,
                            QStringList(lowerPriorityRoots_.cbegin(), lowerPriorityRoots_.cend()), std::nullopt);
  // The request stays pending while the summary is open. Folder scans get no
  // follow-up from it.
  auto closed = navigator->pushPage(page);
  co_await std::move(closed);
}

// Opens the question without blocking, so the scan and its progress view go on behind it. The
// answer arrives in the finished handler.
void ScanScreen::confirmCancelScan() {
  // Answered synchronously, so "Cancel Scan" stops listening before any
  // further event is taken.
  const auto& l = AppLocalizationsX::l10n();
  QDialog* dialog = makeConfirmDialog(this, {.title = l.scanScreenCancelDialogTitle(),
                                             .text = l.scanScreenCancelDialogBody(),
                                             .confirmLabel = l.scanScreenCancelScanButton(),
                                             .cancelLabel = l.scanScreenKeepScanningButton(),
                                             .objectName = QStringLiteral("scan.cancelDialog"),
                                             .confirmObjectName = QStringLiteral("scan.cancelConfirm"),
                                             .cancelObjectName = QStringLiteral("scan.keepScanning")});
  styleDialogSurface(dialog);
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    // The dialog is still sending this signal, so it may only be deleted later.
    dialog->deleteLater();
    // Closing the question in another way counts as keeping the scan. After cancelling, the
    // session's state change brings the picker back.
    if (result == QDialog::Accepted) session_->cancel();
  });
  dialog->open();
}

// ---- Settings, update prompt, crash offer -------------------------------------

QCoro::Task<> ScanScreen::openSettings() {
  // Opens the settings page, waits until it is gone and then loads the settings again, as the page
  // may have changed them.
  AliveGuard guard(this);
  AppNavigator* navigator = AppNavigator::of(this);
  if (!navigator || !navigator->pushNamed(QStringLiteral("/settings"))) co_return;
  QPointer<QWidget> page = navigator->currentWidget();
  // The current page can still be this screen; waiting for its own destruction would keep the
  // coroutine pending for as long as the screen lives.
  if (page && page != this) {
    auto closed = waitUntilDestroyed(page);
    co_await std::move(closed);
  }
  if (!guard.shown()) co_return;
  spawnDetached(loadSettings(), QStringLiteral("scan_load_settings"));
}

void ScanScreen::onUpdateCheckerChanged() {
  // Leaving before the flag is set means an update found while another page covers the screen is
  // not lost: a later change signal can still bring up the prompt.
  if (updatePromptShown_ || !isOnTop()) return;
  const UpdateChecker& checker = *updateChecker_;
  if (checker.status() != UpdateCheckStatus::updateAvailable || !checker.release()) return;
  updatePromptShown_ = true;
  showUpdatePromptNow();
}

void ScanScreen::showUpdatePromptNow() {
  const UpdateChecker& checker = *updateChecker_;
  // The badge's click comes here without the checks in onUpdateCheckerChanged(), so a missing
  // release has to be handled again before it is dereferenced below.
  if (!checker.release()) return;
  const auto& l = AppLocalizationsX::l10n();
  UpdateDialogStrings strings{l.commonUpdateAvailable(),
                              [](const QString& product, const QString& version) {
                                // Looks the texts up when it is called, because product and
                                // version are filled in by the dialog and not here.
                                return AppLocalizationsX::l10n().commonUpdateDialogMessage(product, version);
                              },
                              l.commonLater(), l.commonUpdateNow(), l.commonCouldNotOpenUpdateDownloadLink()};
  // Without a product name from the checker, the app's own name is used.
  spawnDetached(showUpdatePromptDialog(this, checker.productName().value_or(kAppName), *checker.release(), strings),
                QStringLiteral("scan_update_prompt"));
}

QCoro::Task<> ScanScreen::maybeOfferCrashReport() {
  // Needs an earlier session on record and an offer function that is not empty;
  // setCrashReportOffer() can replace that function. When one is missing the flag stays false, so
  // the next time the screen is shown it asks again.
  if (crashOfferShown_ || !SessionBreadcrumb::instance().previous() || !crashOffer_) co_return;
  // Set before the wait, so a second queued call cannot open another offer while the first is
  // still open.
  crashOfferShown_ = true;
  auto offer = crashOffer_(this);
  co_await std::move(offer);
}

}  // namespace zandel
