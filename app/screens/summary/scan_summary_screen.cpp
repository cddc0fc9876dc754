/*
 * Builds the page for a finished scan and runs the actions behind its buttons. The constructor
 * stacks an app bar, a scrolling content area and a bottom bar; buildContent() creates the cards,
 * then applyStyle() sets fonts and, through refreshNumbers(), fills in the figures from summary_
 * and settings_. The buttons start coroutines that go through routes_ to other pages, dialogs or a
 * rescan, and they consult an AliveGuard before touching the page again after a wait. A rescan
 * leaves summary_ as it is and puts a new page in this one's place.
 */
#include "screens/summary/scan_summary_screen.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "screens/summary/download_cloud_files_dialog.h"
#include "screens/summary/savings_card.h"
#include "screens/summary/stat_row.h"
#include "screens/summary/summary_numbers.h"
#include "screens/summary/usage_notice_card.h"
#include "services/core/async.h"
#include "services/platform/platform.h"
#include "services/settings/settings_edits.h"
#include "shell/alive_guard.h"
#include "shell/app_navigator.h"
#include "shell/message_area.h"
#include "usage_counters/src/usage.h"
#include "utils/formatters.h"
#include "utils/friendly_error.h"
#include "widgets/accessible_text.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"
#include "zandel/build_config.h"
#include "zandel_ui_kit/material_icon.h"
#include "zandel_ui_kit/url_link.h"

namespace zandel {

namespace {

constexpr int kIndent = 32;  // under the text of a stat row
const QString kMiddleDot = QStringLiteral(" \u00B7 ");

// A filled surface behind the app bar and bottom bar.
class SurfaceBar : public QWidget {
 public:
  explicit SurfaceBar(bool raised, QWidget* parent) : QWidget(parent), raised_(raised) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const ColorScheme& scheme = colorSchemeOf(this);
    painter.fillRect(rect(), QColor::fromRgba(raised_ ? scheme.surfaceContainer : scheme.surface));
    // The raised bar gets a one-pixel line along its top edge, which parts it from the content
    // scrolling above it.
    if (raised_) painter.fillRect(QRect(0, 0, width(), 1), schemeColor(scheme.outlineVariant, 0.6));
  }

 private:
  bool raised_;
};

QPushButton* compactTextButton(const QString& text, const QString& objectName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  // Long texts in narrow windows: the button shrinks rather than widen the page.
  button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  button->setMinimumWidth(0);
  return button;
}

// Puts `button` on a row of its own under the notice text of `section`.
void addNoticeButton(QWidget* section, QPushButton* button) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(kIndent, 0, 0, 0);
  row->addWidget(button);
  row->addStretch();
  // The cast is unchecked: `section` must come from noticeSection(), which gives it a QVBoxLayout.
  static_cast<QVBoxLayout*>(section->layout())->addLayout(row);
}

// Shows a message bar in the window; nobody waits for it to close.
QCoro::Task<> showMessage(QWidget* context, QString text) {
  MessageArea* area = MessageArea::of(context);
  // A window without a message area shows nothing; the text is dropped without an error.
  if (!area) co_return;
  MessageSetup setup;
  setup.text = std::move(text);
  setup.objectName = QStringLiteral("summary.message");
  QCoro::Task<MessageClosed> shown = area->show(std::move(setup));
  co_await std::move(shown);
}

void tellPerson(QWidget* context, const QString& text) {
  // showMessage() takes its text by value, so the detached coroutine keeps its own copy after the
  // caller's string is gone.
  spawnDetached(showMessage(context, text), QStringLiteral("summary_message"));
}

}  // namespace

