/*
 * Counts big cleanups in the preferences store and, when the policy allows it, lays a share banner
 * across the top of the given widget. maybeShowSharePrompt() reads the counters and the clock,
 * asks SharePromptPolicy, records the show and then creates the banner. Putting it off removes
 * only this banner, while refusing for good or sharing without a failure also stores the done
 * flag, which ends the prompts. Widgets can vanish while a coroutine waits, so they are checked
 * again afterwards.
 */
#include "widgets/share_prompt.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "services/app_info/package_info.h"
#include "services/core/async.h"
#include "services/core/clock.h"
#include "services/storage/preferences_store.h"
#include "shell/alive_guard.h"
#include "widgets/modal_dialog.h"
#include "widgets/share_and_rate.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/icon_view.h"

namespace zandel {
namespace {

const QString kBigCleanups = QStringLiteral("share_prompt_big_cleanups");
const QString kShows = QStringLiteral("share_prompt_shows");
const QString kLastShown = QStringLiteral("share_prompt_last_shown_ms");
const QString kDone = QStringLiteral("share_prompt_done");

// Cut to whole milliseconds since the epoch, the unit in which the last show is stored.
QDateTime clockNow() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms);
}

}  // namespace

// Either measure is enough: many small photos or a few large files.
bool SharePromptPolicy::isBigCleanup(qint64 freedBytes, qint64 deletedCount) {
  return deletedCount >= kBigCleanupPhotos || freedBytes >= kBigCleanupBytes;
}

bool SharePromptPolicy::shouldShow(qint64 bigCleanups, bool done, const std::optional<QDateTime>& lastShown,
                                   const QDateTime& now, qint64 shows) {
  // The first big cleanup never prompts. The last test is the same as shows >= kMaxShows, so the
  // prompt appears at most kMaxShows times.
  if (done || bigCleanups < 2 || shows > kMaxShows - 1) return false;
  if (!lastShown) return true;
  // A last show in the future counts as too recent.
  return lastShown->msecsTo(now) >= kMinimumGapDays * 24 * 60 * 60 * 1000;
}

SharePromptBanner::SharePromptBanner(qint64 deletedCount, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("sharePrompt.banner"));
  setAutoFillBackground(true);
  setFrameShape(QFrame::StyledPanel);
  setThemedColor(this, QPalette::Window, &ColorScheme::surfaceContainer);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  setAccessibleName(l10n.sharePromptTitle(deletedCount));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(16);
  layout->addWidget(new IconView(MaterialIcon::favorite, &ColorScheme::primary, 24, this), 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(l10n.sharePromptTitle(deletedCount), this);
  title->setObjectName(QStringLiteral("sharePrompt.title"));
  QFont titleFont = title->font();
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  auto* body = new QLabel(l10n.sharePromptBody(kAppName), this);
  body->setObjectName(QStringLiteral("sharePrompt.body"));
  body->setWordWrap(true);
  texts->addWidget(title);
  texts->addWidget(body);
  layout->addLayout(texts, 1);

  auto* never = new QPushButton(l10n.sharePromptNever(), this);
  never->setObjectName(QStringLiteral("sharePrompt.never"));
  never->setFlat(true);
  connect(never, &QPushButton::clicked, this, &SharePromptBanner::endForGood);
  auto* later = new QPushButton(l10n.commonLater(), this);
  later->setObjectName(QStringLiteral("sharePrompt.later"));
  later->setFlat(true);
  // Nothing needs storing here: the show was recorded before the banner appeared, so the minimum
  // gap already counts from it.
  connect(later, &QPushButton::clicked, this, &QObject::deleteLater);
  auto* shareButton = new QPushButton(l10n.commonShareApp(kAppName), this);
  shareButton->setObjectName(QStringLiteral("sharePrompt.share"));
  styleFilledButton(shareButton);
  connect(shareButton, &QPushButton::clicked, this,
          [this, shareButton] { spawnDetached(share(shareButton), QStringLiteral("share_prompt")); });
  layout->addWidget(never, 0, Qt::AlignVCenter);
  layout->addWidget(later, 0, Qt::AlignVCenter);
  layout->addWidget(shareButton, 0, Qt::AlignVCenter);

  // `parent` must not be null. The banner sets its own geometry in place() and therefore has to
  // follow the parent's resizes.
  parent->installEventFilter(this);
  place();
}

QCoro::Task<> SharePromptBanner::share(QWidget* anchor) {
  AliveGuard guard(this);
  co_await shareApp(anchor);
  // The banner may have gone while the share was open, so the guard is asked before it is touched.
  // If shareApp() throws, this line is not reached and the banner stays.
  if (guard.shown()) endForGood();
}

void SharePromptBanner::endForGood() {
  // Hidden at once but deleted only from the event loop, because the click handler of a child
  // button may still be running.
  hide();
  deleteLater();
  // The lambda captures nothing, since its coroutine may go on after this method has returned and
  // both the lambda and the banner are gone.
  auto store = []() -> QCoro::Task<> {
    PreferencesStore* prefs = co_await PreferencesStore::obtain();
    co_await prefs->setBool(kDone, true);
  };
  spawnDetached(store(), QStringLiteral("share_prompt"));
}

void SharePromptBanner::place() {
  QWidget* host = parentWidget();
  const int width = std::max(0, host->width());
  // The wrapped body makes the height depend on the width; the size hint steps in when
  // heightForWidth() gives no positive height.
  resize(width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
  move(0, 0);
  raise();
}

bool SharePromptBanner::eventFilter(QObject* watched, QEvent* event) {
  // Only watches: the event still reaches the parent.
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QFrame::eventFilter(watched, event);
}

QCoro::Task<bool> maybeShowSharePrompt(QWidget* context, qint64 freedBytes, qint64 deletedCount) {
  if (!SharePromptPolicy::isBigCleanup(freedBytes, deletedCount)) co_return false;
  // Becomes null if the widget is destroyed during one of the waits below.
  QPointer<QWidget> screen(context);
  PreferencesStore* prefs = co_await PreferencesStore::obtain();
  // Counted before the policy is asked, so a cleanup that shows nothing still counts. With 1
  // stored, this run makes it 2, the least the policy accepts.
  const qint64 bigCleanups = prefs->getInt(kBigCleanups).value_or(0) + 1;
  co_await prefs->setInt(kBigCleanups, bigCleanups);

  const qint64 shows = prefs->getInt(kShows).value_or(0);
  std::optional<QDateTime> lastShown;
  if (const auto ms = prefs->getInt(kLastShown)) lastShown = QDateTime::fromMSecsSinceEpoch(*ms);
  const bool done = prefs->getBool(kDone).value_or(false);
  const QDateTime now = clockNow();
  if (!SharePromptPolicy::shouldShow(bigCleanups, done, lastShown, now, shows) || !screen) co_return false;

  // Recorded before the banner exists. If the widget goes during these two writes, the call
  // returns false with the show already counted.
  co_await prefs->setInt(kShows, shows + 1);
  co_await prefs->setInt(kLastShown, now.toMSecsSinceEpoch());
  if (!screen) co_return false;

  auto* banner = new SharePromptBanner(deletedCount, screen);
  banner->show();
  co_return true;
}

}  // namespace zandel
