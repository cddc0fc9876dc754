/*
 * Builds the review's three dialogs in code and leaves the work behind their answers to others.
 * The two question dialogs report through their result code: accept-all closes with a code of its
 * own for each scope, which scopeOf turns back into a scope, and the clear dialog uses plain
 * accept and reject. The grouping sheet is live instead: its tile sends picks straight to the
 * ReviewState, and refresh reads the outcome back whenever the state signals a change.
 */
#include "screens/review/review_dialogs.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "l10n/app_localizations_ext.h"
#include "widgets/modal_dialog.h"

namespace zandel {
namespace {

QLabel* wrapped(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// Builds one line from a name and two counts. With name N, 4 keeps and 9 deletes it reads N, a
// colon, the localized text for 4 keeps, a comma, and the localized text for 9 deletes.
QString scopeLine(const QString& name, int keeps, int deletes) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  return name + QStringLiteral(": ") + l10n.reviewScreenKeepPhotoCount(keeps) + QStringLiteral(", ") +
         l10n.reviewScreenDeletePhotoCount(deletes);
}

}  // namespace

AcceptAllSuggestionsDialog::AcceptAllSuggestionsDialog(const AcceptAllCounts& counts, QWidget* parent)
    : QDialog(parent) {
  styleDialogSurface(this);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  setObjectName(QStringLiteral("review.acceptAllDialog"));
  setWindowTitle(l10n.reviewScreenAcceptAllSuggestionsText());
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(l10n.reviewScreenAcceptAllSuggestionsText(), this);
  QFont f = title->font();
  // Scales the label's own font, so the title follows the font size in use: 10 pt becomes 13.5 pt.
  f.setPointSizeF(f.pointSizeF() * 1.35);
  title->setFont(f);
  column->addWidget(title);
  column->addWidget(wrapped(l10n.reviewScreenAcceptAllDialogIntro(), this));
  auto* prompt = new QLabel(l10n.reviewScreenAcceptAllScopePrompt(), this);
  QFont bold = prompt->font();
  bold.setWeight(QFont::DemiBold);
  prompt->setFont(bold);
  column->addSpacing(8);
  column->addWidget(prompt);
  // The tab is offered if it has a name and at least one suggestion: 0 keeps and 3 deletes show
  // it, 0 and 0 hide it. tabName may be empty otherwise, so it is read only where tabShown holds,
  // both for the line here and for the button further down.
  const bool tabShown = counts.tabName && counts.tabKeepCount + counts.tabDeleteCount > 0;
  if (tabShown) {
    auto* line = wrapped(scopeLine(*counts.tabName, counts.tabKeepCount, counts.tabDeleteCount), this);
    line->setObjectName(QStringLiteral("review.acceptAllTabLine"));
    column->addWidget(line);
  }
  auto* everywhereLine =
      wrapped(scopeLine(l10n.reviewScreenAcceptAllEverywhereLabel(), counts.allKeepCount, counts.allDeleteCount), this);
  everywhereLine->setObjectName(QStringLiteral("review.acceptAllEverywhereLine"));
  column->addWidget(everywhereLine);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(l10n.commonCancel(), this);
  cancel->setObjectName(QStringLiteral("review.acceptAllCancel"));
  buttons->addWidget(cancel);
  // Rejecting closes with QDialog's own code 0, as Escape does, and scopeOf reads that as no
  // answer.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  if (tabShown) {
    auto* tab = new QPushButton(l10n.reviewScreenAcceptAllThisTabButton(*counts.tabName), this);
    tab->setObjectName(QStringLiteral("review.acceptAllThisTab"));
    buttons->addWidget(tab);
    connect(tab, &QPushButton::clicked, this, [this] { done(kCurrentTab); });
  }
  auto* everywhere = new QPushButton(l10n.reviewScreenAcceptAllEverywhereLabel(), this);
  everywhere->setObjectName(QStringLiteral("review.acceptAllEverywhere"));
  // Enter picks this button unless another push button has the focus.
  everywhere->setDefault(true);
  buttons->addWidget(everywhere);
  connect(everywhere, &QPushButton::clicked, this, [this] { done(kEverywhere); });
  column->addLayout(buttons);
  // The wrapped labels get taller as they get narrower, so the width is held between 420 and 560
  // px to keep the text readable.
  setMinimumWidth(420);
  setMaximumWidth(560);
}

// The two codes start at 2 because QDialog uses 0 for rejected and 1 for accepted. A dialog that
// was cancelled or closed with a plain accept therefore never looks like a chosen scope.
std::optional<AcceptAllScope> AcceptAllSuggestionsDialog::scopeOf(int result) {
  if (result == kCurrentTab) return AcceptAllScope::currentTab;
  if (result == kEverywhere) return AcceptAllScope::everywhere;
  return std::nullopt;
}