// The initialisers depend on the member order in the class: routes_ is declared before
// usageNoticeVisible_, so usageNoticeDue is already filled in when it is called. The notice
// question is asked once here, and the flag answers it for later rebuilds of the content.
ScanSummaryScreen::ScanSummaryScreen(QStringList roots, ScanSummaryDto summary, AppSettings settings, ScanSource source,
                                     QStringList lowerPriorityRoots, std::optional<QString> titleSuffix,
                                     ScanSummaryRoutes routes, QWidget* parent)
    : QWidget(parent),
      roots_(std::move(roots)),
      summary_(std::move(summary)),
      settings_(std::move(settings)),
      source_(source),
      lowerPriorityRoots_(std::move(lowerPriorityRoots)),
      titleSuffix_(std::move(titleSuffix)),
      routes_(routes.completed()),
      usageNoticeVisible_(routes_.usageNoticeDue()) {
  setObjectName(QStringLiteral("summary.screen"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  buildAppBar(page);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("summary.scroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // With no way to scroll sideways, content wider than the viewport would be cut off, which is why
  // the long texts on this page wrap.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The cards' controls take the focus; the page scrolls to them.
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The content's insets follow the width the scroll area gives it.
  scroll_->viewport()->installEventFilter(this);
  page->addWidget(scroll_, 1);
  // Needs scroll_, which receives the finished content. The cards are still without figures here;
  // applyStyle() at the end of the constructor brings them.
  buildContent();
  buildBottomBar(page);
  applyStyle();
}

ScanSummaryScreen::~ScanSummaryScreen() = default;

void ScanSummaryScreen::buildAppBar(QVBoxLayout* page) {
  auto* bar = new SurfaceBar(false, this);
  bar->setObjectName(QStringLiteral("summary.appBar"));
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 8, 0);
  // Back to the scan screen.
  auto* back = new QToolButton(bar);
  back->setObjectName(QStringLiteral("nav.back"));
  back->setAutoRaise(true);
  back->setIconSize(QSize(22, 22));
  back->setFixedSize(40, 40);
  back->setIcon(materialIcon(MaterialIcon::arrowBack, &ColorScheme::onSurface));
  connect(back, &QToolButton::clicked, this, [this] {
    // Pops without a result, so whoever pushed the page can tell this from popWithFollowUp, which
    // passes a follow-up along.
    if (AppNavigator* navigator = AppNavigator::of(this)) navigator->popPage(this);
  });
  row->addWidget(back);
  title_ = new QLabel(AppLocalizationsX::l10n().scanSummaryScreenTitle(), bar);
  title_->setObjectName(QStringLiteral("summary.title"));
  row->addWidget(title_, 1);
  if (QWidget* trash = routes_.trashButton()) {
    // The factory is not told of a parent, so the bar adopts the button and frees it with itself.
    trash->setParent(bar);
    row->addWidget(trash);
  }
  auto* settingsButton = new QToolButton(bar);
  settingsButton->setObjectName(QStringLiteral("nav.settings"));
  settingsButton->setToolTip(AppLocalizationsX::l10n().commonSettings());
  settingsButton->setAccessibleName(AppLocalizationsX::l10n().commonSettings());
  settingsButton->setAutoRaise(true);
  settingsButton->setIconSize(QSize(24, 24));
  settingsButton->setFixedSize(40, 40);
  settingsButton->setIcon(materialIcon(MaterialIcon::settings, &ColorScheme::onSurface));
  row->addWidget(settingsButton);
  connect(settingsButton, &QToolButton::clicked, this,
          [this] { spawnDetached(openSettings(), QStringLiteral("summary_settings")); });
  page->addWidget(bar);
}

// Wraps a notice row in a column to which buttons, lists or links can be added below it. The row
// may be created under content_, as adding it to the column moves it under the section. The caller
// still has to put the section into contentLayout_.
QWidget* ScanSummaryScreen::noticeSection(QWidget* row) {
  auto* section = new QWidget(content_);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(2);
  column->addWidget(row);
  return section;
}

// Runs once from the constructor and again after each language change, so whatever must survive a
// rebuild is read from members: summary_, usageNoticeVisible_ and skippedExpanded_. Sections whose
// count is zero are not created. The caller must run applyStyle() afterwards, since the totals
// label and the savings card are left empty here.
void ScanSummaryScreen::buildContent() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("summary.content"));
  contentLayout_ = new QVBoxLayout(content_);
  contentLayout_->setSpacing(16);

  // answerUsageNotice() clears this flag, so an answered notice does not come back when the
  // content is rebuilt.
  if (usageNoticeVisible_) {
    auto* card = new UsageNoticeCard(content_);
    usageNotice_ = card;
    connect(card, &UsageNoticeCard::okClicked, this,
            [this] { spawnDetached(answerUsageNotice(true), QStringLiteral("summary_usage_notice")); });
    connect(card, &UsageNoticeCard::turnOffClicked, this,
            [this] { spawnDetached(answerUsageNotice(false), QStringLiteral("summary_usage_notice")); });
    contentLayout_->addWidget(card);
  }

  totals_ = new QLabel(content_);
  totals_->setObjectName(QStringLiteral("summary.totals"));
  totals_->setWordWrap(true);
  // Maximum keeps the label from growing beyond its text, which leaves spare height to the stretch
  // at the end of the column.
  totals_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  contentLayout_->addWidget(totals_);

  savingsCard_ = new SavingsCard(content_);
  contentLayout_->addWidget(savingsCard_);

  // The setup of a notice row has no colour, no byte amount and a total of 0, unlike the category
  // rows made in refreshNumbers().
  if (summary_.decodeErrors > 0) {
    auto* section = noticeSection(new StatRow({MaterialIcon::error, std::nullopt, l10n.scanSummaryScreenSkippedLabel(),
                                               l10n.scanSummaryScreenFilesCouldNotBeRead(summary_.decodeErrors),
                                               std::nullopt, 0, QStringLiteral("summary.skipped")},
                                              content_));
    section->setObjectName(QStringLiteral("summary.skippedSection"));
    const auto& details = summary_.decodeErrorDetails;
    // The count can be above zero while the details are absent or empty. Then just the row is
    // shown, and skippedToggle_ and skippedList_ stay null.
    if (details && !details->empty()) {
      skippedToggle_ = compactTextButton(l10n.scanSummaryScreenShowSkippedFilesButton(),
                                         QStringLiteral("summary.toggleSkippedFiles"), section);
      addNoticeButton(section, skippedToggle_);
      skippedList_ = new QWidget(section);
      skippedList_->setObjectName(QStringLiteral("summary.skippedFiles"));
      auto* list = new QVBoxLayout(skippedList_);
      list->setContentsMargins(kIndent, 0, 0, 0);
      list->setSpacing(6);
      for (const DecodeErrorDetailDto& detail : *details) {
        const QString path = QString::fromStdString(detail.path);
        // Shows the last part of the path alone: "/photos/trip/a.jpg" appears as "a.jpg", so two
        // files of the same name in different folders look alike here.
        auto* name = new QLabel(QFileInfo(path).fileName(), skippedList_);
        name->setFont(namesAndPathsFont(textStyleFont(TextStyle::bodyMedium, font())));
        name->setWordWrap(true);
        auto* message = new QLabel(QString::fromStdString(detail.message), skippedList_);
        message->setFont(textStyleFont(TextStyle::bodySmall, font()));
        message->setWordWrap(true);
        list->addWidget(name);
        list->addWidget(message);
      }
      // A list the person had opened before a language change is built open, and its button then
      // starts with the text for hiding.
      skippedList_->setVisible(skippedExpanded_);
      if (skippedExpanded_) skippedToggle_->setText(l10n.scanSummaryScreenHideSkippedFilesButton());
      section->layout()->addWidget(skippedList_);
      connect(skippedToggle_, &QPushButton::clicked, this, [this] {
        skippedExpanded_ = !skippedExpanded_;
        const AppLocalizations& texts = AppLocalizationsX::l10n();
        skippedToggle_->setText(skippedExpanded_ ? texts.scanSummaryScreenHideSkippedFilesButton()
                                                 : texts.scanSummaryScreenShowSkippedFilesButton());
        skippedList_->setVisible(skippedExpanded_);
      });
    }
    contentLayout_->addWidget(section);
  }

  if (summary_.heicCodecMissing > 0) {
    auto* section =
        noticeSection(new StatRow({MaterialIcon::extension, std::nullopt, l10n.scanSummaryScreenHeicCodecLabel(),
                                   l10n.scanSummaryScreenHeicCodecExplanation(summary_.heicCodecMissing), std::nullopt,
                                   0, QStringLiteral("summary.heicCodec")},
                                  content_));
    section->setObjectName(QStringLiteral("summary.heicSection"));
    // The row above explains the problem on every system; the links are added just where the
    // platform reports that add-ons are needed.
    if (Platform::instance().heicNeedsAddOns()) addHeicAddOnLinks(section);
    contentLayout_->addWidget(section);
  }

  if (summary_.previouslyKeptExcluded > 0) {
    auto* section =
        noticeSection(new StatRow({MaterialIcon::checkCircle, std::nullopt, l10n.scanSummaryScreenKeptHiddenLabel(),
                                   l10n.scanSummaryScreenKeptHiddenValue(summary_.previouslyKeptExcluded), std::nullopt,
                                   0, QStringLiteral("summary.keptHidden")},
                                  content_));
    section->setObjectName(QStringLiteral("summary.keptSection"));
    auto* button =
        compactTextButton(l10n.scanSummaryScreenReviewKeptButton(), QStringLiteral("summary.showKeptPhotos"), section);
    addNoticeButton(section, button);
    connect(button, &QPushButton::clicked, this,
            [this] { spawnDetached(showKeptPhotos(), QStringLiteral("summary_show_kept")); });
    contentLayout_->addWidget(section);
  }

  // The count and size come from the scan. The same byte figure is later handed to the download
  // dialog as the space needed.
  if (summary_.dehydratedSkipped > 0) {
    auto* section =
        noticeSection(new StatRow({MaterialIcon::cloudOff, std::nullopt, l10n.scanSummaryScreenCloudSkippedLabel(),
                                   l10n.scanSummaryScreenCloudSkippedValue(
                                       summary_.dehydratedSkipped, formatBytes(summary_.dehydratedSkippedBytes)),
                                   std::nullopt, 0, QStringLiteral("summary.cloudSkipped")},
                                  content_));
    section->setObjectName(QStringLiteral("summary.cloudSection"));
    auto* button = compactTextButton(l10n.scanSummaryScreenDownloadCloudFilesButton(),
                                     QStringLiteral("summary.downloadCloudFiles"), section);
    addNoticeButton(section, button);
    connect(button, &QPushButton::clicked, this,
            [this] { spawnDetached(downloadAndIncludeCloudFiles(), QStringLiteral("summary_download")); });
    contentLayout_->addWidget(section);
  }
  // Takes up the height left over when the content is shorter than the viewport, so the cards stay
  // together at the top.
  contentLayout_->addStretch(1);
  // From here the scroll area owns content_. retranslate() has to take it back before it builds a
  // new one.
  scroll_->setWidget(content_);
  // The figures come with applyStyle(), which every build is followed by.
  updateContentPadding();
}

