/*
 * Turns trash entries, paths and widths into dialog texts and a layout choice; the functions are
 * independent of each other and touch no widget.
 */
#include "screens/trash/trash_screen_texts.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include "l10n/app_localizations.h"

namespace zandel {

QString formatTrashedAt(qint64 unixSeconds) {
  return QDateTime::fromSecsSinceEpoch(unixSeconds).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Splits on both slash kinds: "E:\Photos\a.jpg" gives "E:", "/Volumes/Backup/Photos/a.jpg" gives
// "Backup". A path without parts, empty or only slashes, comes back unchanged.
QString trashDriveName(const QString& path) {
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  const QStringList parts = path.split(separators, Qt::SkipEmptyParts);
  if (parts.isEmpty()) return path;
  if (parts.size() > 3 && parts.first() == QLatin1String("Volumes")) return parts.at(1);
  return parts.first();
}

EmptyTrashTexts emptyTrashTexts(const AppLocalizations& l10n, const std::vector<TrashEntryDto>& entries) {
  qint64 appTrash = 0;
  bool anyInSystemTrash = false;
  for (const TrashEntryDto& entry : entries) {
    if (entry.systemTrash) {
      anyInSystemTrash = true;
    } else {
      ++appTrash;
    }
  }
  // Three own entries and one system entry give both paragraphs and the delete label; system
  // entries alone give just the note and the clear-list label.
  QStringList parts;
  if (appTrash > 0) parts << l10n.trashScreenEmptyTrashDialogBody(appTrash);
  if (anyInSystemTrash) parts << l10n.trashScreenEmptyTrashRecycleBinNote();
  return {parts.join(QStringLiteral("\n\n")),
          appTrash == 0 ? l10n.trashScreenClearListButton() : l10n.trashScreenPermanentlyDeleteButton()};
}

// With an 80 px label, 130 exceeds 40 % of a 300 px row (120) but not of a 400 px row (160).
bool compactRestoreControl(int labelWidth, int rowWidth) { return labelWidth + 50 > 0.4 * rowWidth; }

}  // namespace zandel
