/*
 * Keeps a trash button's dot in step with the trash summary. Construction starts refresh(), which
 * loads the summary, tests it against the thresholds and stores the outcome in showBadge_, the one
 * flag paintEvent() reads. A click waits for the opener to finish, then refreshes again.
 */
#include "widgets/trash_icon_button.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "services/trash/trash_maintenance.h"
#include "shell/alive_guard.h"
#include "widgets/accessible_text.h"
#include "widgets/coach_marks/coach_mark_anchor.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

constexpr int kBadgeEntries = 20;
constexpr qint64 kBadgeBytes = 1073741824;
constexpr int kDot = 8;

// One source shared by all buttons; while it is empty, refresh() calls loadTrashSummary().
std::function<QCoro::Task<TrashSummary>()>& summarySource() {
  static std::function<QCoro::Task<TrashSummary>()> source;
  return source;
}

}  // namespace

bool trashBadgeShown(const TrashSummary& summary) {
  return summary.count >= kBadgeEntries || summary.bytes >= kBadgeBytes;
}

TrashIconButton::TrashIconButton(TrashOpener openTrash, QWidget* parent)
    : QToolButton(parent), openTrash_(std::move(openTrash)) {
  setObjectName(QStringLiteral("nav.trash"));
  setToolTipAndName(this, AppLocalizationsX::l10n().commonTrash());
  setAutoRaise(true);
  setIcon(materialIcon(MaterialIcon::deleteOutline, &ColorScheme::onSurfaceVariant));
  setIconSize(QSize(22, 22));
  connect(this, &QToolButton::clicked, this, &TrashIconButton::openTrash);
  spawnDetached(refresh(), QStringLiteral("trash_badge"));
}

void TrashIconButton::setSummarySourceForTesting(std::function<QCoro::Task<TrashSummary>()> source) {
  summarySource() = std::move(source);
}

QCoro::Task<> TrashIconButton::refresh() {
  AliveGuard guard(this);
  TrashSummary summary;
  try {
    auto loading = summarySource() ? summarySource()() : loadTrashSummary();
    summary = co_await std::move(loading);
  } catch (...) {
    co_return;
  }
  // The button may be gone after the wait, so the guard is asked before any member is touched.
  if (!guard.shown()) co_return;
  const bool shown = trashBadgeShown(summary);
  // With the answer unchanged, the coach mark anchor stays and nothing is repainted.
  if (shown == showBadge_) co_return;
  showBadge_ = shown;
  if (shown && !coachMark_) coachMark_ = new CoachMarkAnchor(CoachMarkId::trashBadge, this);
  // The QPointer clears itself on deletion, so the next time the dot shows a new anchor is made.
  if (!shown) delete coachMark_;
  update();
}

// A click handler cannot await, so the coroutine runs detached.
void TrashIconButton::openTrash() { spawnDetached(openTrashAndRefresh(), QStringLiteral("trash_open")); }

QCoro::Task<> TrashIconButton::openTrashAndRefresh() {
  AliveGuard guard(this);
  auto opening = openTrash_(this);
  co_await std::move(opening);
  // The badge is read again once the trash has closed.
  if (!guard.alive()) co_return;
  co_await refresh();
}

void TrashIconButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  if (!showBadge_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(schemeColor(colorSchemeOf(this).error));
  const QRect icon((width() - iconSize().width()) / 2, (height() - iconSize().height()) / 2, iconSize().width(),
                   iconSize().height());
  // The dot overhangs the icon's top right corner. In a 40x40 button the 22-pixel icon starts at 9
  // and right() is 30, so the dot spans 24 to 32 across and 7 to 15 down.
  painter.drawEllipse(QRectF(icon.right() - kDot + 2, icon.top() - 2, kDot, kDot));
}

}  // namespace zandel