// Where the system needs add-ons to read HEIC: links to both and a note.
void ScanSummaryScreen::addHeicAddOnLinks(QWidget* section) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  auto* links = new QVBoxLayout;
  links->setContentsMargins(kIndent, 0, 0, 0);
  links->setSpacing(6);
  // Captures nothing and looks the texts up when called, so the message is in the language of that
  // moment.
  const auto couldNotOpen = [](const QString& url) { return AppLocalizationsX::l10n().commonCouldNotOpenLink(url); };
  auto* heif = new UrlLink(QString::fromLatin1(build::kHeifExtensionPage), l10n.scanSummaryScreenHeifExtensionLink(),
                           couldNotOpen, section);
  heif->setObjectName(QStringLiteral("summary.heifExtensionLink"));
  auto* hevc = new UrlLink(QString::fromLatin1(build::kHevcExtensionPage), l10n.scanSummaryScreenHevcExtensionLink(),
                           couldNotOpen, section);
  hevc->setObjectName(QStringLiteral("summary.hevcExtensionLink"));
  auto* note = new QLabel(l10n.scanSummaryScreenHeicExtensionsNote(), section);
  note->setFont(textStyleFont(TextStyle::bodySmall, font()));
  note->setWordWrap(true);
  // Full width, so a long link wraps at the width instead of being cut.
  for (UrlLink* link : {heif, hevc}) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A wrapped label gets taller as it gets narrower; this flag makes the layout ask for the
    // height at the actual width.
    policy.setHeightForWidth(true);
    link->setSizePolicy(policy);
    link->setWordWrap(true);
  }
  links->addWidget(heif);
  links->addWidget(hevc);
  links->addWidget(note);
  static_cast<QVBoxLayout*>(section->layout())->addLayout(links);
}

