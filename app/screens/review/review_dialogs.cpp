#include "screens/review/review_dialogs.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "l10n/app_localizations_ext.h"

namespace zandel {
namespace {

QLabel* wrapped(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

QString scopeLine(const QString& name, int keeps, int deletes) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  return name + QStringLiteral(": ") + l10n.reviewScreenKeepPhotoCount(keeps) + QStringLiteral(", ") +
         l10n.reviewScreenDeletePhotoCount(deletes);
}

}  // namespace

AcceptAllSuggestionsDialog::AcceptAllSuggestionsDialog(const AcceptAllCounts& counts, QWidget* parent)
    : QDialog(parent) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  setObjectName(QStringLiteral("review.acceptAllDialog"));
  setWindowTitle(l10n.reviewScreenAcceptAllSuggestionsText());
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(l10n.reviewScreenAcceptAllSuggestionsText(), this);
  QFont f = title->font();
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
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  if (tabShown) {
    auto* tab = new QPushButton(l10n.reviewScreenAcceptAllThisTabButton(*counts.tabName), this);
    tab->setObjectName(QStringLiteral("review.acceptAllThisTab"));
    buttons->addWidget(tab);
    connect(tab, &QPushButton::clicked, this, [this] { done(kCurrentTab); });
  }
  auto* everywhere = new QPushButton(l10n.reviewScreenAcceptAllEverywhereLabel(), this);
  everywhere->setObjectName(QStringLiteral("review.acceptAllEverywhere"));
  everywhere->setDefault(true);
  buttons->addWidget(everywhere);
  connect(everywhere, &QPushButton::clicked, this, [this] { done(kEverywhere); });
  column->addLayout(buttons);
  setMinimumWidth(420);
  setMaximumWidth(560);
}

std::optional<AcceptAllScope> AcceptAllSuggestionsDialog::scopeOf(int result) {
  if (result == kCurrentTab) return AcceptAllScope::currentTab;
  if (result == kEverywhere) return AcceptAllScope::everywhere;
  return std::nullopt;
}

ClearPendingDeletesDialog::ClearPendingDeletesDialog(int count, QWidget* parent) : QDialog(parent) {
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

GroupingSensitivityControl::GroupingSensitivityControl(QWidget* parent)
    : QWidget(parent),
      slider_(new QSlider(Qt::Horizontal, this)),
      level_(new QLabel(this)),
      caption_(new QLabel(this)) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  setObjectName(QStringLiteral("review.sensitivityTile"));
  slider_->setObjectName(QStringLiteral("review.sensitivitySlider"));
  slider_->setRange(0, 100);
  level_->setObjectName(QStringLiteral("review.sensitivityLevel"));
  caption_->setObjectName(QStringLiteral("review.sensitivityCaption"));
  caption_->setForegroundRole(QPalette::PlaceholderText);
  auto* column = new QVBoxLayout(this);
  auto* titleRow = new QHBoxLayout;
  auto* title = new QLabel(l10n.settingsSimilarSensitivityTitle(), this);
  QFont f = title->font();
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  titleRow->addWidget(title, 1);
  titleRow->addWidget(level_);
  column->addLayout(titleRow);
  column->addWidget(slider_);
  auto* presets = new QHBoxLayout;
  const std::pair<QString, double> chips[] = {
      {l10n.settingsConservativeLabel(), 0.2}, {l10n.commonBalanced(), 0.5}, {l10n.settingsAggressiveLabel(), 0.8}};
  for (const auto& [label, value] : chips) {
    auto* chip = new QPushButton(label, this);
    chip->setObjectName(QStringLiteral("review.sensitivityPreset.%1").arg(value));
    chip->setFlat(true);
    const double v = value;
    connect(chip, &QPushButton::clicked, this, [this, v] {
      setValue(v);
      emit committed(v);
    });
    presets->addWidget(chip);
  }
  column->addLayout(presets);
  column->addWidget(caption_);
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    value_ = position / 100.0;
    if (slider_->isSliderDown()) emit changed(value_);
  });
  connect(slider_, &QSlider::sliderReleased, this, [this] { emit committed(value_); });
}

void GroupingSensitivityControl::setValue(double value) {
  value_ = value;
  const QSignalBlocker block(slider_);
  slider_->setValue(static_cast<int>(std::lround(value * 100)));
}

void GroupingSensitivityControl::setCaption(const QString& caption) { caption_->setText(caption); }
void GroupingSensitivityControl::setLevel(const QString& level) { level_->setText(level); }

GroupingSheet::GroupingSheet(ReviewState* state, QWidget* parent)
    : QDialog(parent), state_(state), tile_(new GroupingSensitivityControl(this)), strip_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("review.groupingSheet"));
  setWindowTitle(AppLocalizationsX::l10n().settingsSimilarSensitivityTitle());
  strip_->setRange(0, 0);
  strip_->setTextVisible(false);
  strip_->setFixedHeight(3);
  QSizePolicy keep = strip_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  strip_->setSizePolicy(keep);
  auto* column = new QVBoxLayout(this);
  column->addWidget(tile_);
  column->addWidget(strip_);
  auto* done = new QPushButton(AppLocalizationsX::l10n().commonDone(), this);
  done->setObjectName(QStringLiteral("review.groupingDone"));
  done->setFlat(true);
  column->addWidget(done, 0, Qt::AlignRight);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  connect(tile_, &GroupingSensitivityControl::changed, state_, &ReviewState::onDuplicateSensitivityChanged);
  connect(tile_, &GroupingSensitivityControl::committed, state_, &ReviewState::onDuplicateSensitivityPicked);
  connect(&state_->decisions(), &ReviewDecisions::revisionChanged, this, &GroupingSheet::refresh);
  connect(state_, &ReviewState::reclusteringChanged, this, &GroupingSheet::refresh);
  setMinimumWidth(420);
  refresh();
}

void GroupingSheet::refresh() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const ReviewTabs& tabs = state_->tabs();
  if (!tile_->findChild<QSlider*>()->isSliderDown()) tile_->setValue(state_->settings().duplicateSensitivity);
  tile_->setLevel(state_->groupingLevelLabel());
  tile_->setCaption(l10n.reviewScreenSimilarTabValueLabel(
      l10n.scanSummaryScreenGroupsCount(tabs.visibleGroupCount(SwipeTabKind::similar)),
      l10n.scanSummaryScreenPhotosCount(tabs.visiblePhotoCount(SwipeTabKind::similar))));
  strip_->setVisible(state_->reclustering());
}

}  // namespace zandel