// Only asks the question: nothing is cleared here, and the caller acts on an accepted result. The
// count is used for the body text alone. No button is made the default explicitly, unlike in the
// accept-all dialog.
ClearPendingDeletesDialog::ClearPendingDeletesDialog(int count, QWidget* parent) : QDialog(parent) {
  styleDialogSurface(this);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  setObjectName(QStringLiteral("review.clearPendingDialog"));
  setWindowTitle(l10n.reviewScreenClearPendingDialogTitle());
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(l10n.reviewScreenClearPendingDialogTitle(), this);
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 1.35);
  title->setFont(f);
  column->addWidget(title);
  column->addWidget(wrapped(l10n.reviewScreenClearPendingDialogBody(count), this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(l10n.commonCancel(), this);
  cancel->setObjectName(QStringLiteral("review.clearPendingCancel"));
  auto* clear = new QPushButton(l10n.reviewScreenClearAllButton(), this);
  clear->setObjectName(QStringLiteral("review.clearPendingConfirm"));
  buttons->addWidget(cancel);
  buttons->addWidget(clear);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(clear, &QPushButton::clicked, this, &QDialog::accept);
  column->addLayout(buttons);
  setMinimumWidth(400);
  setMaximumWidth(540);
}

// The sheet keeps a plain pointer to the state, which must live as long as the sheet can refresh.
// The tile is created in the body because it needs the localized labels and the current
// sensitivity.
GroupingSheet::GroupingSheet(ReviewState* state, QWidget* parent)
    : QDialog(parent), state_(state), level_(new QLabel(this)), strip_(new QProgressBar(this)) {
  styleDialogSurface(this);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  setObjectName(QStringLiteral("review.groupingSheet"));
  setWindowTitle(l10n.settingsSimilarSensitivityTitle());
  tile_ = new SensitivityTile({.title = l10n.settingsSimilarSensitivityTitle(),
                               .lowLabel = l10n.settingsConservativeLabel(),
                               .balancedLabel = l10n.commonBalanced(),
                               .highLabel = l10n.settingsAggressiveLabel(),
                               .value = state_->settings().duplicateSensitivity,
                               .semanticsPrefix = QStringLiteral("review.sensitivityPreset")},
                              this);
  tile_->setObjectName(QStringLiteral("review.sensitivityTile"));
  level_->setObjectName(QStringLiteral("review.sensitivityLevel"));
  // A range of 0 to 0 makes the bar show endless motion, as regrouping reports no progress figure
  // here, just running or not.
  strip_->setRange(0, 0);
  strip_->setTextVisible(false);
  strip_->setFixedHeight(3);
  QSizePolicy keep = strip_->sizePolicy();
  // The hidden strip keeps its place in the layout, so the sheet does not jump by the strip's
  // height when regrouping starts or ends.
  keep.setRetainSizeWhenHidden(true);
  strip_->setSizePolicy(keep);
  auto* column = new QVBoxLayout(this);
  column->addWidget(level_, 0, Qt::AlignRight);
  column->addWidget(tile_);
  column->addWidget(strip_);
  auto* done = new QPushButton(l10n.commonDone(), this);
  done->setObjectName(QStringLiteral("review.groupingDone"));
  done->setFlat(true);
  column->addWidget(done, 0, Qt::AlignRight);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  // The sheet stores no value of its own. Both tile signals go to the state, and the sheet hears
  // of the result through the signals connected below.
  connect(tile_, &SensitivityTile::changed, state_, &ReviewState::onDuplicateSensitivityChanged);
  connect(tile_, &SensitivityTile::committed, state_, &ReviewState::onDuplicateSensitivityPicked);
  connect(state_, &ReviewState::settingsChanged, this, &GroupingSheet::refresh);
  // This signal comes once per batch of changes, so a bulk write does not refresh the sheet for
  // each photo.
  connect(&state_->decisions(), &ReviewDecisions::revisionChanged, this, &GroupingSheet::refresh);
  connect(state_, &ReviewState::reclusteringChanged, this, &GroupingSheet::refresh);
  setMinimumWidth(420);
  // The signals report later changes only, so the first texts and the strip's visibility are set
  // by hand.
  refresh();
}

// Reads everything again from the state whichever signal came, so the three sources need no
// handlers of their own and a repeated call does no harm.
void GroupingSheet::refresh() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const ReviewTabs& tabs = state_->tabs();
  tile_->setValue(state_->settings().duplicateSensitivity);
  level_->setText(state_->groupingLevelLabel());
  // The caption counts what the similar tab shows now, whichever tab the sheet was opened from.
  // Its two numbers are localized first and then placed into one combined text.
  tile_->setCaption(l10n.reviewScreenSimilarTabValueLabel(
      l10n.scanSummaryScreenGroupsCount(tabs.visibleGroupCount(SwipeTabKind::similar)),
      l10n.scanSummaryScreenPhotosCount(tabs.visiblePhotoCount(SwipeTabKind::similar))));
  strip_->setVisible(state_->reclustering());
}

}  // namespace zandel