// The bar is a sibling of the scroll area, not part of its content, so the review button stays in
// view at any scroll position and is not recreated on a language change.
void ScanSummaryScreen::buildBottomBar(QVBoxLayout* page) {
  bottomBar_ = new SurfaceBar(true, this);
  bottomBar_->setObjectName(QStringLiteral("summary.bottomBar"));
  auto* row = new QHBoxLayout(bottomBar_);
  row->setContentsMargins(16, 12, 16, 12);
  auto* review = new QPushButton(AppLocalizationsX::l10n().scanSummaryScreenReviewPhotosButton(), bottomBar_);
  review->setObjectName(QStringLiteral("summary.reviewPhotos"));
  review->setMaximumWidth(400);
  review->setMinimumHeight(44);
  review->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  review->setDefault(true);
  review->setIconSize(QSize(20, 20));
  review->setIcon(materialIcon(MaterialIcon::rateReview, &ColorScheme::onPrimary));
  // The 22px radius is half the button's minimum height of 44, which gives it fully rounded ends
  // at that height.
  setThemedStyleSheet(review, [](const ColorScheme& c) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 22px; "
               "font-weight: 500; padding: 0 24px; }"
               "QPushButton:hover { background: %3; }")
        .arg(cssColor(c.primary), cssColor(c.onPrimary), cssColor(stateLayer(c.primary, c.onPrimary, 0.08)));
  });
  row->addWidget(review);
  connect(review, &QPushButton::clicked, this,
          [this] { spawnDetached(reviewPhotos(), QStringLiteral("summary_review")); });
  page->addWidget(bottomBar_);
}

