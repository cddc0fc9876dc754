/*
 * Builds the settings page once from the stored record and afterwards writes changes into the
 * controls where they stand. load() fills settings_ and baseline_, then buildCards() makes the
 * cards and binds their controls to readers of settings_. Edits run the other way: a control calls
 * edit(), update() replaces the record, showAll() refreshes the controls, and theme, language and
 * storage follow. baseline_ is the last committed record, while settings_ can run ahead of it
 * during a slider drag. A language change runs writeAll() over the same bindings.
 */
#include "screens/settings/settings_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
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
#include "widgets/desktop_input_rules.h"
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

// The controls of the page and how each follows it: `show` writes the record
// into the control after every edit, `write` its texts in the language in
// force. Both run once when the control is bound; a control that has gone is
// dropped.
class ControlBindings {
 public:
  // Texts are written before the value is shown, which a combo box filled by its text step relies
  // on. The entry is stored after both have run, so controls bound from inside these calls come
  // earlier in the list. Either function may be empty, and the entry then sits out that pass.
  void bind(QObject* control, std::function<void()> show, std::function<void()> write = {}) {
    if (write) write();
    if (show) show();
    entries_.push_back({control, std::move(show), std::move(write)});
  }
  void texts(QObject* control, std::function<void()> write) { bind(control, {}, std::move(write)); }
  void showAll() { run(&Entry::show); }
  void writeAll() { run(&Entry::write); }

 private:
  struct Entry {
    // Becomes null when the control is destroyed. The two functions hold plain pointers, so the
    // control named here must live no longer than the widgets they touch; a row that owns several
    // widgets is bound as a whole for that reason.
    QPointer<QObject> control;
    std::function<void()> show;
    std::function<void()> write;
  };
  // The member pointer picks which of the two functions this pass runs. Entries of destroyed
  // controls go first. A control that is waiting in deleteLater() still exists and is still
  // written to.
  void run(std::function<void()> Entry::*which) {
    std::erase_if(entries_, [](const Entry& e) { return e.control.isNull(); });
    // A step may bind new controls (a list that grew): run over a copy.
    const std::vector<Entry> entries = entries_;
    // The pointer is tested again at each step, as an earlier step may have deleted a control.
    // Entries added during the pass are not in the copy and need no run here, since bind() has
    // already run them.
    for (const Entry& e : entries) {
      if (e.control && e.*which) (e.*which)();
    }
  }
  std::vector<Entry> entries_;
};

namespace {

constexpr int kColumnWidth = 720;
// This is the column's 720 plus a margin of 16 on both sides, so the margin grows from 16 without
// a jump when the page gets wider.
constexpr int kNarrowLimit = 752;
// The stepper keeps to these bounds by disabling its buttons; the record itself is not clamped. A
// stored 12 would be shown as 12, with only the decrease button working.
constexpr int kMinKeepCount = 1;
constexpr int kMaxKeepCount = 10;

const AppLocalizations& loc() { return AppLocalizationsX::l10n(); }

// A text of the catalogue, read again in each language.
using Text = std::function<QString()>;
// Keeps the getter, not its result, so that each call asks the catalogue in force. Texts that need
// an argument, such as the app's name, are passed as lambdas instead.
Text text(QString (AppLocalizationsMessages::*getter)() const) {
  return [getter] { return (loc().*getter)(); };
}

// Replacements for the two kept photo calls, shared by every settings screen in the process. An
// empty member means that resetKeptPhotos() makes the real call. They last until they are set
// again, so a test that sets them must also put them back.
SettingsScreen::KeptPhotoCalls& keptPhotoCalls() {
  static SettingsScreen::KeptPhotoCalls calls;
  return calls;
}

// The scale is relative to the font the new label starts with, so 0.9 on a 10 point font gives 9
// points. Word wrap is on, and a caller that needs a single line turns it off, as aboutCard()
// does. The text comes through the bindings and so follows a language change.
QLabel* label(ControlBindings& bindings, Text words, QWidget* parent, qreal scale = 1.0,
              QFont::Weight weight = QFont::Normal, bool muted = false) {
  auto* l = new QLabel(parent);
  l->setWordWrap(true);
  QFont font = l->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  l->setFont(font);
  if (muted) l->setForegroundRole(QPalette::PlaceholderText);  // on-surface-variant
  bindings.texts(l, [l, words = std::move(words)] { l->setText(words()); });
  return l;
}

// A flat card: an optional header row (icon and title), then the children.
QFrame* sectionCard(ControlBindings& bindings, const QString& id, MaterialIcon icon, Text title, QWidget* parent,
                    QVBoxLayout** content) {
  auto* card = new QFrame(parent);
  card->setObjectName(id);
  // The style sheet selects on this property. QLabel derives from QFrame, so a rule for plain
  // QFrame would draw the card's background and border around the labels inside it too.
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
  // An empty title means no header row. The collapsible cards use this because they put a button
  // there, and the about card because its single row carries the title.
  if (title) {
    bindings.texts(card, [card, title] { card->setAccessibleName(title()); });
    auto* header = new QHBoxLayout;
    header->addWidget(new IconView(icon, &ColorScheme::primary, 20, card));
    header->addWidget(label(bindings, title, card, 1.15, QFont::DemiBold), 1);
    layout->addLayout(header);
  }
  *content = layout;
  return card;
}

QWidget* switchRow(ControlBindings& bindings, const QString& id, Text title, Text subtitle, std::function<bool()> value,
                   std::function<void(bool)> onToggled, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(label(bindings, title, row));
  // The subtitle may be left out, and the title then stands alone beside the switch.
  if (subtitle) texts->addWidget(label(bindings, subtitle, row, 0.9, QFont::Normal, true));
  layout->addLayout(texts, 1);
  auto* toggle = new PaintedSwitch(row);
  toggle->setObjectName(id);
  bindings.bind(
      toggle,
      // Only a change: a flip keeps its slide.
      [toggle, value = std::move(value)] {
        if (toggle->isOn() != value()) toggle->setOn(value());
      },
      [toggle, title] { toggle->setAccessibleName(title()); });
  // The row is the context object, so the connection ends when the row is destroyed. The callback
  // usually comes from editOf(), and the edit then returns to the switch through showAll().
  QObject::connect(toggle, &PaintedSwitch::toggled, row,
                   [onToggled = std::move(onToggled)](bool on) { onToggled(on); });
  layout->addWidget(toggle, 0, Qt::AlignVCenter);
  return row;
}

QWidget* actionRow(ControlBindings& bindings, const QString& id, Text title, Text subtitle, Text buttonLabel,
                   std::function<void()> onPressed, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(label(bindings, std::move(title), row));
  texts->addWidget(label(bindings, std::move(subtitle), row, 0.9, QFont::Normal, true));
  layout->addLayout(texts, 1);
  auto* button = new QPushButton(row);
  // The id goes on the button, not on the row: shareDiagnostics() and the share row look their
  // button up by this name to place the share sheet.
  button->setObjectName(id);
  styleTonalButton(button);
  bindings.texts(button, [button, buttonLabel = std::move(buttonLabel)] { button->setText(buttonLabel()); });
  QObject::connect(button, &QPushButton::clicked, row, [onPressed = std::move(onPressed)] { onPressed(); });
  layout->addWidget(button, 0, Qt::AlignVCenter);
  return row;
}

// A segmented control: a row of mutually exclusive, checkable buttons in one
// outline, the chosen one filled.
template <typename T>
QWidget* segments(ControlBindings& bindings, const QString& idPrefix, const QList<QPair<T, Text>>& items,
                  const QStringList& names, std::function<T()> value, std::function<void(T)> onChosen, QWidget* parent,
                  const QList<MaterialIcon>& icons = {}) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QPushButton(row);
    // The names run parallel to the items and must have at least as many entries. They make object
    // names that do not depend on the language, such as settings.rawJpg.preferRaw.
    button->setObjectName(idPrefix + QLatin1Char('.') + names[i]);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // As high as both radii of an end, or the sheet draws square corners.
    button->setMinimumHeight(40);
    // Icons are optional, and the list may be shorter than the items; buttons past its end get
    // none.
    if (i < icons.size()) {
      button->setIcon(materialIcon(icons[i], &ColorScheme::onSurface));
      button->setIconSize(QSize(18, 18));
    }
    const bool first = i == 0;
    const bool last = i == items.size() - 1;
    // The ring is round where the row's ends are.
    const qreal start = first ? 20 : 4;
    const qreal end = last ? 20 : 4;
    FocusRing::setCornerRadii(button, {start, end, end, start});
    // Only the first button has a left border. The others use the right border of their neighbour,
    // so the divider between two segments is one pixel wide instead of two. The 20px radii go to
    // the outer ends, and a row with a single item would get both.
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
    // A copy, since the list belongs to the caller and may be gone when the lambdas run.
    const T item = items[i].first;
    // There is no button group. Each button compares its own item with the record, so the pass
    // after an edit checks the new choice and unchecks the old one.
    bindings.bind(
        button, [button, value, item] { button->setChecked(item == value()); },
        [button, words = items[i].second] { button->setText(words()); });
    // A checkable button has already flipped when clicked arrives. It is put back to what the
    // record says first, so a new choice is unchecked for a moment, until the edit from onChosen()
    // changes the record and showAll() checks it.
    QObject::connect(button, &QPushButton::clicked, row, [button, value, onChosen, item] {
      // A click on the chosen one leaves it chosen.
      button->setChecked(item == value());
      onChosen(item);
    });
    // Equal stretch shares the row's width among the segments.
    layout->addWidget(button, 1);
  }
  return row;
}

}  // namespace

