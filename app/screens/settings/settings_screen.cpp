#include "screens/settings/settings_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "screens/settings/section_header_button.h"
#include "services/app_info/package_info.h"
#include "services/app_info/rate_store.h"
#include "services/core/async.h"
#include "services/diagnostics/diagnostics_bundle.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/settings/coach_marks.h"
#include "services/settings/locale_controller.h"
#include "services/settings/settings_edits.h"
#include "services/settings/theme_controller.h"
#include "services/storage/folder_access.h"
#include "services/usage/usage_setup.h"
#include "shell/alive_guard.h"
#include "shell/app_navigator.h"
#include "src/engine/engine_calls.h"
#include "usage_counters/src/usage.h"
#include "usage_counters/src/usage_recorder.h"
#include "utils/formatters.h"
#include "utils/friendly_error.h"
#include "widgets/accessible_text.h"
#include "widgets/button_styles.h"
#include "widgets/chip.h"
#include "widgets/coach_marks/coach_mark_manager.h"
#include "widgets/diagnostics_prompt.h"
#include "widgets/file_dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/modal_dialog.h"
#include "widgets/page_header.h"
#include "widgets/painted_switch.h"
#include "widgets/screen_message.h"
#include "widgets/sensitivity_tile.h"
#include "widgets/share_and_rate.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"
#include "zandel/build_config.h"
#include "zandel_ui_kit/focus_ring.h"
#include "zandel_ui_kit/icon_view.h"
#include "zandel_ui_kit/material_icon.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {
namespace {

constexpr int kColumnWidth = 720;
constexpr int kNarrowLimit = 752;
constexpr int kMinKeepCount = 1;
constexpr int kMaxKeepCount = 10;

const AppLocalizations& loc() { return AppLocalizationsX::l10n(); }

SettingsScreen::KeptPhotoCalls& keptPhotoCalls() {
  static SettingsScreen::KeptPhotoCalls calls;
  return calls;
}

QLabel* label(const QString& text, QWidget* parent, qreal scale = 1.0, QFont::Weight weight = QFont::Normal,
              bool muted = false) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  QFont font = l->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  l->setFont(font);
  if (muted) l->setForegroundRole(QPalette::PlaceholderText);  // on-surface-variant
  return l;
}

// A flat card: an optional header row (icon and title), then the children.
QFrame* sectionCard(const QString& id, MaterialIcon icon, const QString& title, QWidget* parent,
                    QVBoxLayout** content) {
  auto* card = new QFrame(parent);
  card->setObjectName(id);
  card->setAccessibleName(title);
  card->setProperty("settingsCard", true);
  setThemedStyleSheet(card, [](const ColorScheme& c) {
    return QStringLiteral(
               "QFrame[settingsCard=\"true\"] { background: %1; border: 1px solid %2;"
               " border-radius: 12px; }")
        .arg(cssColor(c.surfaceContainer), cssColor(c.outlineVariant));
  });
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(10);
  if (!title.isEmpty()) {
    auto* header = new QHBoxLayout;
    header->addWidget(new IconView(icon, &ColorScheme::primary, 20, card));
    header->addWidget(label(title, card, 1.15, QFont::DemiBold), 1);
    layout->addLayout(header);
  }
  *content = layout;
  return card;
}

QWidget* switchRow(const QString& id, const QString& title, const QString& subtitle, bool value,
                   std::function<void(bool)> onToggled, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(label(title, row));
  if (!subtitle.isEmpty()) texts->addWidget(label(subtitle, row, 0.9, QFont::Normal, true));
  layout->addLayout(texts, 1);
  auto* toggle = new PaintedSwitch(row);
  toggle->setObjectName(id);
  toggle->setAccessibleName(title);
  toggle->setOn(value);
  QObject::connect(toggle, &PaintedSwitch::toggled, row,
                   [onToggled = std::move(onToggled)](bool on) { onToggled(on); });
  layout->addWidget(toggle, 0, Qt::AlignVCenter);
  return row;
}

QWidget* actionRow(const QString& id, const QString& title, const QString& subtitle, const QString& buttonLabel,
                   std::function<void()> onPressed, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(label(title, row));
  texts->addWidget(label(subtitle, row, 0.9, QFont::Normal, true));
  layout->addLayout(texts, 1);
  auto* button = new QPushButton(buttonLabel, row);
  button->setObjectName(id);
  styleTonalButton(button);
  QObject::connect(button, &QPushButton::clicked, row, [onPressed = std::move(onPressed)] { onPressed(); });
  layout->addWidget(button, 0, Qt::AlignVCenter);
  return row;
}