// Recomputes each figure from summary_ and settings_.splitBurstsTab, so it must run after either
// the settings or the theme colours change. It writes into totals_ and savingsCard_, which
// buildContent() has to have created.
void ScanSummaryScreen::refreshNumbers() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const ColorScheme& scheme = colorSchemeOf(this);
  const SummaryNumbers n = summaryNumbers(summary_, settings_.splitBurstsTab);
  totals_->setText(scannedTotalsText(summary_, n.scannedBytes));

  const QColor primary = QColor::fromRgba(scheme.primary);
  const QColor secondary = QColor::fromRgba(scheme.secondary);
  // The bursts entry is in this list whether or not bursts are split off, with the value
  // summaryNumbers() gave for the current setting. The row for bursts further down depends on the
  // setting.
  std::vector<SavingsCategory> categories{
      {l10n.swipeReviewTabNameExactDuplicates(), n.exactSavings, primary},
      {l10n.commonSimilarPhotos(), n.similarSavings, secondary},
      {l10n.swipeReviewTabNameBursts(), n.burstSavings, QColor::fromRgba(scheme.burst)},
      {l10n.commonScreenshots(), n.screenshotBytes, QColor::fromRgba(scheme.screenshot)},
      {l10n.commonLowQuality(), n.unusableBytes, QColor::fromRgba(scheme.lowQuality)},
  };
  // Joins two counts into one text: pair(3, 8) gives the text for 3 groups, the middle dot, and
  // the text for 8 photos.
  const auto pair = [&](qint64 groups, qint64 photos) {
    return l10n.scanSummaryScreenGroupsCount(groups) + kMiddleDot + l10n.scanSummaryScreenPhotosCount(photos);
  };
  std::vector<StatRowSetup> rows;
  // Each category row passes its own bytes followed by the scanned bytes, so the two can be set
  // against each other. Its colour matches the category's entry in the list above.
  rows.push_back({MaterialIcon::copyAll, primary, l10n.swipeReviewTabNameExactDuplicates(),
                  pair(n.exactGroups, n.exactPhotos), n.exactSavings, n.scannedBytes,
                  QStringLiteral("summary.row.exact")});
  rows.push_back({MaterialIcon::copyAll, secondary, l10n.commonSimilarPhotos(), pair(n.similarGroups, n.similarPhotos),
                  n.similarSavings, n.scannedBytes, QStringLiteral("summary.row.similar")});
  if (settings_.splitBurstsTab) {
    rows.push_back({MaterialIcon::burstMode, QColor::fromRgba(scheme.burst), l10n.swipeReviewTabNameBursts(),
                    pair(n.burstGroups, n.burstPhotos), n.burstSavings, n.scannedBytes,
                    QStringLiteral("summary.row.bursts")});
  }
  rows.push_back({MaterialIcon::screenshotMonitor, QColor::fromRgba(scheme.screenshot), l10n.commonScreenshots(),
                  l10n.scanSummaryScreenPhotosCount(n.screenshotCount), n.screenshotBytes, n.scannedBytes,
                  QStringLiteral("summary.row.screenshots")});
  rows.push_back({MaterialIcon::blurOn, QColor::fromRgba(scheme.lowQuality),
                  l10n.scanSummaryScreenLowQualityStatLabel(), l10n.scanSummaryScreenPhotosCount(n.unusableCount),
                  n.unusableBytes, n.scannedBytes, QStringLiteral("summary.row.lowQuality")});
  // Photos outside the categories have no suggested action, so this row carries no colour and no
  // bytes, with a total of 0.
  rows.push_back(
      {MaterialIcon::photo, std::nullopt, l10n.swipeReviewTabNameEverythingElse(),
       l10n.scanSummaryScreenPhotosCount(n.ungroupedCount) + kMiddleDot + l10n.scanSummaryScreenNoActionSuggested(),
       std::nullopt, 0, QStringLiteral("summary.row.everythingElse")});
  savingsCard_->setData(n.scannedBytes, std::move(categories), std::move(rows));
}

