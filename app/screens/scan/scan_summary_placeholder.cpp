/*
 * Builds a plain column of totals, root folders and a button from the page arguments, all in the
 * constructor; the arguments aren't kept, so later changes to them don't show.
 */
#include "screens/scan/scan_summary_placeholder.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "shell/app_navigator.h"
#include "widgets/text_styles.h"

namespace zandel {
namespace {

template <class T>
qint64 wireListSize(const WireList<T>& list) {
  // A list that is absent from the summary counts as 0, the same as an empty one.
  return list ? qint64(list->size()) : 0;
}

}  // namespace

ScanSummaryPlaceholder::ScanSummaryPlaceholder(const ScanSummaryPageArgs& args, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("summary.placeholder"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(12);
  const ScanSummaryDto& s = args.summary;
  auto* totals = new QLabel(this);
  totals->setObjectName(QStringLiteral("summary.totals"));
  // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order of the
  // markers.
  totals->setText(QStringLiteral("%1 photos · %2 groups · %3 screenshots · %4 unusable · %5 ungrouped")
                      .arg(s.totalPhotos)
                      .arg(wireListSize(s.groups))
                      .arg(wireListSize(s.screenshots))
                      .arg(wireListSize(s.unusable))
                      .arg(wireListSize(s.ungrouped)));
  applyTextStyle(totals, TextStyle::titleMedium);
  column->addWidget(totals);
  auto* roots = new QLabel(args.roots.join(QLatin1Char('\n')), this);
  roots->setObjectName(QStringLiteral("summary.roots"));
  column->addWidget(roots);
  auto* back = new QPushButton(AppLocalizationsX::l10n().commonDone(), this);
  back->setObjectName(QStringLiteral("summary.back"));
  connect(back, &QPushButton::clicked, this, [this] {
    // The navigator is looked up at the click, not at construction, and without one the click does
    // nothing.
    if (auto* navigator = AppNavigator::of(this)) navigator->popPage(this);
  });
  column->addWidget(back, 0, Qt::AlignLeft);
  // The stretch takes the spare height, keeping the rows at the top.
  column->addStretch(1);
}

}  // namespace zandel