// A width of 1000 gives (1000 - 720) / 2 = 140 on each side, 752 gives 16, and so does anything
// narrower. The column has no width of its own; it is what the margins leave over.
int settingsSideMargin(int availableWidth) {
  return availableWidth > kNarrowLimit ? (availableWidth - kColumnWidth) / 2 : 16;
}

void SettingsScreen::setKeptPhotoCallsForTesting(KeptPhotoCalls calls) { keptPhotoCalls() = std::move(calls); }

// Shows the header and a busy bar at once and leaves the cards to load(). Whether usage is counted
// is read here, as it is held apart from the AppSettings record.
SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent), usageEnabled_(Usage::enabled()), bindings_(std::make_unique<ControlBindings>()) {
  setObjectName(QStringLiteral("settings.screen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  header_ = new PageHeader(loc().commonSettings(), this);
  outer->addWidget(header_);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("settings.scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // The body takes the viewport's width, which lets applyMargins() centre the column by margins
  // alone.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The cards' controls take the focus; the page scrolls to them.
  scroll_->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(scroll_, 1);
  // Installed after scroll_ is set, because eventFilter() reads it.
  scroll_->viewport()->installEventFilter(this);

  Usage::count(UsageCounter::settingsOpened);
  auto* waiting = new QWidget;
  auto* layout = new QVBoxLayout(waiting);
  auto* progress = new QProgressBar(waiting);
  progress->setObjectName(QStringLiteral("settings.loading"));
  // A range from 0 to 0 makes the bar show that it is busy instead of a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(160);
  layout->addWidget(progress, 0, Qt::AlignCenter);
  scroll_->setWidget(waiting);
  spawnDetached(load(), QStringLiteral("settings_load"));
  // The size label does not exist yet. This fills diagnosticsBytes_, which the label reads when
  // the diagnostics card is opened.
  refreshDiagnosticsSize();
}

// Defined here because the unique_ptr needs the complete type of ControlBindings to delete it. The
// bindings go before the child widgets, which the base destructor deletes, so nothing that runs
// while a child is destroyed may use them.
SettingsScreen::~SettingsScreen() = default;

QCoro::Task<> SettingsScreen::load() {
  AliveGuard guard(this);
  const AppSettings stored = co_await AppSettings::load();
  // The screen may have been left while the record was read. After a wait, members are touched
  // only once the guard has agreed; the other coroutines here follow the same rule.
  if (!guard.shown()) co_return;
  // Both records are set before the cards are built, because bind() reads settings_ straight away.
  // They start equal, so the first edit is compared with what was stored.
  settings_ = stored;
  baseline_ = stored;
  loaded_ = true;
  // Made once; every edit after this writes into the controls.
  body_ = buildCards();
  // takeWidget() hands ownership back, so the busy bar has to be deleted here. From setWidget()
  // on, the scroll area owns the body.
  if (QWidget* waiting = scroll_->takeWidget()) waiting->deleteLater();
  scroll_->setWidget(body_);
  // Resizes that came before this found no body_ and did nothing, so the margins are set once by
  // hand.
  applyMargins();
  emit ready();
}

void SettingsScreen::refreshDiagnosticsSize() {
  diagnosticsBytes_ = DiagnosticsLog::instance().currentSizeBytes();
  // The label exists only while the diagnostics card is open. When it is missing, the number is
  // still kept, and the label's binding writes it the next time the card opens.
  if (auto* size = findChild<QLabel*>(QStringLiteral("settings.diagnostics.size"))) {
    size->setText(loc().settingsDiagnosticsSizeLabel(formatBytes(diagnosticsBytes_)));
  }
}

// Measured on the viewport, not on the screen, since a visible scroll bar takes part of the width.
int SettingsScreen::sideMargin() const { return settingsSideMargin(scroll_->viewport()->width()); }

// The record is passed by value so that it lives in the coroutine's frame; a reference could
// outlive its target across the wait. Nothing here uses the screen after that wait, so no guard is
// needed.
QCoro::Task<> SettingsScreen::update(AppSettings next) {
  // Compared with baseline_, because a drag has already written its value into settings_. If blur
  // stood at 0.5 and was dragged to 0.7, settings_ holds 0.7 when the drag is committed, and only
  // baseline_ still has the 0.5 that shows the change.
  const AppSettings before = baseline_;
  // With no recorder nothing is counted. Otherwise each changed setting counts once per committed
  // edit, however long the drag was.
  if (UsageRecorder* recorder = Usage::recorder()) {
    for (UsageSetting setting : changedSettings(before, next)) recorder->count(settingCounter(setting));
  }
  // Both records move on before the wait below, so an edit made while this one is being saved
  // builds on it instead of undoing it.
  baseline_ = next;
  settings_ = next;
  // The controls show the new record where they stand; the focus stays.
  bindings_->showAll();
  appThemeMode().setValue(themeModeFor(next.appearanceMode));
  // No language in the record means that the system's is followed, which is passed on as an empty
  // optional.
  appLocale().setValue(next.language ? std::optional<LocaleTag>(localeFromBcp47(*next.language)) : std::nullopt);
  co_await saveSettingsEdit(before, next);
}

// Changes holds just the touched fields, and they are laid over settings_ as it is now. The caller
// does not wait: the update runs on by itself under a name of its own.
void SettingsScreen::edit(const AppSettings::Changes& changes) {
  spawnDetached(update(settings_.copyWith(changes)), QStringLiteral("settings_update"));
}

// Turns a field of Changes into the callback a control needs: the one for splitBurstsTab takes a
// bool, the one for keepCountSmall a qint64. The function holds this, so it belongs in connections
// and rows that end with the screen.
template <typename T>
std::function<void(T)> SettingsScreen::editOf(std::optional<T> AppSettings::Changes::*field) {
  return [this, field](T value) {
    AppSettings::Changes changes;
    changes.*field = std::move(value);
    edit(changes);
  };
}

// No row is removed here. The edit runs the binding of the recent card, which takes out the rows
// whose path has left the list.
void SettingsScreen::removeRecent(const QString& path) {
  // Works on a copy, so that settings_ changes in one place, update(). removeAll() also drops
  // repeated entries of the same path.
  QStringList kept = settings_.recentLibraries;
  kept.removeAll(path);
  spawnDetached(FolderAccess::instance().remember(path), QStringLiteral("settings_recent"));
  AppSettings::Changes changes;
  changes.recentLibraries = kept;
  edit(changes);
}

void SettingsScreen::applyMargins() {
  // Resize events arrive while the record is still loading, when there is no body to set margins
  // on.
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
  // The event is only watched, and it still reaches the viewport through the base class's answer.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) applyMargins();
  return QWidget::eventFilter(watched, event);
}

void SettingsScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  // The header is not among the bindings, so its title is written by hand. Before the record has
  // loaded, the bindings are empty and this title is the only text to change.
  header_->setTitle(loc().commonSettings());
  // Every text in the new language, where it stands.
  bindings_->writeAll();
  refreshDiagnosticsSize();
}

// The order of the calls is the order of the cards on the page. bindings_ and settings_ must be
// ready, since the cards bind their controls as they are made.
QWidget* SettingsScreen::buildCards() {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("settings.body"));
  auto* column = new QVBoxLayout(body);
  column->setSpacing(16);
  using Fill = void (SettingsScreen::*)(QVBoxLayout * content, QWidget * body);
  // sectionCard() hands the card's content layout back through the pointer, and the member
  // function then adds the rows to it. The lambda captures by reference, which holds because it is
  // used only inside this function.
  const auto addCard = [&](const QString& id, MaterialIcon icon, Text title, Fill fill) {
    QVBoxLayout* content = nullptr;
    column->addWidget(sectionCard(*bindings_, id, icon, std::move(title), body, &content));
    (this->*fill)(content, body);
  };
  addCard(QStringLiteral("settings.section.sensitivity"), MaterialIcon::tune,
          text(&AppLocalizations::settingsSectionSensitivity), &SettingsScreen::sensitivityCard);
  addCard(QStringLiteral("settings.section.reviewSuggestions"), MaterialIcon::viewCarousel,
          text(&AppLocalizations::settingsSectionReviewSuggestions), &SettingsScreen::reviewSuggestionsCard);
  addCard(QStringLiteral("settings.section.keeper"), MaterialIcon::starFilled,
          text(&AppLocalizations::settingsSectionKeeperPhotoSettings), &SettingsScreen::keeperCard);
  addCard(QStringLiteral("settings.section.scope"), MaterialIcon::folderOpen,
          text(&AppLocalizations::settingsSectionScope), &SettingsScreen::scopeCard);
  addCard(QStringLiteral("settings.section.appearance"), MaterialIcon::palette,
          text(&AppLocalizations::settingsSectionAppearance), &SettingsScreen::appearanceCard);
  addCard(QStringLiteral("settings.section.dataPrivacy"), MaterialIcon::privacyTip,
          text(&AppLocalizations::settingsSectionDataPrivacy), &SettingsScreen::dataPrivacyCard);
  addCard(QStringLiteral("settings.section.recent"), MaterialIcon::history,
          text(&AppLocalizations::settingsSectionRecentLibraries), &SettingsScreen::recentCard);
  // These two start closed, and their rows do not exist until they are opened. Code that looks for
  // a widget in them by name must be ready to find none.
  collapsibleCard(QStringLiteral("settings.section.diagnostics"), MaterialIcon::troubleshoot,
                  text(&AppLocalizations::settingsSectionDiagnostics), &SettingsScreen::diagnosticsCard, body, column);
  collapsibleCard(QStringLiteral("settings.section.reset"), MaterialIcon::restartAlt,
                  text(&AppLocalizations::settingsSectionReset), &SettingsScreen::resetCard, body, column);
  addCard(QStringLiteral("settings.section.shareAndRate"), MaterialIcon::favorite,
          text(&AppLocalizations::settingsSectionShareAndRate), &SettingsScreen::shareAndRateCard);
  addCard(QStringLiteral("settings.section.about"), MaterialIcon::info, Text(), &SettingsScreen::aboutCard);
  // The stretch takes up spare height, so the cards stay at the top of a tall window instead of
  // spreading out.
  column->addStretch(1);
  return body;
}

// One function for both sliders: blur picks the field that is read, dragged and committed. The
// texts are needed as functions, because the setup takes them once and the binding again after
// each language change.
SensitivityTile* SettingsScreen::sensitivityTile(Text title, Text description, Text low, Text high,
                                                 const QString& prefix, bool blur, QWidget* body) {
  SensitivityTile::Setup setup{.title = title(),
                               .description = description(),
                               .lowLabel = low(),
                               .balancedLabel = loc().commonBalanced(),
                               .highLabel = high(),
                               .value = blur ? settings_.blurSensitivity : settings_.duplicateSensitivity,
                               .semanticsPrefix = prefix};
  auto* tile = new SensitivityTile(setup, body);
  tile->setObjectName(prefix);
  tile->setContentsMargins(0, 4, 0, 4);
  bindings_->bind(
      tile, [this, tile, blur] { tile->setValue(blur ? settings_.blurSensitivity : settings_.duplicateSensitivity); },
      [tile, title, description, low, high] {
        tile->setLabels(title(), description(), low(), loc().commonBalanced(), high());
      });
  // The dragged value goes into settings_ at once. If another edit came in during the drag,
  // showAll() would otherwise set the slider back to the old value.
  connect(tile, &SensitivityTile::changed, this, [this, blur](double v) {
    // A drag is shown, neither counted nor saved.
    if (blur) {
      settings_.blurSensitivity = v;
    } else {
      settings_.duplicateSensitivity = v;
    }
  });
  // Here the value goes through update(), which compares, counts and saves it.
  connect(tile, &SensitivityTile::committed, this,
          editOf(blur ? &AppSettings::Changes::blurSensitivity : &AppSettings::Changes::duplicateSensitivity));
  return tile;
}

// The flag before body picks the slider: false is the one for duplicates, true the one for blur.
void SettingsScreen::sensitivityCard(QVBoxLayout* content, QWidget* body) {
  content->addWidget(sensitivityTile(text(&AppLocalizations::settingsSimilarSensitivityTitle),
                                     text(&AppLocalizations::settingsSimilarSensitivityDescription),
                                     text(&AppLocalizations::settingsConservativeLabel),
                                     text(&AppLocalizations::settingsAggressiveLabel),
                                     QStringLiteral("settings.preset.similar"), false, body));
  content->addWidget(sensitivityTile(
      text(&AppLocalizations::settingsBlurSensitivityTitle),
      text(&AppLocalizations::settingsBlurSensitivityDescription), text(&AppLocalizations::settingsLenientLabel),
      text(&AppLocalizations::settingsStrictLabel), QStringLiteral("settings.preset.blur"), true, body));
}

// Reads the field each time it is called, so a binding sees the record as it is after an edit and
// not as it was when the card was built. It is the reading half to editOf().
std::function<bool()> SettingsScreen::valueOf(bool AppSettings::*field) const {
  return [this, field] { return settings_.*field; };
}

// Each switch names its field twice, once in AppSettings to read and once in Changes to write. The
// two must match, or the switch would jump back at the next showAll() while another setting
// changed.
void SettingsScreen::reviewSuggestionsCard(QVBoxLayout* content, QWidget* body) {
  ControlBindings& b = *bindings_;
  content->addWidget(
      switchRow(b, QStringLiteral("settings.splitBurstsTab"), text(&AppLocalizations::settingsBurstsTabTitle),
                text(&AppLocalizations::settingsBurstsTabSubtitle), valueOf(&AppSettings::splitBurstsTab),
                editOf(&AppSettings::Changes::splitBurstsTab), body));
  content->addWidget(switchRow(
      b, QStringLiteral("settings.hideEverythingElseTab"), text(&AppLocalizations::settingsHideEverythingElseTabTitle),
      text(&AppLocalizations::settingsHideEverythingElseTabSubtitle), valueOf(&AppSettings::hideEverythingElseTab),
      editOf(&AppSettings::Changes::hideEverythingElseTab), body));
  content->addWidget(switchRow(
      b, QStringLiteral("settings.showPreviouslyKept"), text(&AppLocalizations::settingsShowPreviouslyKeptTitle),
      text(&AppLocalizations::settingsShowPreviouslyKeptSubtitle), valueOf(&AppSettings::showPreviouslyKeptPhotos),
      editOf(&AppSettings::Changes::showPreviouslyKeptPhotos), body));
}

// The choice for pairs comes first, then a group for the keep counts that folds away. Unlike the
// collapsible cards, the group is built once and then only shown or hidden, so its bindings stay
// alive while it is closed.
void SettingsScreen::keeperCard(QVBoxLayout* content, QWidget* body) {
  ControlBindings& b = *bindings_;
  content->addWidget(label(b, text(&AppLocalizations::settingsRawJpgPairsLabel), body, 1.0, QFont::DemiBold));
  content->addWidget(label(b, text(&AppLocalizations::settingsRawJpgPairsExplanation), body, 0.9, QFont::Normal, true));
  content->addWidget(segments<RawJpgPreference>(
      b, QStringLiteral("settings.rawJpg"),
      {{RawJpgPreference::preferRaw, text(&AppLocalizations::settingsPreferRaw)},
       {RawJpgPreference::preferJpg, text(&AppLocalizations::settingsPreferJpg)},
       {RawJpgPreference::noPreference, text(&AppLocalizations::settingsNoPreference)},
       {RawJpgPreference::keepBoth, text(&AppLocalizations::settingsKeepBoth)}},
      {QStringLiteral("preferRaw"), QStringLiteral("preferJpg"), QStringLiteral("noPreference"),
       QStringLiteral("keepBoth")},
      [this] { return settings_.rawJpgPreference; }, editOf(&AppSettings::Changes::rawJpgPreference), body));

  auto* keepToggle = new QToolButton(body);
  keepToggle->setObjectName(QStringLiteral("settings.keepCount.toggle"));
  keepToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  keepToggle->setAutoRaise(true);
  keepToggle->setCursor(Qt::PointingHandCursor);
  content->addWidget(keepToggle);
  auto* keepGroup = new QWidget(body);
  auto* keepColumn = new QVBoxLayout(keepGroup);
  keepColumn->setContentsMargins(0, 0, 0, 0);
  keepColumn->setSpacing(content->spacing());
  content->addWidget(keepGroup);
  // Draws the open state from openSections_. That set belongs to the screen and not to the record,
  // so this is not bound: it runs once below and again after each click on the toggle.
  const auto showOpen = [this, keepToggle, keepGroup] {
    const bool open = openSections_.contains(QStringLiteral("settings.keepCount"));
    keepToggle->setIcon(
        materialIcon(open ? MaterialIcon::expandMore : MaterialIcon::chevronRight, &ColorScheme::onSurfaceVariant));
    keepToggle->setAccessibleDescription(open ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    keepGroup->setVisible(open);
  };
  b.texts(keepToggle, [keepToggle] { keepToggle->setText(loc().settingsKeepCountTitle()); });
  showOpen();
  keepColumn->addWidget(
      label(b, text(&AppLocalizations::settingsKeepCountExplanation), keepGroup, 0.9, QFont::Normal, true));
  keepColumn->addWidget(keepCountStepper(QStringLiteral("small"), text(&AppLocalizations::settingsKeepCountSmallLabel),
                                         &AppSettings::keepCountSmall, &AppSettings::Changes::keepCountSmall,
                                         keepGroup));
  keepColumn->addWidget(
      keepCountStepper(QStringLiteral("medium"), text(&AppLocalizations::settingsKeepCountMediumLabel),
                       &AppSettings::keepCountMedium, &AppSettings::Changes::keepCountMedium, keepGroup));
  keepColumn->addWidget(keepCountStepper(QStringLiteral("large"), text(&AppLocalizations::settingsKeepCountLargeLabel),
                                         &AppSettings::keepCountLarge, &AppSettings::Changes::keepCountLarge,
                                         keepGroup));
  connect(keepToggle, &QToolButton::clicked, this, [this, showOpen] {
    const QString group = QStringLiteral("settings.keepCount");
    // remove() returns false when the group was not in the set, so this one line flips it: open
    // becomes closed, and closed becomes open.
    if (!openSections_.remove(group)) openSections_.insert(group);
    showOpen();
  });
}

// count is read and field is written; both must name the same setting. The buttons change the
// record only, and the number shown follows from the binding.
QWidget* SettingsScreen::keepCountStepper(const QString& name, Text words, qint64 AppSettings::*count,
                                          std::optional<qint64> AppSettings::Changes::*field, QWidget* body) {
  const std::function<void(qint64)> set = editOf(field);
  auto* row = new QWidget(body);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label(*bindings_, std::move(words), row), 1);
  auto* minus = new QToolButton(row);
  minus->setObjectName(QStringLiteral("settings.keepCount.") + name + QStringLiteral(".decrease"));
  minus->setIcon(materialIcon(MaterialIcon::remove, &ColorScheme::onSurfaceVariant));
  minus->setAutoRaise(true);
  auto* shown = new QLabel(row);
  shown->setObjectName(QStringLiteral("settings.keepCount.") + name + QStringLiteral(".value"));
  shown->setMinimumWidth(24);
  shown->setAlignment(Qt::AlignCenter);
  auto* plus = new QToolButton(row);
  plus->setObjectName(QStringLiteral("settings.keepCount.") + name + QStringLiteral(".increase"));
  plus->setIcon(materialIcon(MaterialIcon::add, &ColorScheme::onSurfaceVariant));
  plus->setAutoRaise(true);
  // The row is bound rather than one of its parts, because it owns all three widgets the functions
  // touch.
  bindings_->bind(
      row,
      [this, count, minus, shown, plus] {
        const qint64 value = settings_.*count;
        shown->setText(QString::number(value));
        // At an end, the keyboard moves to the other button before this one
        // stops taking it.
        if (value <= kMinKeepCount && minus->hasFocus()) plus->setFocus();
        if (value >= kMaxKeepCount && plus->hasFocus()) minus->setFocus();
        // A step from 2 to 1 leaves the decrease button disabled and the increase button with the
        // focus; a step from 9 to 10 does the reverse. Between the ends both stay enabled.
        minus->setEnabled(value > kMinKeepCount);
        plus->setEnabled(value < kMaxKeepCount);
      },
      [minus, plus] {
        setToolTipAndName(minus, loc().commonDecrease());
        setToolTipAndName(plus, loc().commonIncrease());
      });
  // The count is read when the button is clicked, not when it is made. As update() sets settings_
  // before it waits for storage, quick clicks add up: three on increase take 2 to 5.
  connect(minus, &QToolButton::clicked, this, [this, set, count] { set(settings_.*count - 1); });
  connect(plus, &QToolButton::clicked, this, [this, set, count] { set(settings_.*count + 1); });
  layout->addWidget(minus);
  layout->addWidget(shown);
  layout->addWidget(plus);
  return row;
}

void SettingsScreen::scopeCard(QVBoxLayout* content, QWidget* body) {
  ControlBindings& b = *bindings_;
  content->addWidget(switchRow(
      b, QStringLiteral("settings.includeSubfolders"), text(&AppLocalizations::settingsIncludeSubfoldersTitle),
      text(&AppLocalizations::settingsIncludeSubfoldersSubtitle), valueOf(&AppSettings::includeSubfolders),
      editOf(&AppSettings::Changes::includeSubfolders), body));
  content->addWidget(switchRow(
      b, QStringLiteral("settings.compareAcrossFolders"), text(&AppLocalizations::settingsCompareAcrossFoldersTitle),
      text(&AppLocalizations::settingsCompareAcrossFoldersSubtitle), valueOf(&AppSettings::compareAcrossFolders),
      editOf(&AppSettings::Changes::compareAcrossFolders), body));
  content->addWidget(label(b, text(&AppLocalizations::settingsFileTypesLabel), body, 1.0, QFont::DemiBold));
  content->addWidget(fileTypeChips(body));
  content->addWidget(
      label(b, text(&AppLocalizations::settingsHeicRawExplanationWindows), body, 0.9, QFont::Normal, true));
}

// Makes a chip for the whole set and one for each type. They do not know of each other: after an
// edit they all read the record again, so the first chip follows the single ones and the other way
// round.
QWidget* SettingsScreen::fileTypeChips(QWidget* body) {
  auto* chips = new QWidget(body);
  auto* layout = new FlowLayout(chips);
  // The helper captures by reference and is used only inside this function. The functions it
  // stores take copies, as they run long after it has returned.
  auto chip = [&](const QString& name, Text words, std::function<bool()> on, std::function<void(bool)> toggled) {
    auto* button = new Chip(QString(), Chip::Kind::filter, chips);
    button->setObjectName(QStringLiteral("settings.fileType.") + name);
    bindings_->bind(
        button, [button, on] { button->setSelected(on()); }, [button, words] { button->setText(words()); });
    connect(button, &Chip::clicked, this, [toggled](bool checked) { toggled(checked); });
    layout->addWidget(button);
  };
  // Selected when the record's set contains all types. A click on it replaces the whole set, by
  // the full one or by a default FileTypeSet, and single choices made before are not remembered.
  chip(
      QStringLiteral("all"), text(&AppLocalizations::settingsFileTypeAll),
      [this] { return settings_.fileTypes.containsAll(); },
      [this](bool on) {
        AppSettings::Changes c;
        c.fileTypes = on ? FileTypeSet::all() : FileTypeSet();
        edit(c);
      });
  // The names of the formats are written here and not taken from the catalogue, so they read the
  // same in every language.
  const QList<std::tuple<QString, QString, FileType>> types{
      {QStringLiteral("jpeg"), QStringLiteral("JPEG"), FileType::jpeg},
      {QStringLiteral("png"), QStringLiteral("PNG"), FileType::png},
      {QStringLiteral("heic"), QStringLiteral("HEIC / HEIF"), FileType::heic},
      {QStringLiteral("tiff"), QStringLiteral("TIFF"), FileType::tiff},
      {QStringLiteral("webp"), QStringLiteral("WEBP"), FileType::webp},
      {QStringLiteral("bmp"), QStringLiteral("BMP"), FileType::bmp},
      {QStringLiteral("raw"), QStringLiteral("RAW"), FileType::raw},
  };
  for (const auto& [name, words, type] : types) {
    chip(
        name, [words] { return words; }, [this, type] { return settings_.fileTypes.contains(type); },
        [this, type](bool on) {
          AppSettings::Changes c;
          // Starts from the set in the record and changes one type, which leaves the other chips
          // as they are.
          c.fileTypes = settings_.fileTypes.with(type, on);
          edit(c);
        });
  }
  return chips;
}

void SettingsScreen::appearanceCard(QVBoxLayout* content, QWidget* body) {
  ControlBindings& b = *bindings_;
  // The items, the names and the icons are matched by position, so a new mode needs an entry at
  // the same place in all three lists.
  content->addWidget(segments<AppearanceMode>(
      b, QStringLiteral("settings.appearance"),
      {{AppearanceMode::light, text(&AppLocalizations::settingsAppearanceLight)},
       {AppearanceMode::dark, text(&AppLocalizations::settingsAppearanceDark)},
       {AppearanceMode::system, text(&AppLocalizations::settingsAppearanceSystem)}},
      {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")},
      [this] { return settings_.appearanceMode; }, editOf(&AppSettings::Changes::appearanceMode), body,
      {MaterialIcon::lightMode, MaterialIcon::darkMode, MaterialIcon::brightnessAuto}));
  content->addWidget(label(b, text(&AppLocalizations::settingsLanguageSectionTitle), body, 1.0, QFont::DemiBold));
  content->addWidget(languageChoice(body));
}

QComboBox* SettingsScreen::languageChoice(QWidget* body) {
  auto* language = new QComboBox(body);
  language->setObjectName(QStringLiteral("settings.language"));
  // The empty tag of the first entry stands for the system's language. It must stay first, as an
  // unknown language falls back to index 0.
  const QList<QPair<QString, Text>> languages{
      {QString(), text(&AppLocalizations::settingsLanguageSystem)},
      {QStringLiteral("en"), text(&AppLocalizations::settingsLanguageEnglish)},
      {QStringLiteral("es"), text(&AppLocalizations::settingsLanguageSpanish)},
      {QStringLiteral("fr"), text(&AppLocalizations::settingsLanguageFrench)},
      {QStringLiteral("de"), text(&AppLocalizations::settingsLanguageGerman)},
      {QStringLiteral("zh-Hans"), text(&AppLocalizations::settingsLanguageChineseSimplified)},
      {QStringLiteral("ja"), text(&AppLocalizations::settingsLanguageJapanese)},
      {QStringLiteral("pt-BR"), text(&AppLocalizations::settingsLanguagePortugueseBrazilian)},
      {QStringLiteral("ru"), text(&AppLocalizations::settingsLanguageRussian)},
      {QStringLiteral("ko"), text(&AppLocalizations::settingsLanguageKorean)},
      {QStringLiteral("it"), text(&AppLocalizations::settingsLanguageItalian)},
  };
  // Entries are added without text, and bind() below fills the names in before it picks the
  // current one. The system entry gets an invalid QVariant, which the handler below reads as no
  // language.
  for (const auto& [tag, name] : languages) {
    language->addItem(materialIcon(tag.isEmpty() ? MaterialIcon::brightnessAuto : MaterialIcon::language,
                                   &ColorScheme::onSurfaceVariant),
                      QString(), tag.isEmpty() ? QVariant() : QVariant(tag));
  }
  bindings_->bind(
      language,
      [this, language] {
        // findData() gives -1 for a tag that is not in the list, and max() turns that into 0. A
        // record with an unlisted tag therefore shows the system entry, though the record itself
        // is left as it is.
        const int current = std::max(0, settings_.language ? language->findData(*settings_.language) : 0);
        if (language->currentIndex() != current) language->setCurrentIndex(current);
      },
      [language, languages] {
        // The lambda has its own copy of the list, and position i there is item i of the combo
        // box.
        for (int i = 0; i < languages.size(); ++i) language->setItemText(i, languages[i].second());
        language->setAccessibleName(loc().settingsLanguageSectionTitle());
      });
  // activated comes from a choice made by the user and not from setCurrentIndex(), so showing the
  // record does not start another edit.
  connect(language, &QComboBox::activated, this, [this, language](int index) {
    const QVariant tag = language->itemData(index);
    AppSettings::Changes c;
    c.language = tag.isValid() ? std::optional<QString>(tag.toString()) : std::optional<QString>();
    edit(c);
  });
  return language;
}

void SettingsScreen::dataPrivacyCard(QVBoxLayout* content, QWidget* body) {
  ControlBindings& b = *bindings_;
  content->addWidget(label(b, text(&AppLocalizations::commonTrash), body, 1.0, QFont::DemiBold));
  // A lambda instead of text(), because this message takes the app's name as an argument.
  auto* trashExplanation = label(
      b, [] { return loc().settingsTrashExplanationWindows(kAppName); }, body, 0.9, QFont::Normal, true);
  trashExplanation->setObjectName(QStringLiteral("settings.trashExplanation"));
  content->addWidget(trashExplanation);
  content->addWidget(autoEmptyTrashRow(body));
  content->addWidget(label(b, text(&AppLocalizations::settingsPrivacyLabel), body, 1.0, QFont::DemiBold));
  content->addWidget(label(b, text(&AppLocalizations::settingsPrivacyExplanation), body, 0.9, QFont::Normal, true));
  // This switch is not part of AppSettings. It reads usageEnabled_ and hands its change to Usage,
  // so it does not pass through update(), and resetAllSettings() leaves it alone.
  content->addWidget(switchRow(
      b, QStringLiteral("settings.usageCounts"), text(&AppLocalizations::settingsUsageCountsLabel),
      text(&AppLocalizations::settingsUsageCountsExplanation), [this] { return usageEnabled_; },
      [this](bool on) {
        // Set first, so that the next showAll() finds the field and the switch in agreement.
        usageEnabled_ = on;
        spawnDetached(Usage::setEnabled(on), QStringLiteral("settings_usage"));
      },
      body));
}

QWidget* SettingsScreen::autoEmptyTrashRow(QWidget* body) {
  auto* row = new QWidget(body);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label(*bindings_, text(&AppLocalizations::settingsAutoEmptyTrashLabel), row), 1);
  auto* days = new QComboBox(row);
  days->setObjectName(QStringLiteral("settings.autoEmptyTrash"));
  // The usual periods, and one set outside this screen as it is.
  const auto fill = [this, days] {
    const qint64 stored = settings_.autoEmptyTrashDays;
    // A stored 14 gives five entries, 0, 7, 30, 90 and 14. Once 30 is chosen the list is back to
    // four, and the loop below removes the fifth.
    QList<qint64> periods{0, 7, 30, 90};
    if (!periods.contains(stored)) periods.append(stored);
    // Keeps the combo box silent while its entries are rewritten.
    const QSignalBlocker quiet(days);
    while (days->count() > periods.size()) days->removeItem(days->count() - 1);
    for (int i = 0; i < periods.size(); ++i) {
      const qint64 n = periods[i];
      // 0 days means that the trash is not emptied by itself, so it is shown as never and not as a
      // count.
      const QString words = n == 0 ? loc().settingsNever() : loc().settingsDaysCount(n);
      if (i < days->count()) {
        days->setItemText(i, words);
        days->setItemData(i, n);
      } else {
        days->addItem(words, n);
      }
    }
    // The stored period is found without fail, since it was added above if it was missing.
    const int index = days->findData(stored);
    if (days->currentIndex() != index) days->setCurrentIndex(index);
    days->setAccessibleName(loc().settingsAutoEmptyTrashLabel());
  };
  // The same function serves both passes: the extra entry depends on the record and the words on
  // the language. At first it runs twice, and the second run changes nothing.
  bindings_->bind(days, fill, fill);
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

// Keeps one row per path and changes the rows to match the list, in place of building them anew.
// Rows that stay keep their widgets, and with them the keyboard focus. An empty list shows a line
// of text instead.
void SettingsScreen::recentCard(QVBoxLayout* content, QWidget* body) {
  auto* none = label(*bindings_, text(&AppLocalizations::settingsNoLibrariesYet), body, 1.0, QFont::Normal, true);
  none->setObjectName(QStringLiteral("settings.recent.none"));
  content->addWidget(none);
  auto* rows = new QWidget(body);
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(content->spacing());
  content->addWidget(rows);
  // The rows follow the list: a row that goes hands the keyboard on.
  bindings_->bind(rows, [this, none, rows, rowsLayout] {
    const QStringList& recent = settings_.recentLibraries;
    none->setVisible(recent.isEmpty());
    rows->setVisible(!recent.isEmpty());
    // Rows are known by their path property. Only direct children are looked at, since a row has
    // widgets of its own.
    QHash<QString, QWidget*> existing;
    for (QWidget* row :
         rows->findChildren<QWidget*>(QStringLiteral("settings.recent.row"), Qt::FindDirectChildrenOnly)) {
      existing.insert(row->property("path").toString(), row);
    }
    for (auto it = existing.begin(); it != existing.end();) {
      if (recent.contains(it.key())) {
        ++it;
        continue;
      }
      // The focus is moved before the row is hidden, so that its new place is chosen here and not
      // by Qt.
      DesktopInputRules::moveFocusOutOf(it.value());
      rowsLayout->removeWidget(it.value());
      it.value()->hide();
      // deleteLater() waits for the event loop. Without a parent the row is already out of the
      // findChildren() above, should the binding run again before then.
      it.value()->setParent(nullptr);
      it.value()->deleteLater();
      it = existing.erase(it);
    }
    // Goes through the list in order, so the places before i are settled. With rows B and C and a
    // list A, B, C, a row for A is made and put at 0, which leaves B and C at 1 and 2, where they
    // belong.
    for (int i = 0; i < recent.size(); ++i) {
      QWidget* row = existing.value(recent[i]);
      // A new row binds its button while showAll() may still be running, the case for which run()
      // works on a copy.
      if (!row) row = recentRow(recent[i], rows);
      if (rowsLayout->indexOf(row) != i) {
        rowsLayout->removeWidget(row);
        rowsLayout->insertWidget(i, row);
      }
    }
  });
}

QWidget* SettingsScreen::recentRow(const QString& path, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("settings.recent.row"));
  // recentCard() finds the row again by this property, so it must hold the path exactly as it is
  // in the list.
  row->setProperty("path", path);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new IconView(MaterialIcon::folder, &ColorScheme::onSurfaceVariant, 18, row));
  auto* shown = new QLabel(row);
  showNamesAndPaths(shown);
  // Cut in the middle to 560 pixels, which keeps the start of the path and the folder's name. The
  // width is fixed and measured once; the tooltip and the accessible name carry the full path.
  shown->setText(shown->fontMetrics().elidedText(path, Qt::ElideMiddle, 560));
  shown->setToolTip(path);
  shown->setAccessibleName(path);
  layout->addWidget(shown, 1);
  auto* remove = new QToolButton(row);
  remove->setObjectName(QStringLiteral("settings.recent.remove"));
  remove->setIcon(materialIcon(MaterialIcon::close, &ColorScheme::onSurfaceVariant));
  remove->setAutoRaise(true);
  bindings_->texts(remove, [remove, path] {
    remove->setToolTip(loc().settingsRemoveFromRecentTooltip());
    // Which folder it removes, for a screen reader.
    remove->setAccessibleName(loc().commonActionOnItem(loc().settingsRemoveFromRecentTooltip(), path));
  });
  connect(remove, &QToolButton::clicked, this, [this, path] { removeRecent(path); });
  layout->addWidget(remove);
  // A widget added to a parent that is already on screen starts hidden, so a row made by a later
  // edit has to be shown.
  row->show();
  return row;
}