void ScanSummaryScreen::updateContentPadding() {
  // The viewport can report a resize before buildContent() has made the layout; there is nothing
  // to inset yet then.
  if (!contentLayout_) return;
  // Measured on the viewport and not on the page, because a vertical scroll bar can take part of
  // the page's width.
  const int side = summaryContentSideInset(scroll_->viewport()->width());
  contentLayout_->setContentsMargins(side, 20, side, 20);
}

bool ScanSummaryScreen::eventFilter(QObject* watched, QEvent* event) {
  // The viewport's width can change while the page keeps its size, for example when the vertical
  // scroll bar appears, so resizeEvent() alone would miss it. The event is not consumed and still
  // reaches the viewport.
  if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) updateContentPadding();
  return QWidget::eventFilter(watched, event);
}

void ScanSummaryScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateContentPadding();
}

void ScanSummaryScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The figures' colours are passed to the savings card as plain values, so a new palette shows
  // there after they are set again.
  if (event->type() == QEvent::PaletteChange) applyStyle();
  if (event->type() == QEvent::LanguageChange) retranslate();
}

// Changes the texts of the two bars in place and rebuilds the scrolling content. The state to keep
// is read from the old widgets before they are let go, then put back after the new ones exist. The
// back button's text comes from applyStyle().
void ScanSummaryScreen::retranslate() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  title_->setText(l10n.scanSummaryScreenTitle());
  if (auto* settingsButton = findChild<QToolButton*>(QStringLiteral("nav.settings"))) {
    settingsButton->setToolTip(l10n.commonSettings());
    settingsButton->setAccessibleName(l10n.commonSettings());
  }
  if (auto* review = findChild<QPushButton*>(QStringLiteral("summary.reviewPhotos")))
    review->setText(l10n.scanSummaryScreenReviewPhotosButton());
  // The content is rebuilt in the new language; what was open stays open.
  const bool breakdownOpen = savingsCard_ && savingsCard_->expanded();
  const int scrolled = scroll_->verticalScrollBar()->value();
  // These three point into the old content. buildContent() sets them just when their notice or
  // list is created, so a value left here could outlive its widget.
  usageNotice_ = nullptr;
  skippedToggle_ = nullptr;
  skippedList_ = nullptr;
  // takeWidget() ends the scroll area's ownership, so setting the new content does not delete the
  // old at once; deleteLater() frees it when control is back in the event loop.
  scroll_->takeWidget()->deleteLater();
  buildContent();
  savingsCard_->setExpanded(breakdownOpen);
  applyStyle();
  // Comes last because a scroll bar limits a new value to the range it has at that moment, and
  // that range belongs to the new content.
  scroll_->verticalScrollBar()->setValue(scrolled);
}

