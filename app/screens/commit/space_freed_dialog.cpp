/*
 * Explains after a commit where the photos went, with one dialog for each kind of destination not
 * yet explained. showSpaceFreedDialogOnce turns the delete kinds into variants, drops those whose
 * names are already in the stored list, and shows the rest one after another. The variant is the
 * link between the parts: variantName gives its stored form and spaceFreedBody its text. The
 * stored list grows by one name before each dialog, so a repeated call skips what was already
 * marked.
 */
#include "screens/commit/space_freed_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "screens/commit/commit_texts.h"
#include "services/settings/app_settings.h"
#include "services/storage/preferences_store.h"
#include "shell/dialogs.h"
#include "widgets/modal_dialog.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/color_scheme.h"

namespace zandel {
namespace {

const QString kSeenKey = QStringLiteral("space_freed_dialog_seen");

// Shown while its widget is part of a visible window.
bool stillShown(const QPointer<QWidget>& context) { return context && context->isVisible(); }

}  // namespace

// These strings are written to the preferences and compared with on later runs. Changing one would
// make its dialog appear again for people who have already seen it.
QString variantName(SpaceFreedVariant variant) {
  switch (variant) {
    case SpaceFreedVariant::appleLibrary:
      return QStringLiteral("appleLibrary");
    case SpaceFreedVariant::androidLibrary:
      return QStringLiteral("androidLibrary");
    case SpaceFreedVariant::androidFolder:
      return QStringLiteral("androidFolder");
    case SpaceFreedVariant::desktopFolder:
      return QStringLiteral("desktopFolder");
    case SpaceFreedVariant::systemTrash:
      return QStringLiteral("systemTrash");
  }
  return {};
}

std::optional<SpaceFreedVariant> spaceFreedVariantOf(DeleteKind kind) {
  switch (kind) {
    case DeleteKind::appleLibrary:
      return SpaceFreedVariant::appleLibrary;
    case DeleteKind::androidLibrary:
      return SpaceFreedVariant::androidLibrary;
    case DeleteKind::zandelTrash:
      return SpaceFreedVariant::desktopFolder;
    case DeleteKind::systemTrash:
      return SpaceFreedVariant::systemTrash;
    // A permanent delete leaves nothing in a trash to explain, so the caller skips it.
    case DeleteKind::permanent:
      return std::nullopt;
  }
  return std::nullopt;
}

QString spaceFreedBody(SpaceFreedVariant variant, qint64 autoEmptyTrashDays) {
  const AppLocalizations& texts = AppLocalizationsX::l10n();
  switch (variant) {
    case SpaceFreedVariant::appleLibrary:
      return texts.spaceFreedDialogBodyRecentlyDeleted();
    case SpaceFreedVariant::androidLibrary:
      return texts.spaceFreedDialogBodyPhoneTrash(kAppName);
    case SpaceFreedVariant::androidFolder:
      return texts.spaceFreedDialogBodyAndroidFolder(kAppName);
    case SpaceFreedVariant::desktopFolder:
      // With 0 days the text without a number is used, with 30 the one that names the 30 days.
      return autoEmptyTrashDays < 1 ? texts.spaceFreedDialogBodyDesktop(kAppName)
                                    : texts.spaceFreedDialogBodyDesktopDays(kAppName, autoEmptyTrashDays);
    case SpaceFreedVariant::systemTrash:
      return texts.spaceFreedDialogBodyRecycleBin(kAppName);
  }
  return {};
}

SpaceFreedDialog::SpaceFreedDialog(const QString& body, QWidget* parent) : QDialog(parent) {
  styleDialogSurface(this);
  const AppLocalizations& texts = AppLocalizationsX::l10n();
  setObjectName(QStringLiteral("spaceFreed"));
  setWindowTitle(texts.spaceFreedDialogTitle());
  setAccessibleName(texts.spaceFreedDialogTitle());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(16);
  auto* title = new QLabel(texts.spaceFreedDialogTitle(), this);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  layout->addWidget(title);
  auto* text = new QLabel(body, this);
  text->setObjectName(QStringLiteral("spaceFreed.body"));
  text->setWordWrap(true);
  // Keeps the label from interpreting anything in the text as markup.
  text->setTextFormat(Qt::PlainText);
  text->setMinimumWidth(360);
  layout->addWidget(text, 1);
  auto* ok = new QPushButton(texts.commonOk(), this);
  ok->setObjectName(QStringLiteral("spaceFreed.ok"));
  ok->setAccessibleName(ok->text());
  // Lets the Enter key press OK.
  ok->setDefault(true);
  setThemedStyleSheet(ok, [](const ColorScheme& colors) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
               " padding: 8px 24px; min-height: 20px; font-weight: 600; }")
        .arg(cssColor(colors.primary), cssColor(colors.onPrimary));
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  layout->addLayout(row);
  setMaximumWidth(560);
}

QCoro::Task<bool> showSpaceFreedDialogOnce(QWidget* context, QList<DeleteKind> kinds) {
  if (kinds.isEmpty()) co_return false;
  // The widget can be destroyed during any of the waits below, and the guarded pointer then turns
  // null instead of dangling.
  const QPointer<QWidget> guard(context);
  PreferencesStore* store = co_await PreferencesStore::obtain();
  QStringList seen = store->getStringList(kSeenKey).value_or(QStringList());

  QList<SpaceFreedVariant> variants;
  for (DeleteKind kind : kinds) {
    const std::optional<SpaceFreedVariant> variant = spaceFreedVariantOf(kind);
    // Filters out permanent deletes, repeats within this commit and variants explained earlier.
    // With nothing seen yet, the kinds zandelTrash, permanent, zandelTrash leave just
    // desktopFolder.
    if (!variant || variants.contains(*variant) || seen.contains(variantName(*variant))) continue;
    variants << *variant;
  }
  qint64 days = 0;
  // The settings are loaded only when the desktopFolder text, the one that uses the number of
  // days, is going to be shown.
  if (variants.contains(SpaceFreedVariant::desktopFolder)) {
    const AppSettings settings = co_await AppSettings::load();
    days = settings.autoEmptyTrashDays;
  }

  bool shown = false;
  for (SpaceFreedVariant variant : variants) {
    // Tested before marking, so that variants not reached when the window goes stay unmarked and
    // can be explained after a later commit.
    if (!stillShown(guard)) break;
    // Marked first: a dialog that never closes still counts as explained.
    seen << variantName(variant);
    co_await store->setStringList(kSeenKey, seen);
    // Writing the preferences suspends this function, and the window may have closed or been
    // hidden meanwhile; the dialog needs a live parent.
    if (!stillShown(guard)) break;
    auto* dialog = new SpaceFreedDialog(spaceFreedBody(variant, days), guard);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Waits until this dialog is done before the loop goes on, so two explanations are not on
    // screen together.
    co_await awaitDialog(dialog);
    shown = true;
  }
  co_return shown;
}

}  // namespace zandel
