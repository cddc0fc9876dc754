// After a commit: where the photos went and when their space comes back,
// explained once ever per kind of destination.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

#include "services/deletion/delete_kind.h"

namespace zandel {

enum class SpaceFreedVariant { appleLibrary, androidLibrary, androidFolder, desktopFolder, systemTrash };

// The stored name of a variant ("desktopFolder").
QString variantName(SpaceFreedVariant variant);
// The explanation a kind needs; none for a permanent delete.
std::optional<SpaceFreedVariant> spaceFreedVariantOf(DeleteKind kind);
// The dialog's text; `autoEmptyTrashDays` matters for the application's trash only.
QString spaceFreedBody(SpaceFreedVariant variant, qint64 autoEmptyTrashDays);

// "Good to know", the body and one OK button ("spaceFreed.ok").
class SpaceFreedDialog : public QDialog {
  Q_OBJECT

 public:
  SpaceFreedDialog(const QString& body, QWidget* parent);
};

// Shows the explanation of each kind of `kinds` (in their order) that was
// never shown before on this installation; the mark is stored before the
// dialog shows. Stops when `context` goes. True when a dialog showed.
// Failures of the preferences or the settings are raised.
QCoro::Task<bool> showSpaceFreedDialogOnce(QWidget* context, QList<DeleteKind> kinds);

}  // namespace zandel