// Sets what depends on the theme, font or language and is not settled when the widgets are built.
// It runs at the end of construction, on a palette change and after a language rebuild.
void ScanSummaryScreen::applyStyle() {
  if (title_) title_->setFont(textStyleFont(TextStyle::titleLarge, font()));
  if (totals_) totals_->setFont(textStyleFont(TextStyle::titleMedium, font()));
  if (auto* back = findChild<QToolButton*>(QStringLiteral("nav.back"))) {
    // Set here and not in buildAppBar(), so one place covers both the first build and a language
    // change.
    setToolTipAndName(back, AppLocalizationsX::l10n().commonBack());
  }
  // Bytes and colours of the categories follow the theme.
  if (savingsCard_) refreshNumbers();
}

QCoro::Task<> ScanSummaryScreen::reviewPhotos() {
  AliveGuard guard(this);
  // The review page gets the settings as they are now, including changes that reloadSettings()
  // picked up earlier.
  QWidget* page =
      routes_.reviewPage(ReviewPageArgs{roots_, summary_, settings_, lowerPriorityRoots_, source_, titleSuffix_});
  // The function is copied into the coroutine's frame. If the page goes away while the push is
  // pending, routes_ goes with it, but the function and what it captured live on until the wait
  // ends.
  auto push = routes_.pushPage;
  QCoro::Task<> shown = push(this, page);
  co_await std::move(shown);
  if (!guard.shown()) co_return;
  // Settings may have been changed while the other page was open, and they affect both the figures
  // here and the options of a later rescan.
  co_await reloadSettings();
}

// Follows the same steps as reviewPhotos(). If the person changes splitBurstsTab meanwhile, the
// reload on return adds or removes the bursts row.
QCoro::Task<> ScanSummaryScreen::openSettings() {
  AliveGuard guard(this);
  auto push = routes_.pushPage;
  QCoro::Task<> shown = push(this, routes_.settingsPage());
  co_await std::move(shown);
  if (!guard.shown()) co_return;
  co_await reloadSettings();
}

QCoro::Task<> ScanSummaryScreen::reloadSettings() {
  AliveGuard guard(this);
  // Loads into a local first: assigning straight to settings_ would write to the page before the
  // guard has been asked.
  const AppSettings loaded = co_await AppSettings::load();
  if (!guard.shown()) co_return;
  settings_ = loaded;
  refreshNumbers();
}

QCoro::Task<> ScanSummaryScreen::answerUsageNotice(bool ok) {
  // Cleared before the first wait, so a language change while the answer is being stored does not
  // build the card again.
  usageNoticeVisible_ = false;
  if (usageNotice_) {
    usageNotice_->hide();
    // The card's own signal leads here, so deleting it directly would destroy the sender while it
    // is still emitting. hide() takes it off the page at once.
    usageNotice_->deleteLater();
    usageNotice_ = nullptr;
  }
  // Accepting records that the notice was seen; declining turns the counting off. No member is
  // used after either wait, so this coroutine needs no guard.
  if (ok)
    co_await Usage::noticeSeen();
  else
    co_await Usage::setEnabled(false);
}

QCoro::Task<> ScanSummaryScreen::showKeptPhotos() {
  AliveGuard guard(this);
  // Only this one field goes onto the record as stored now: the record the
  // scan began with is older than folders and roots saved since.
  AppSettings::Changes off;
  off.showPreviouslyKeptPhotos = false;
  AppSettings::Changes on;
  on.showPreviouslyKeptPhotos = true;
  // The two copies differ in this one field whatever settings_ holds. With settings_ itself as the
  // first argument, a value that was already true would leave no difference to save.
  QCoro::Task<> saved = saveSettingsEdit(settings_.copyWith(off), settings_.copyWith(on));
  co_await std::move(saved);
  const AppSettings updated = co_await AppSettings::load();
  // One check covers both waits, as loading the settings touches no member of the page.
  if (!guard.shown()) co_return;
  settings_ = updated;
  // Sources other than folders are not rescanned from here. The page closes and leaves the rescan
  // to whoever receives the follow-up; by then the changed setting is already stored.
  if (source_ != ScanSource::folders) {
    routes_.popWithFollowUp(this, ScanSummaryFollowUp::rescanIncludingKept);
    co_return;
  }
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  // The options come from the settings just loaded, so the rescan also follows edits saved since
  // this page was opened.
  co_await rescanInPlace(settings_.toScanOptions(), l10n.scanSummaryScreenRescanCancelled(),
                         l10n.scanSummaryScreenRescanningWithKept());
}