// Builds a card whose header is a button and whose rows come from fill each time it opens.
// openSections_ holds the ids of the open cards, and the show lambda brings header, holder and
// rows in line with it.
void SettingsScreen::collapsibleCard(const QString& id, MaterialIcon icon, Text title, Fill fill, QWidget* body,
                                     QVBoxLayout* column) {
  QVBoxLayout* inner = nullptr;
  // The empty title keeps sectionCard() from adding its own header row.
  column->addWidget(sectionCard(*bindings_, id, icon, Text(), body, &inner));
  auto* header = new SectionHeaderButton(icon, title(), false, body);
  header->setObjectName(id + QStringLiteral(".header"));
  bindings_->texts(header, [header, title] { header->setText(title()); });
  // The header's own padding lines its icon up with the other cards'.
  inner->setContentsMargins(8, 8, 8, 8);
  inner->addWidget(header);
  auto* holder = new QWidget(body);
  auto* content = new QVBoxLayout(holder);
  // Together with the 8 around the card's layout this makes 16 at the sides and the bottom, as the
  // other cards have.
  content->setContentsMargins(8, 0, 8, 8);
  content->setSpacing(inner->spacing());
  inner->addWidget(holder);
  // Captures copies, because it is called again at each click. fill is a member function pointer
  // and is run on this screen.
  const auto show = [this, id, header, holder, content, fill](bool animate) {
    const bool open = openSections_.contains(id);
    header->setOpen(open, animate);
    header->setAccessibleDescription(open ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    holder->setVisible(open);
    // Its rows are made when it opens and go when it closes.
    if (open && content->isEmpty()) {
      (this->*fill)(content, holder);
      // The holder was made visible before its rows existed, and children added to a visible
      // widget start hidden.
      for (QWidget* child : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
    } else if (!open) {
      // takeAt() passes the layout item to the caller, and deleting the item does not delete its
      // widget, so both are removed. Their bindings drop out at a later pass, once the widgets are
      // destroyed.
      while (QLayoutItem* item = content->takeAt(0)) {
        if (QWidget* w = item->widget()) {
          w->hide();
          // Takes the widget out of the screen's tree at once, so a lookup by name does not find a
          // row that is about to be deleted.
          w->setParent(nullptr);
          w->deleteLater();
        }
        delete item;
      }
    }
  };
  // The first call sets the state without a turn of the chevron.
  show(false);
  connect(header, &QAbstractButton::clicked, this, [this, id, show] {
    if (!openSections_.remove(id)) openSections_.insert(id);
    show(true);
  });
}

// Runs at each opening of the card. The size shown is the last one measured; opening does not
// measure again.
void SettingsScreen::diagnosticsCard(QVBoxLayout* content, QWidget* body) {
  ControlBindings& b = *bindings_;
  content->addWidget(label(
      b, [] { return loc().settingsDiagnosticsExplanation(kAppName); }, body, 0.9));
  auto* size = label(
      b, [this] { return loc().settingsDiagnosticsSizeLabel(formatBytes(diagnosticsBytes_)); }, body, 1.0,
      QFont::DemiBold);
  // refreshDiagnosticsSize() looks for this name to update the label between openings.
  size->setObjectName(QStringLiteral("settings.diagnostics.size"));
  content->addWidget(size);
  content->addWidget(actionRow(
      b, QStringLiteral("settings.diagnostics.share"), text(&AppLocalizations::settingsDiagnosticsShareTitle),
      text(&AppLocalizations::settingsDiagnosticsShareSubtitle), text(&AppLocalizations::diagnosticsShareButton),
      [this] { spawnDetached(shareDiagnostics(), QStringLiteral("diagnostics_share")); }, body));
  content->addWidget(actionRow(
      b, QStringLiteral("settings.diagnostics.save"), text(&AppLocalizations::settingsDiagnosticsSaveTitle),
      text(&AppLocalizations::settingsDiagnosticsSaveSubtitle), text(&AppLocalizations::settingsDiagnosticsSaveButton),
      [this] { spawnDetached(saveDiagnostics(), QStringLiteral("diagnostics_save")); }, body));
  content->addWidget(actionRow(
      b, QStringLiteral("settings.diagnostics.email"), text(&AppLocalizations::settingsDiagnosticsEmailTitle),
      text(&AppLocalizations::settingsDiagnosticsEmailSubtitle),
      text(&AppLocalizations::settingsDiagnosticsEmailButton),
      [this] { spawnDetached(emailSupport(), QStringLiteral("diagnostics_email")); }, body));
  content->addWidget(actionRow(
      b, QStringLiteral("settings.diagnostics.clear"), text(&AppLocalizations::settingsDiagnosticsClearTitle),
      text(&AppLocalizations::settingsDiagnosticsClearSubtitle), text(&AppLocalizations::commonClear),
      [this] { spawnDetached(clearDiagnostics(), QStringLiteral("diagnostics_clear")); }, body));
}

// The first two rows ask before they change anything, the second only if there are kept photos to
// reset. The tour is reset without a question.
void SettingsScreen::resetCard(QVBoxLayout* content, QWidget* body) {
  ControlBindings& b = *bindings_;
  content->addWidget(actionRow(
      b, QStringLiteral("settings.reset.all"), text(&AppLocalizations::settingsResetAllToDefaultsTitle),
      text(&AppLocalizations::settingsResetAllToDefaultsSubtitle), text(&AppLocalizations::commonReset),
      [this] { spawnDetached(resetAllSettings(), QStringLiteral("settings_reset")); }, body));
  content->addWidget(actionRow(
      b, QStringLiteral("settings.reset.keptPhotos"), text(&AppLocalizations::settingsResetKeptPhotosTitle),
      text(&AppLocalizations::settingsResetKeptPhotosSubtitle), text(&AppLocalizations::commonReset),
      [this] { spawnDetached(resetKeptPhotos(), QStringLiteral("kept_reset")); }, body));
  content->addWidget(actionRow(
      b, QStringLiteral("settings.reset.tour"), text(&AppLocalizations::settingsReplayTourTitle),
      text(&AppLocalizations::settingsReplayTourSubtitle), text(&AppLocalizations::settingsReplayButton),
      [this] { spawnDetached(replayCoachMarks(), QStringLiteral("tour_replay")); }, body));
}

void SettingsScreen::shareAndRateCard(QVBoxLayout* content, QWidget* body) {
  ControlBindings& b = *bindings_;
  content->addWidget(actionRow(
      b, QStringLiteral("settings.shareApp"), [] { return loc().commonShareApp(kAppName); },
      text(&AppLocalizations::settingsShareAppSubtitle), text(&AppLocalizations::settingsShareAppButton),
      [this] {
        // The share sheet is placed at this button, or at the screen if it is not found. The cast
        // gives both branches the common type QWidget*.
        auto* button = findChild<QPushButton*>(QStringLiteral("settings.shareApp"));
        spawnDetached(shareApp(button ? static_cast<QWidget*>(button) : this), QStringLiteral("share_app"));
      },
      body));
  // The subtitle and the action name the same store and have to be changed together.
  content->addWidget(actionRow(
      b, QStringLiteral("settings.rateApp"), [] { return loc().commonRateApp(kAppName); },
      [] { return rateStoreSubtitle(loc(), RateStore::microsoftStore); }, text(&AppLocalizations::commonRate),
      [this] { spawnDetached(rateApp(this, RateStore::microsoftStore), QStringLiteral("rate_app")); }, body));
}

void SettingsScreen::aboutCard(QVBoxLayout* content, QWidget* body) {
  // A list row: the information icon, the title and a chevron at the end.
  auto* about = new QPushButton(body);
  about->setObjectName(QStringLiteral("settings.about"));
  // The button has no text of its own, only a label inside it, so a screen reader needs the name
  // set here.
  bindings_->texts(about, [about] { about->setAccessibleName(loc().aboutScreenTitle()); });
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
  auto* aboutTitle = label(*bindings_, text(&AppLocalizations::aboutScreenTitle), about);
  aboutTitle->setWordWrap(false);
  for (QWidget* part : std::initializer_list<QWidget*>{
           new IconView(MaterialIcon::info, &ColorScheme::onSurfaceVariant, 20, about), aboutTitle,
           new IconView(MaterialIcon::chevronRight, &ColorScheme::onSurfaceVariant, 20, about)}) {
    // The parts let the mouse through, so that hover and clicks anywhere on the row reach the
    // button beneath them.
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title takes the spare width, which pushes the chevron to the end.
    aboutRow->addWidget(part, part == aboutTitle ? 1 : 0);
  }
  connect(about, &QPushButton::clicked, this, [this] {
    // The screen may stand outside a navigator, and the click then does nothing.
    if (AppNavigator* navigator = AppNavigator::of(this)) navigator->pushNamed(QStringLiteral("/about"));
  });
  content->addWidget(about);
}

QCoro::Task<> SettingsScreen::shareDiagnostics() {
  AliveGuard guard(this);
  auto* button = findChild<QPushButton*>(QStringLiteral("settings.diagnostics.share"));
  // The anchor is worked out before the wait, as the button goes away if the card is closed
  // meanwhile.
  const QRect anchor = shareAnchor(button ? static_cast<QWidget*>(button) : this);
  co_await shareDiagnosticsBundle(this, anchor);
  if (guard.shown()) refreshDiagnosticsSize();
}

QCoro::Task<> SettingsScreen::saveDiagnostics() {
  AliveGuard guard(this);
  const AppLocalizations& text = loc();
  // The window and not the screen: the file is written even if the user has left the settings, and
  // the message can then still be shown. The pointer becomes null if the window itself is
  // destroyed.
  QPointer<QWidget> host(window());
  try {
    auto asking = FileDialogs::current().saveFile(this, text.settingsDiagnosticsSaveTitle(),
                                                  DiagnosticsBundle::suggestedFileName());
    const std::optional<QString> path = co_await std::move(asking);
    // No path means that no file was chosen, and that ends without a message.
    if (!path) co_return;
    auto saving = DiagnosticsBundle::saveTo(*path);
    const QString saved = co_await std::move(saving);
    if (guard.shown()) refreshDiagnosticsSize();
    if (host)
      showScreenMessage(host, text.settingsDiagnosticsSavedSnackbar(saved),
                        QStringLiteral("settings.diagnosticsSaved"));
  } catch (...) {
    // With the screen gone there is nowhere to show the error, so it is reported under the task's
    // name instead.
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
  // Both parts are encoded by hand, as fromEncoded() expects. The @ is excepted, or it would
  // become %40; the spaces of the subject become %20.
  const QUrl mail = QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(supportEmail, "@") +
                                      "?subject=" + QUrl::toPercentEncoding(QStringLiteral("Zandel problem report")));
  bool opened = false;
  try {
    opened = openExternalUrl(mail);
  } catch (...) {
    opened = false;
  }
  if (opened || !guard.shown()) co_return;
  // Without a mail program the address is put on the clipboard, and the message says so.
  QGuiApplication::clipboard()->setText(supportEmail);
  showScreenMessage(this, loc().settingsDiagnosticsEmailCopiedSnackbar(supportEmail),
                    QStringLiteral("settings.emailCopied"));
}

QCoro::Task<> SettingsScreen::clearDiagnostics() {
  AliveGuard guard(this);
  // The log is cleared first, then the staged bundle. The size is measured and the message shown
  // after both are done.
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
  // The numbers 0 and 1 are what the dialog returns for each button. Only 1 goes on; cancel or
  // another answer leaves the settings alone.
  setup.buttons << DialogButton{loc().commonCancel(), QStringLiteral("settings.resetAll.cancel"), 0,
                                DialogButton::Style::text, true}
                << DialogButton{loc().commonReset(), QStringLiteral("settings.resetAll.confirm"), 1,
                                DialogButton::Style::filled, false};
  auto asking = askChoice(this, setup);
  const int answer = co_await std::move(asking);
  if (!guard.shown() || answer != 1) co_return;
  AppSettings defaults;
  // The list of recent libraries survives the reset, as it is carried over into the fresh record.
  defaults.recentLibraries = settings_.recentLibraries;
  // Goes through update() like any edit, so the controls, the theme and the language follow, and
  // the changes are counted and saved in one step.
  co_await update(defaults);
}

QCoro::Task<> SettingsScreen::resetKeptPhotos() {
  AliveGuard guard(this);
  const AppLocalizations& text = loc();
  // A call set for testing takes the place of the real one if there is one.
  auto counting = keptPhotoCalls().count ? keptPhotoCalls().count() : countKeptPhotos();
  const std::int64_t count = co_await std::move(counting);
  if (!guard.shown()) co_return;
  // With nothing to reset, a message takes the place of the question.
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
  // The namespace is needed: inside this class the bare name means this very coroutine, which
  // would call itself.
  auto resetting = keptPhotoCalls().reset ? keptPhotoCalls().reset() : zandel::resetKeptPhotos();
  // The message gives the number that was cleared, which can differ from the one counted before
  // the question.
  const std::int64_t cleared = co_await std::move(resetting);
  if (guard.shown())
    showScreenMessage(this, text.settingsResetKeptPhotosSnackbar(cleared), QStringLiteral("settings.keptReset"));
}

QCoro::Task<> SettingsScreen::replayCoachMarks() {
  AliveGuard guard(this);
  Usage::count(UsageCounter::helpOpened);
  co_await CoachMarkController::instance().resetAll();
  // Comes after resetAll() has finished, so that the marks are tried in their reset state. It does
  // not need the screen and runs even if that has been left; only the message depends on the
  // guard.
  CoachMarkManager::instance().retryPending();
  if (guard.shown())
    showScreenMessage(this, loc().settingsReplayTourSnackbar(), QStringLiteral("settings.tourReplayed"));
}

}  // namespace zandel
