/*
 * Shows the state of an update checker it does not own and starts checks on it. A click runs
 * check(), which spawns the check with its dialog texts; the checker's changed signal then leads
 * to refresh(), which derives button and mark from the status alone. A check started elsewhere on
 * the same checker therefore shows here too.
 */
#include "screens/about/check_for_updates_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "widgets/modal_dialog.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/check_for_updates.h"
#include "zandel_ui_kit/icon_view.h"
#include "zandel_ui_kit/material_icon.h"
#include "zandel_ui_kit/update_checker.h"

namespace zandel {

// The checker must not be null, since it is connected and asked for its status right here.
CheckForUpdatesButton::CheckForUpdatesButton(UpdateChecker* checker, QWidget* parent)
    : QWidget(parent), checker_(checker) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  button_ = new QPushButton(this);
  button_->setObjectName(QStringLiteral("about.checkForUpdates"));
  styleFilledButton(button_);
  connect(button_, &QPushButton::clicked, this, &CheckForUpdatesButton::check);
  layout->addWidget(button_);

  upToDate_ = new QWidget(this);
  upToDate_->setObjectName(QStringLiteral("about.upToDate"));
  auto* mark = new QHBoxLayout(upToDate_);
  mark->setContentsMargins(0, 0, 0, 0);
  auto* icon = new IconView(MaterialIcon::checkCircle, &ColorScheme::success, 20, upToDate_);
  auto* text = new QLabel(AppLocalizationsX::l10n().aboutScreenUpToDate(), upToDate_);
  QFont medium = text->font();
  medium.setWeight(QFont::Medium);
  text->setFont(medium);
  setThemedColor(text, QPalette::WindowText, &ColorScheme::successText);
  mark->addWidget(icon);
  mark->addWidget(text);
  layout->addWidget(upToDate_);
  layout->addStretch(1);

  connect(checker_, &UpdateChecker::changed, this, &CheckForUpdatesButton::refresh);
  // Runs after both widgets exist, and shows a check that was already running or finished before
  // this button was made.
  refresh();
}

void CheckForUpdatesButton::refresh() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const UpdateCheckStatus status = checker_->status();
  const bool checking = status == UpdateCheckStatus::checking;
  // Disabled during a check, so a second click cannot start another one.
  button_->setEnabled(!checking);
  button_->setText(checking ? l10n.aboutScreenCheckingUpdates() : l10n.aboutScreenCheckForUpdates());
  button_->setIcon(materialIcon(checking ? MaterialIcon::sync : MaterialIcon::systemUpdate, &ColorScheme::onPrimary));
  // The mark goes away again as soon as a new check changes the status.
  upToDate_->setVisible(status == UpdateCheckStatus::upToDate);
}

// The texts are gathered at each click and so are in the language of that moment.
void CheckForUpdatesButton::check() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  UpdateDialogStrings strings;
  strings.title = l10n.commonUpdateAvailable();
  // A function, because the version to name is known only after the check.
  strings.message = [](const QString& productName, const QString& version) {
    return AppLocalizationsX::l10n().commonUpdateDialogMessage(productName, version);
  };
  strings.later = l10n.commonLater();
  strings.updateNow = l10n.commonUpdateNow();
  strings.couldNotOpen = l10n.commonCouldNotOpenUpdateDownloadLink();
  spawnDetached(checkForUpdatesAndNotify(this, checker_, strings, l10n.aboutScreenUpToDate()),
                QStringLiteral("about_update_check"));
}

}  // namespace zandel