QCoro::Task<> ScanSummaryScreen::downloadAndIncludeCloudFiles() {
  AliveGuard guard(this);
  const qint64 needed = summary_.dehydratedSkippedBytes;
  auto freeSpace = routes_.freeSpace;
  QCoro::Task<std::optional<qint64>> probe = freeSpace(roots_);
  // The result may be empty when the free space is unknown. It goes to the dialog as it is and
  // does not stop the download.
  const std::optional<qint64> free = co_await std::move(probe);
  if (!guard.shown()) co_return;
  auto showDialog = routes_.showDialog;
  QCoro::Task<int> asked = showDialog(new DownloadCloudFilesDialog(needed, free, this));
  const int answer = co_await std::move(asked);
  // Closing or cancelling the dialog ends here, before anything has been changed or started.
  if (!guard.shown() || answer != QDialog::Accepted) co_return;
  if (source_ != ScanSource::folders) {
    routes_.popWithFollowUp(this, ScanSummaryFollowUp::downloadCloudOriginals);
    co_return;
  }
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  // The `true` goes into this one set of options and is not stored in settings_, so a later rescan
  // for kept photos does not carry it over.
  co_await rescanInPlace(settings_.toScanOptions(true), l10n.scanSummaryScreenDownloadCloudFilesCancelled(),
                         l10n.scanSummaryScreenDownloadingCloudFiles());
}

// Shared end of both rescans for folder sources. The texts and options are taken by value, so they
// live in the coroutine's frame through the long wait. Except for a new summary, each ending
// leaves this page in place and shows a message.
QCoro::Task<> ScanSummaryScreen::rescanInPlace(ScanOptionsDto options, QString cancelledText, QString statusText) {
  AliveGuard guard(this);
  std::vector<ScanRootDto> roots;
  // Marks each root by an exact match of its path: with roots_ {"/a", "/b"} and
  // lowerPriorityRoots_ {"/b"}, "/a" gets false and "/b" gets true. The order of roots_ is kept.
  for (const QString& path : roots_)
    roots.push_back(ScanRootDto{path.toStdString(), lowerPriorityRoots_.contains(path)});
  auto run = routes_.runRescan;
  QCoro::Task<RescanOutcome> rescan = run(this, statusText, std::move(roots), std::move(options));
  const RescanOutcome outcome = co_await std::move(rescan);
  if (!guard.shown()) co_return;
  // The order of the checks decides mixed outcomes: a cancel wins over an error, and an error over
  // a summary, so a cancelled scan does not replace the page even if it brought a summary.
  if (outcome.cancelled) {
    tellPerson(this, cancelledText);
  } else if (outcome.error) {
    tellPerson(this, friendlyError(outcome.error, QStringLiteral("scan_summary_cloud_download")));
  } else if (outcome.summary) {
    // The new page takes over the routes, so replaced entries stay in force, and the current
    // settings. It starts with the skipped files folded and asks anew whether the usage notice is
    // due.
    auto* next =
        new ScanSummaryScreen(roots_, *outcome.summary, settings_, source_, lowerPriorityRoots_, titleSuffix_, routes_);
    // Kept as the last use of the page on this path, since `this` leaves the navigator here.
    routes_.replacePage(this, next);
  } else {
    // The stream ended with no summary, error or cancel, so there is nothing more exact to report.
    tellPerson(this, AppLocalizationsX::l10n().commonErrorGeneric());
  }
}

}  // namespace zandel