// A segmented control: a row of mutually exclusive, checkable buttons in one
// outline, the chosen one filled.
template <typename T>
QWidget* segments(const QString& idPrefix, const QList<QPair<T, QString>>& items, const QStringList& names, T value,
                  std::function<void(T)> onChosen, QWidget* parent, const QList<MaterialIcon>& icons = {}) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QPushButton(items[i].second, row);
    button->setObjectName(idPrefix + QLatin1Char('.') + names[i]);
    button->setCheckable(true);
    button->setChecked(items[i].first == value);
    button->setCursor(Qt::PointingHandCursor);
    FocusRing::setCornerRadius(button, 4);
    if (i < icons.size()) {
      button->setIcon(materialIcon(icons[i], &ColorScheme::onSurface));
      button->setIconSize(QSize(18, 18));
    }
    const bool first = i == 0;
    const bool last = i == items.size() - 1;
    setThemedStyleSheet(button, [first, last](const ColorScheme& c) {
      const QString left = first ? QStringLiteral("20px") : QStringLiteral("0px");
      const QString right = last ? QStringLiteral("20px") : QStringLiteral("0px");
      return QStringLiteral(
                 "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-left-width: %3;"
                 " border-top-left-radius: %4; border-bottom-left-radius: %4; border-top-right-radius: %5;"
                 " border-bottom-right-radius: %5; padding: 8px 12px; font-weight: 500; }"
                 "QPushButton:hover { background: %6; }"
                 "QPushButton:checked { background: %7; color: %8; }")
          .arg(cssColor(c.onSurface), cssColor(c.outline), first ? QStringLiteral("1px") : QStringLiteral("0px"), left,
               right, cssColor(c.onSurface, 0.08), cssColor(c.secondaryContainer), cssColor(c.onSecondaryContainer));
    });
    const T item = items[i].first;
    QObject::connect(button, &QPushButton::clicked, row, [onChosen, item] { onChosen(item); });
    layout->addWidget(button, 1);
  }
  return row;
}

}  // namespace

int settingsSideMargin(int availableWidth) {
  return availableWidth > kNarrowLimit ? (availableWidth - kColumnWidth) / 2 : 16;
}

void SettingsScreen::setKeptPhotoCallsForTesting(KeptPhotoCalls calls) { keptPhotoCalls() = std::move(calls); }

SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent), usageEnabled_(Usage::enabled()) {
  setObjectName(QStringLiteral("settings.screen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  header_ = new PageHeader(loc().commonSettings(), this);
  outer->addWidget(header_);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("settings.scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll_, 1);
  scroll_->viewport()->installEventFilter(this);

  Usage::count(UsageCounter::settingsOpened);
  rebuild();
  spawnDetached(load(), QStringLiteral("settings_load"));
  refreshDiagnosticsSize();
}

SettingsScreen::~SettingsScreen() = default;

QCoro::Task<> SettingsScreen::load() {
  AliveGuard guard(this);
  const AppSettings stored = co_await AppSettings::load();
  if (!guard.shown()) co_return;
  settings_ = stored;
  baseline_ = stored;
  loaded_ = true;
  rebuild();
}

void SettingsScreen::refreshDiagnosticsSize() {
  diagnosticsBytes_ = DiagnosticsLog::instance().currentSizeBytes();
  if (auto* size = findChild<QLabel*>(QStringLiteral("settings.diagnostics.size"))) {
    size->setText(loc().settingsDiagnosticsSizeLabel(formatBytes(diagnosticsBytes_)));
  }
}

int SettingsScreen::sideMargin() const { return settingsSideMargin(scroll_->viewport()->width()); }

QCoro::Task<> SettingsScreen::update(AppSettings next) {
  const AppSettings before = baseline_;
  if (UsageRecorder* recorder = Usage::recorder()) {
    for (UsageSetting setting : changedSettings(before, next)) recorder->count(settingCounter(setting));
  }
  baseline_ = next;
  settings_ = next;
  rebuild();
  appThemeMode().setValue(themeModeFor(next.appearanceMode));
  appLocale().setValue(next.language ? std::optional<LocaleTag>(localeFromBcp47(*next.language)) : std::nullopt);
  co_await saveSettingsEdit(before, next);
}

void SettingsScreen::edit(const AppSettings::Changes& changes) {
  spawnDetached(update(settings_.copyWith(changes)), QStringLiteral("settings_update"));
}

template <typename T>
std::function<void(T)> SettingsScreen::editOf(std::optional<T> AppSettings::Changes::*field) {
  return [this, field](T value) {
    AppSettings::Changes changes;
    changes.*field = std::move(value);
    edit(changes);
  };
}

void SettingsScreen::removeRecent(const QString& path) {
  QStringList kept = settings_.recentLibraries;
  kept.removeAll(path);
  spawnDetached(FolderAccess::instance().remember(path), QStringLiteral("settings_recent"));
  AppSettings::Changes changes;
  changes.recentLibraries = kept;
  edit(changes);
}

void SettingsScreen::rebuild() {
  const int scrollValue = scroll_->verticalScrollBar()->value();
  // The cards are made anew: the control that had the focus gets it back.
  // Named by the chain of its named ancestors: the two sensitivity tiles hold
  // controls of the same name.
  QStringList focused;
  if (QWidget* widget = QApplication::focusWidget();
      widget && body_ && body_->isAncestorOf(widget) && !widget->objectName().isEmpty()) {
    for (QWidget* w = widget; w && w != body_; w = w->parentWidget()) {
      if (!w->objectName().isEmpty()) focused.prepend(w->objectName());
    }
  }
  if (QWidget* old = scroll_->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  if (!loaded_) {
    auto* waiting = new QWidget;
    auto* layout = new QVBoxLayout(waiting);
    auto* progress = new QProgressBar(waiting);
    progress->setObjectName(QStringLiteral("settings.loading"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    scroll_->setWidget(waiting);
    body_ = nullptr;
  } else {
    body_ = buildCards();
    scroll_->setWidget(body_);
    applyMargins();
  }
  scroll_->verticalScrollBar()->setValue(scrollValue);
  if (!focused.isEmpty() && body_) {
    QWidget* widget = body_;
    for (const QString& name : focused) {
      if (!(widget = widget->findChild<QWidget*>(name))) break;
    }
    if (widget) widget->setFocus();
  }
  emit rebuilt();
}

void SettingsScreen::applyMargins() {
  if (!body_) return;
  const int margin = sideMargin();
  body_->layout()->setContentsMargins(margin, 16, margin, 24);
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyMargins();
}

// The viewport narrows when the scroll bar appears, without resizing the screen.
bool SettingsScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) applyMargins();
  return QWidget::eventFilter(watched, event);
}

void SettingsScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  header_->setTitle(loc().commonSettings());
  if (loaded_) rebuild();
}

QWidget* SettingsScreen::buildCards() {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("settings.body"));
  auto* column = new QVBoxLayout(body);
  column->setSpacing(16);
  using Fill = void (SettingsScreen::*)(QVBoxLayout * content, QWidget * body);
  const auto addCard = [&](const QString& id, MaterialIcon icon, const QString& title, Fill fill) {
    QVBoxLayout* content = nullptr;
    column->addWidget(sectionCard(id, icon, title, body, &content));
    (this->*fill)(content, body);
  };
  const auto addCollapsibleCard = [&](const QString& id, MaterialIcon icon, const QString& title, Fill fill) {
    if (QVBoxLayout* content = collapsibleCard(id, icon, title, body, column)) (this->*fill)(content, body);
  };
  addCard(QStringLiteral("settings.section.sensitivity"), MaterialIcon::tune, loc().settingsSectionSensitivity(),
          &SettingsScreen::sensitivityCard);
  addCard(QStringLiteral("settings.section.reviewSuggestions"), MaterialIcon::viewCarousel,
          loc().settingsSectionReviewSuggestions(), &SettingsScreen::reviewSuggestionsCard);
  addCard(QStringLiteral("settings.section.keeper"), MaterialIcon::starFilled,
          loc().settingsSectionKeeperPhotoSettings(), &SettingsScreen::keeperCard);
  addCard(QStringLiteral("settings.section.scope"), MaterialIcon::folderOpen, loc().settingsSectionScope(),
          &SettingsScreen::scopeCard);
  addCard(QStringLiteral("settings.section.appearance"), MaterialIcon::palette, loc().settingsSectionAppearance(),
          &SettingsScreen::appearanceCard);
  addCard(QStringLiteral("settings.section.dataPrivacy"), MaterialIcon::privacyTip, loc().settingsSectionDataPrivacy(),
          &SettingsScreen::dataPrivacyCard);
  addCard(QStringLiteral("settings.section.recent"), MaterialIcon::history, loc().settingsSectionRecentLibraries(),
          &SettingsScreen::recentCard);
  addCollapsibleCard(QStringLiteral("settings.section.diagnostics"), MaterialIcon::troubleshoot,
                     loc().settingsSectionDiagnostics(), &SettingsScreen::diagnosticsCard);
  addCollapsibleCard(QStringLiteral("settings.section.reset"), MaterialIcon::restartAlt, loc().settingsSectionReset(),
                     &SettingsScreen::resetCard);
  addCard(QStringLiteral("settings.section.shareAndRate"), MaterialIcon::favorite, loc().settingsSectionShareAndRate(),
          &SettingsScreen::shareAndRateCard);
  addCard(QStringLiteral("settings.section.about"), MaterialIcon::info, QString(), &SettingsScreen::aboutCard);
  column->addStretch(1);
  return body;
}

SensitivityTile* SettingsScreen::sensitivityTile(const QString& title, const QString& description, const QString& low,
                                                 const QString& high, const QString& prefix, double value, bool blur,
                                                 QWidget* body) {
  SensitivityTile::Setup setup{.title = title,
                               .description = description,
                               .lowLabel = low,
                               .balancedLabel = loc().commonBalanced(),
                               .highLabel = high,
                               .value = value,
                               .semanticsPrefix = prefix};
  auto* tile = new SensitivityTile(setup, body);
  tile->setObjectName(prefix);
  tile->setContentsMargins(0, 4, 0, 4);
  connect(tile, &SensitivityTile::changed, this, [this, blur](double v) {
    // A drag is shown, neither counted nor saved.
    if (blur) {
      settings_.blurSensitivity = v;
    } else {
      settings_.duplicateSensitivity = v;
    }
  });
  connect(tile, &SensitivityTile::committed, this,
          editOf(blur ? &AppSettings::Changes::blurSensitivity : &AppSettings::Changes::duplicateSensitivity));
  return tile;
}

void SettingsScreen::sensitivityCard(QVBoxLayout* content, QWidget* body) {
  const AppSettings& s = settings_;
  content->addWidget(sensitivityTile(loc().settingsSimilarSensitivityTitle(),
                                     loc().settingsSimilarSensitivityDescription(), loc().settingsConservativeLabel(),
                                     loc().settingsAggressiveLabel(), QStringLiteral("settings.preset.similar"),
                                     s.duplicateSensitivity, false, body));
  content->addWidget(sensitivityTile(loc().settingsBlurSensitivityTitle(), loc().settingsBlurSensitivityDescription(),
                                     loc().settingsLenientLabel(), loc().settingsStrictLabel(),
                                     QStringLiteral("settings.preset.blur"), s.blurSensitivity, true, body));
}

void SettingsScreen::reviewSuggestionsCard(QVBoxLayout* content, QWidget* body) {
  const AppSettings& s = settings_;
  content->addWidget(switchRow(QStringLiteral("settings.splitBurstsTab"), loc().settingsBurstsTabTitle(),
                               loc().settingsBurstsTabSubtitle(), s.splitBurstsTab,
                               editOf(&AppSettings::Changes::splitBurstsTab), body));
  content->addWidget(switchRow(QStringLiteral("settings.hideEverythingElseTab"),
                               loc().settingsHideEverythingElseTabTitle(),
                               loc().settingsHideEverythingElseTabSubtitle(), s.hideEverythingElseTab,
                               editOf(&AppSettings::Changes::hideEverythingElseTab), body));
  content->addWidget(switchRow(QStringLiteral("settings.showPreviouslyKept"), loc().settingsShowPreviouslyKeptTitle(),
                               loc().settingsShowPreviouslyKeptSubtitle(), s.showPreviouslyKeptPhotos,
                               editOf(&AppSettings::Changes::showPreviouslyKeptPhotos), body));
}

void SettingsScreen::keeperCard(QVBoxLayout* content, QWidget* body) {
  const AppSettings& s = settings_;
  content->addWidget(label(loc().settingsRawJpgPairsLabel(), body, 1.0, QFont::DemiBold));
  content->addWidget(label(loc().settingsRawJpgPairsExplanation(), body, 0.9, QFont::Normal, true));
  content->addWidget(segments<RawJpgPreference>(QStringLiteral("settings.rawJpg"),
                                                {{RawJpgPreference::preferRaw, loc().settingsPreferRaw()},
                                                 {RawJpgPreference::preferJpg, loc().settingsPreferJpg()},
                                                 {RawJpgPreference::noPreference, loc().settingsNoPreference()},
                                                 {RawJpgPreference::keepBoth, loc().settingsKeepBoth()}},
                                                {QStringLiteral("preferRaw"), QStringLiteral("preferJpg"),
                                                 QStringLiteral("noPreference"), QStringLiteral("keepBoth")},
                                                s.rawJpgPreference, editOf(&AppSettings::Changes::rawJpgPreference),
                                                body));
  const QString keepGroup = QStringLiteral("settings.keepCount");
  const bool keepOpen = openSections_.contains(keepGroup);
  auto* keepToggle = new QToolButton(body);
  keepToggle->setObjectName(QStringLiteral("settings.keepCount.toggle"));
  keepToggle->setText(loc().settingsKeepCountTitle());
  keepToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  keepToggle->setIcon(
      materialIcon(keepOpen ? MaterialIcon::expandMore : MaterialIcon::chevronRight, &ColorScheme::onSurfaceVariant));
  keepToggle->setAutoRaise(true);
  keepToggle->setCursor(Qt::PointingHandCursor);
  keepToggle->setAccessibleDescription(keepOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
  connect(keepToggle, &QToolButton::clicked, this, [this, keepGroup] {
    if (!openSections_.remove(keepGroup)) openSections_.insert(keepGroup);
    rebuild();
  });
  content->addWidget(keepToggle);
  if (keepOpen) {
    content->addWidget(label(loc().settingsKeepCountExplanation(), body, 0.9, QFont::Normal, true));
    content->addWidget(keepCountStepper(QStringLiteral("small"), loc().settingsKeepCountSmallLabel(), s.keepCountSmall,
                                        &AppSettings::Changes::keepCountSmall, body));
    content->addWidget(keepCountStepper(QStringLiteral("medium"), loc().settingsKeepCountMediumLabel(),
                                        s.keepCountMedium, &AppSettings::Changes::keepCountMedium, body));
    content->addWidget(keepCountStepper(QStringLiteral("large"), loc().settingsKeepCountLargeLabel(), s.keepCountLarge,
                                        &AppSettings::Changes::keepCountLarge, body));
  }
}

QWidget* SettingsScreen::keepCountStepper(const QString& name, const QString& text, qint64 value,
                                          std::optional<qint64> AppSettings::Changes::*field, QWidget* body) {
  const std::function<void(qint64)> set = editOf(field);
  auto* row = new QWidget(body);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label(text, row), 1);
  auto* minus = new QToolButton(row);
  minus->setObjectName(QStringLiteral("settings.keepCount.") + name + QStringLiteral(".decrease"));
  minus->setIcon(materialIcon(MaterialIcon::remove, &ColorScheme::onSurfaceVariant));
  minus->setAutoRaise(true);
  setToolTipAndName(minus, loc().commonDecrease());
  minus->setEnabled(value > kMinKeepCount);
  auto* shown = new QLabel(QString::number(value), row);
  shown->setObjectName(QStringLiteral("settings.keepCount.") + name + QStringLiteral(".value"));
  shown->setMinimumWidth(24);
  shown->setAlignment(Qt::AlignCenter);
  auto* plus = new QToolButton(row);
  plus->setObjectName(QStringLiteral("settings.keepCount.") + name + QStringLiteral(".increase"));
  plus->setIcon(materialIcon(MaterialIcon::add, &ColorScheme::onSurfaceVariant));
  plus->setAutoRaise(true);
  setToolTipAndName(plus, loc().commonIncrease());
  plus->setEnabled(value < kMaxKeepCount);
  connect(minus, &QToolButton::clicked, this, [set, value] { set(value - 1); });
  connect(plus, &QToolButton::clicked, this, [set, value] { set(value + 1); });
  layout->addWidget(minus);
  layout->addWidget(shown);
  layout->addWidget(plus);
  return row;
}

void SettingsScreen::scopeCard(QVBoxLayout* content, QWidget* body) {
  const AppSettings& s = settings_;
  content->addWidget(switchRow(QStringLiteral("settings.includeSubfolders"), loc().settingsIncludeSubfoldersTitle(),
                               loc().settingsIncludeSubfoldersSubtitle(), s.includeSubfolders,
                               editOf(&AppSettings::Changes::includeSubfolders), body));
  content->addWidget(switchRow(QStringLiteral("settings.compareAcrossFolders"),
                               loc().settingsCompareAcrossFoldersTitle(), loc().settingsCompareAcrossFoldersSubtitle(),
                               s.compareAcrossFolders, editOf(&AppSettings::Changes::compareAcrossFolders), body));
  content->addWidget(label(loc().settingsFileTypesLabel(), body, 1.0, QFont::DemiBold));
  content->addWidget(fileTypeChips(body));
  content->addWidget(label(loc().settingsHeicRawExplanationWindows(), body, 0.9, QFont::Normal, true));
}

QWidget* SettingsScreen::fileTypeChips(QWidget* body) {
  const AppSettings& s = settings_;
  auto* chips = new QWidget(body);
  auto* layout = new FlowLayout(chips);
  auto chip = [&](const QString& name, const QString& text, bool on, std::function<void(bool)> toggled) {
    auto* button = new Chip(text, Chip::Kind::filter, chips);
    button->setObjectName(QStringLiteral("settings.fileType.") + name);
    button->setSelected(on);
    connect(button, &Chip::clicked, this, [toggled](bool checked) { toggled(checked); });
    layout->addWidget(button);
  };
  chip(QStringLiteral("all"), loc().settingsFileTypeAll(), s.fileTypes.containsAll(), [this](bool on) {
    AppSettings::Changes c;
    c.fileTypes = on ? FileTypeSet::all() : FileTypeSet();
    edit(c);
  });
  const QList<std::tuple<QString, QString, FileType>> types{
      {QStringLiteral("jpeg"), QStringLiteral("JPEG"), FileType::jpeg},
      {QStringLiteral("png"), QStringLiteral("PNG"), FileType::png},
      {QStringLiteral("heic"), QStringLiteral("HEIC / HEIF"), FileType::heic},
      {QStringLiteral("tiff"), QStringLiteral("TIFF"), FileType::tiff},
      {QStringLiteral("webp"), QStringLiteral("WEBP"), FileType::webp},
      {QStringLiteral("bmp"), QStringLiteral("BMP"), FileType::bmp},
      {QStringLiteral("raw"), QStringLiteral("RAW"), FileType::raw},
  };
  for (const auto& [name, text, type] : types) {
    chip(name, text, s.fileTypes.contains(type), [this, type](bool on) {
      AppSettings::Changes c;
      c.fileTypes = settings_.fileTypes.with(type, on);
      edit(c);
    });
  }
  return chips;
}

void SettingsScreen::appearanceCard(QVBoxLayout* content, QWidget* body) {
  const AppSettings& s = settings_;
  content->addWidget(
      segments<AppearanceMode>(QStringLiteral("settings.appearance"),
                               {{AppearanceMode::light, loc().settingsAppearanceLight()},
                                {AppearanceMode::dark, loc().settingsAppearanceDark()},
                                {AppearanceMode::system, loc().settingsAppearanceSystem()}},
                               {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")},
                               s.appearanceMode, editOf(&AppSettings::Changes::appearanceMode), body,
                               {MaterialIcon::lightMode, MaterialIcon::darkMode, MaterialIcon::brightnessAuto}));
  content->addWidget(label(loc().settingsLanguageSectionTitle(), body, 1.0, QFont::DemiBold));
  content->addWidget(languageChoice(body));
}

QComboBox* SettingsScreen::languageChoice(QWidget* body) {
  auto* language = new QComboBox(body);
  language->setObjectName(QStringLiteral("settings.language"));
  language->addItem(materialIcon(MaterialIcon::brightnessAuto, &ColorScheme::onSurfaceVariant),
                    loc().settingsLanguageSystem(), QVariant());
  const QList<QPair<QString, QString>> languages{
      {QStringLiteral("en"), loc().settingsLanguageEnglish()},
      {QStringLiteral("es"), loc().settingsLanguageSpanish()},
      {QStringLiteral("fr"), loc().settingsLanguageFrench()},
      {QStringLiteral("de"), loc().settingsLanguageGerman()},
      {QStringLiteral("zh-Hans"), loc().settingsLanguageChineseSimplified()},
      {QStringLiteral("ja"), loc().settingsLanguageJapanese()},
      {QStringLiteral("pt-BR"), loc().settingsLanguagePortugueseBrazilian()},
      {QStringLiteral("ru"), loc().settingsLanguageRussian()},
      {QStringLiteral("ko"), loc().settingsLanguageKorean()},
      {QStringLiteral("it"), loc().settingsLanguageItalian()},
  };
  for (const auto& [tag, name] : languages)
    language->addItem(materialIcon(MaterialIcon::language, &ColorScheme::onSurfaceVariant), name, tag);
  const int current = settings_.language ? language->findData(*settings_.language) : 0;
  language->setCurrentIndex(std::max(0, current));
  connect(language, &QComboBox::activated, this, [this, language](int index) {
    const QVariant tag = language->itemData(index);
    AppSettings::Changes c;
    c.language = tag.isValid() ? std::optional<QString>(tag.toString()) : std::optional<QString>();
    edit(c);
  });
  return language;
}

void SettingsScreen::dataPrivacyCard(QVBoxLayout* content, QWidget* body) {
  content->addWidget(label(loc().commonTrash(), body, 1.0, QFont::DemiBold));
  auto* trashExplanation = label(loc().settingsTrashExplanationWindows(kAppName), body, 0.9, QFont::Normal, true);
  trashExplanation->setObjectName(QStringLiteral("settings.trashExplanation"));
  content->addWidget(trashExplanation);
  content->addWidget(autoEmptyTrashRow(body));
  content->addWidget(label(loc().settingsPrivacyLabel(), body, 1.0, QFont::DemiBold));
  content->addWidget(label(loc().settingsPrivacyExplanation(), body, 0.9, QFont::Normal, true));
  content->addWidget(switchRow(
      QStringLiteral("settings.usageCounts"), loc().settingsUsageCountsLabel(), loc().settingsUsageCountsExplanation(),
      usageEnabled_,
      [this](bool on) {
        usageEnabled_ = on;
        spawnDetached(Usage::setEnabled(on), QStringLiteral("settings_usage"));
      },
      body));
}

QWidget* SettingsScreen::autoEmptyTrashRow(QWidget* body) {
  const qint64 storedDays = settings_.autoEmptyTrashDays;
  auto* row = new QWidget(body);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label(loc().settingsAutoEmptyTrashLabel(), row), 1);
  auto* days = new QComboBox(row);
  days->setObjectName(QStringLiteral("settings.autoEmptyTrash"));
  for (qint64 n : {0, 7, 30, 90}) days->addItem(n == 0 ? loc().settingsNever() : loc().settingsDaysCount(n), n);
  int index = days->findData(storedDays);
  if (index < 0) {
    // A period set outside this screen is shown as it is.
    days->addItem(loc().settingsDaysCount(storedDays), storedDays);
    index = days->count() - 1;
  }
  days->setCurrentIndex(index);
  connect(days, &QComboBox::activated, this, [this, days](int i) {
    const QVariant value = days->itemData(i);
    if (!value.isValid()) return;
    AppSettings::Changes c;
    c.autoEmptyTrashDays = value.toLongLong();
    edit(c);
  });
  layout->addWidget(days);
  return row;
}

void SettingsScreen::recentCard(QVBoxLayout* content, QWidget* body) {
  const AppSettings& s = settings_;
  if (s.recentLibraries.isEmpty()) {
    auto* none = label(loc().settingsNoLibrariesYet(), body, 1.0, QFont::Normal, true);
    none->setObjectName(QStringLiteral("settings.recent.none"));
    content->addWidget(none);
  }
  for (const QString& path : s.recentLibraries) {
    auto* row = new QWidget(body);
    row->setObjectName(QStringLiteral("settings.recent.row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new IconView(MaterialIcon::folder, &ColorScheme::onSurfaceVariant, 18, row));
    auto* shown = new QLabel(row);
    showNamesAndPaths(shown);
    shown->setText(shown->fontMetrics().elidedText(path, Qt::ElideMiddle, 560));
    shown->setToolTip(path);
    layout->addWidget(shown, 1);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("settings.recent.remove"));
    remove->setIcon(materialIcon(MaterialIcon::close, &ColorScheme::onSurfaceVariant));
    setToolTipAndName(remove, loc().settingsRemoveFromRecentTooltip());
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, [this, path] { removeRecent(path); });
    layout->addWidget(remove);
    content->addWidget(row);
  }
}

QVBoxLayout* SettingsScreen::collapsibleCard(const QString& id, MaterialIcon icon, const QString& title, QWidget* body,
                                             QVBoxLayout* column) {
  QVBoxLayout* inner = nullptr;
  column->addWidget(sectionCard(id, icon, QString(), body, &inner));
  const bool open = openSections_.contains(id);
  // The card just opened or closed turns its chevron from where it was.
  const bool toggled = id == toggledSection_;
  auto* header = new SectionHeaderButton(icon, title, toggled ? !open : open, body);
  header->setObjectName(id + QStringLiteral(".header"));
  header->setAccessibleDescription(open ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
  if (toggled) header->setOpen(open, true);
  connect(header, &QAbstractButton::clicked, this, [this, id] {
    if (!openSections_.remove(id)) openSections_.insert(id);
    toggledSection_ = id;
    rebuild();
    toggledSection_.clear();
  });
  // The header's own padding lines its icon up with the other cards'.
  inner->setContentsMargins(8, 8, 8, open ? 16 : 8);
  inner->addWidget(header);
  if (!open) return nullptr;
  auto* content = new QVBoxLayout;
  content->setContentsMargins(8, 0, 8, 0);
  content->setSpacing(inner->spacing());
  inner->addLayout(content);
  return content;
}

void SettingsScreen::diagnosticsCard(QVBoxLayout* content, QWidget* body) {
  content->addWidget(label(loc().settingsDiagnosticsExplanation(kAppName), body, 0.9));
  auto* size = label(loc().settingsDiagnosticsSizeLabel(formatBytes(diagnosticsBytes_)), body, 1.0, QFont::DemiBold);
  size->setObjectName(QStringLiteral("settings.diagnostics.size"));
  content->addWidget(size);
  content->addWidget(actionRow(
      QStringLiteral("settings.diagnostics.share"), loc().settingsDiagnosticsShareTitle(),
      loc().settingsDiagnosticsShareSubtitle(), loc().diagnosticsShareButton(),
      [this] { spawnDetached(shareDiagnostics(), QStringLiteral("diagnostics_share")); }, body));
  content->addWidget(actionRow(
      QStringLiteral("settings.diagnostics.save"), loc().settingsDiagnosticsSaveTitle(),
      loc().settingsDiagnosticsSaveSubtitle(), loc().settingsDiagnosticsSaveButton(),
      [this] { spawnDetached(saveDiagnostics(), QStringLiteral("diagnostics_save")); }, body));
  content->addWidget(actionRow(
      QStringLiteral("settings.diagnostics.email"), loc().settingsDiagnosticsEmailTitle(),
      loc().settingsDiagnosticsEmailSubtitle(), loc().settingsDiagnosticsEmailButton(),
      [this] { spawnDetached(emailSupport(), QStringLiteral("diagnostics_email")); }, body));
  content->addWidget(actionRow(
      QStringLiteral("settings.diagnostics.clear"), loc().settingsDiagnosticsClearTitle(),
      loc().settingsDiagnosticsClearSubtitle(), loc().commonClear(),
      [this] { spawnDetached(clearDiagnostics(), QStringLiteral("diagnostics_clear")); }, body));
}

void SettingsScreen::resetCard(QVBoxLayout* content, QWidget* body) {
  content->addWidget(actionRow(
      QStringLiteral("settings.reset.all"), loc().settingsResetAllToDefaultsTitle(),
      loc().settingsResetAllToDefaultsSubtitle(), loc().commonReset(),
      [this] { spawnDetached(resetAllSettings(), QStringLiteral("settings_reset")); }, body));
  content->addWidget(actionRow(
      QStringLiteral("settings.reset.keptPhotos"), loc().settingsResetKeptPhotosTitle(),
      loc().settingsResetKeptPhotosSubtitle(), loc().commonReset(),
      [this] { spawnDetached(resetKeptPhotos(), QStringLiteral("kept_reset")); }, body));
  content->addWidget(actionRow(
      QStringLiteral("settings.reset.tour"), loc().settingsReplayTourTitle(), loc().settingsReplayTourSubtitle(),
      loc().settingsReplayButton(), [this] { spawnDetached(replayCoachMarks(), QStringLiteral("tour_replay")); },
      body));
}

void SettingsScreen::shareAndRateCard(QVBoxLayout* content, QWidget* body) {
  content->addWidget(actionRow(
      QStringLiteral("settings.shareApp"), loc().commonShareApp(kAppName), loc().settingsShareAppSubtitle(),
      loc().settingsShareAppButton(),
      [this] {
        auto* button = findChild<QPushButton*>(QStringLiteral("settings.shareApp"));
        spawnDetached(shareApp(button ? static_cast<QWidget*>(button) : this), QStringLiteral("share_app"));
      },
      body));
  content->addWidget(actionRow(
      QStringLiteral("settings.rateApp"), loc().commonRateApp(kAppName),
      rateStoreSubtitle(loc(), RateStore::microsoftStore), loc().commonRate(),
      [this] { spawnDetached(rateApp(this, RateStore::microsoftStore), QStringLiteral("rate_app")); }, body));
}

void SettingsScreen::aboutCard(QVBoxLayout* content, QWidget* body) {
  // A list row: the information icon, the title and a chevron at the end.
  auto* about = new QPushButton(body);
  about->setObjectName(QStringLiteral("settings.about"));
  about->setAccessibleName(loc().aboutScreenTitle());
  about->setCursor(Qt::PointingHandCursor);
  about->setMinimumHeight(44);
  FocusRing::setCornerRadius(about, 8);
  setThemedStyleSheet(about, [](const ColorScheme& c) {
    return QStringLiteral(
               "QPushButton { background: transparent; border: none; border-radius: 8px; }"
               "QPushButton:hover { background: %1; }")
        .arg(cssColor(c.onSurface, 0.08));
  });
  auto* aboutRow = new QHBoxLayout(about);
  aboutRow->setContentsMargins(8, 4, 8, 4);
  aboutRow->setSpacing(12);
  auto* aboutTitle = label(loc().aboutScreenTitle(), about);
  aboutTitle->setWordWrap(false);
  for (QWidget* part : std::initializer_list<QWidget*>{
           new IconView(MaterialIcon::info, &ColorScheme::onSurfaceVariant, 20, about), aboutTitle,
           new IconView(MaterialIcon::chevronRight, &ColorScheme::onSurfaceVariant, 20, about)}) {
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    aboutRow->addWidget(part, part == aboutTitle ? 1 : 0);
  }
  connect(about, &QPushButton::clicked, this, [this] {
    if (AppNavigator* navigator = AppNavigator::of(this)) navigator->pushNamed(QStringLiteral("/about"));
  });
  content->addWidget(about);
}

QCoro::Task<> SettingsScreen::shareDiagnostics() {
  AliveGuard guard(this);
  auto* button = findChild<QPushButton*>(QStringLiteral("settings.diagnostics.share"));
  const QRect anchor = shareAnchor(button ? static_cast<QWidget*>(button) : this);
  co_await shareDiagnosticsBundle(this, anchor);
  if (guard.shown()) refreshDiagnosticsSize();
}

QCoro::Task<> SettingsScreen::saveDiagnostics() {
  AliveGuard guard(this);
  const AppLocalizations& text = loc();
  QPointer<QWidget> host(window());
  try {
    auto asking = FileDialogs::current().saveFile(this, text.settingsDiagnosticsSaveTitle(),
                                                  DiagnosticsBundle::suggestedFileName());
    const std::optional<QString> path = co_await std::move(asking);
    if (!path) co_return;
    auto saving = DiagnosticsBundle::saveTo(*path);
    const QString saved = co_await std::move(saving);
    if (guard.shown()) refreshDiagnosticsSize();
    if (host)
      showScreenMessage(host, text.settingsDiagnosticsSavedSnackbar(saved),
                        QStringLiteral("settings.diagnosticsSaved"));
  } catch (...) {
    if (!guard.shown()) {
      reportUnshownError(std::current_exception(), QStringLiteral("diagnostics_save"));
      co_return;
    }
    showScreenMessage(this, friendlyError(std::current_exception(), QStringLiteral("diagnostics_save")));
  }
}

QCoro::Task<> SettingsScreen::emailSupport() {
  AliveGuard guard(this);
  const QString supportEmail = QString::fromUtf8(build::kSupportMail);
  const QUrl mail = QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(supportEmail, "@") +
                                      "?subject=" + QUrl::toPercentEncoding(QStringLiteral("Zandel problem report")));
  bool opened = false;
  try {
    opened = openExternalUrl(mail);
  } catch (...) {
    opened = false;
  }
  if (opened || !guard.shown()) co_return;
  QGuiApplication::clipboard()->setText(supportEmail);
  showScreenMessage(this, loc().settingsDiagnosticsEmailCopiedSnackbar(supportEmail),
                    QStringLiteral("settings.emailCopied"));
}

QCoro::Task<> SettingsScreen::clearDiagnostics() {
  AliveGuard guard(this);
  co_await DiagnosticsLog::instance().clear();
  co_await DiagnosticsBundle::clearStaged();
  if (!guard.shown()) co_return;
  refreshDiagnosticsSize();
  showScreenMessage(this, loc().settingsDiagnosticsClearedSnackbar(), QStringLiteral("settings.diagnosticsCleared"));
}

QCoro::Task<> SettingsScreen::resetAllSettings() {
  AliveGuard guard(this);
  DialogSetup setup;
  setup.objectName = QStringLiteral("settings.resetAllDialog");
  setup.title = loc().settingsResetAllTitle();
  setup.text = loc().settingsResetAllBody();
  setup.buttons << DialogButton{loc().commonCancel(), QStringLiteral("settings.resetAll.cancel"), 0,
                                DialogButton::Style::text, true}
                << DialogButton{loc().commonReset(), QStringLiteral("settings.resetAll.confirm"), 1,
                                DialogButton::Style::filled, false};
  auto asking = askChoice(this, setup);
  const int answer = co_await std::move(asking);
  if (!guard.shown() || answer != 1) co_return;
  AppSettings defaults;
  defaults.recentLibraries = settings_.recentLibraries;
  co_await update(defaults);
}

QCoro::Task<> SettingsScreen::resetKeptPhotos() {
  AliveGuard guard(this);
  const AppLocalizations& text = loc();
  auto counting = keptPhotoCalls().count ? keptPhotoCalls().count() : countKeptPhotos();
  const std::int64_t count = co_await std::move(counting);
  if (!guard.shown()) co_return;
  if (count == 0) {
    showScreenMessage(this, text.settingsNoKeptPhotos(), QStringLiteral("settings.noKeptPhotos"));
    co_return;
  }
  DialogSetup setup;
  setup.objectName = QStringLiteral("settings.resetKeptDialog");
  setup.title = text.settingsResetKeptPhotosDialogTitle();
  setup.text = text.settingsResetKeptPhotosDialogBody(count);
  setup.buttons << DialogButton{text.commonCancel(), QStringLiteral("settings.resetKept.cancel"), 0,
                                DialogButton::Style::text, true}
                << DialogButton{text.commonReset(), QStringLiteral("settings.resetKept.confirm"), 1,
                                DialogButton::Style::filled, false};
  auto asking = askChoice(this, setup);
  const int answer = co_await std::move(asking);
  if (!guard.shown() || answer != 1) co_return;
  auto resetting = keptPhotoCalls().reset ? keptPhotoCalls().reset() : zandel::resetKeptPhotos();
  const std::int64_t cleared = co_await std::move(resetting);
  if (guard.shown())
    showScreenMessage(this, text.settingsResetKeptPhotosSnackbar(cleared), QStringLiteral("settings.keptReset"));
}

QCoro::Task<> SettingsScreen::replayCoachMarks() {
  AliveGuard guard(this);
  Usage::count(UsageCounter::helpOpened);
  co_await CoachMarkController::instance().resetAll();
  CoachMarkManager::instance().retryPending();
  if (guard.shown())
    showScreenMessage(this, loc().settingsReplayTourSnackbar(), QStringLiteral("settings.tourReplayed"));
}

}  // namespace zandel
