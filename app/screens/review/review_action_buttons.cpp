/*
 * Turns clicks on a photo's three buttons into signals and shows the decision handed to bind. A
 * click changes nothing here: icons, tooltips and the enabled state follow only when the owner
 * calls bind again. Until the first bind the buttons have no icons or tooltips.
 */
#include "screens/review/review_action_buttons.h"

#include <QHBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "screens/review/review_colors.h"
#include "screens/review/review_icons.h"

namespace zandel {

ReviewActionButtons::ReviewActionButtons(QWidget* parent)
    : QWidget(parent), keep_(new QToolButton(this)), delete_(new QToolButton(this)), keepOnly_(new QToolButton(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  keep_->setObjectName(QStringLiteral("photoCard.keep"));
  delete_->setObjectName(QStringLiteral("photoCard.delete"));
  keepOnly_->setObjectName(QStringLiteral("photoCard.keepOnly"));
  for (QToolButton* b : {keep_, delete_, keepOnly_}) {
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    b->setMinimumSize(36, 36);
    row->addWidget(b);
  }
  // The signal is the same whether or not the photo is already kept, so the receiver has to tell
  // the two cases apart from its own state.
  connect(keep_, &QToolButton::clicked, this, [this] { emit actionRequested(PhotoAction::keep); });
  connect(delete_, &QToolButton::clicked, this, [this] { emit actionRequested(PhotoAction::remove); });
  connect(keepOnly_, &QToolButton::clicked, this, [this] { emit keepOnlyThisRequested(); });
}

// An empty decision equals neither action, so both flags are false and the plain icons show with
// delete enabled.
void ReviewActionButtons::bind(std::optional<PhotoAction> decision, bool keepOnlyThis) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const bool kept = decision == PhotoAction::keep;
  const bool marked = decision == PhotoAction::remove;
  keep_->setIcon(
      reviewIcon(kept ? ReviewIcon::checkCircleFilled : ReviewIcon::checkCircle, review_colors::keepGreen()));
  keep_->setToolTip(kept ? l10n.photoCardUndoKeep() : l10n.photoCardKeep());
  delete_->setIcon(reviewIcon(marked ? ReviewIcon::trashPending : ReviewIcon::trash,
                              kept ? QColor(0x9E, 0x9E, 0x9E) : review_colors::deleteRed()));
  // While the photo is kept, a click on delete emits nothing; the grey icon and the tooltip follow
  // the same flag.
  delete_->setEnabled(!kept);
  delete_->setToolTip(kept     ? l10n.photoCardDeleteTooltipMarkedKeep()
                      : marked ? l10n.photoCardDeleteTooltipPendingUnlocked()
                               : l10n.photoCardDeleteTooltipMark());
  keepOnly_->setVisible(keepOnlyThis);
  keepOnly_->setIcon(reviewIcon(ReviewIcon::doubleCheck, review_colors::blueGrey()));
  keepOnly_->setToolTip(l10n.photoCardKeepOnlyThisTooltip());
  // Copies the tooltips, so it must come after all three are set; the buttons have no text of
  // their own for a screen reader.
  for (QToolButton* b : {keep_, delete_, keepOnly_}) b->setAccessibleName(b->toolTip());
}

}  // namespace zandel
