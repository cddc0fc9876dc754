/*
 * Condenses the entries of a commit into the wording of its result message and into the yes or no
 * for Undo. Both functions look only at each entry's kind, so neither the order of the entries nor
 * their undone state matters.
 */
#include "screens/commit/commit_texts.h"

#include <QStringList>

#include "l10n/app_localizations.h"

namespace zandel {

QString commitSnackbarText(const AppLocalizations& texts, const CommittedDeletes& entries) {
  // Indexed by the numeric value of DeleteKind: a kind valued 5 or more would write past the end.
  qint64 counts[5] = {0, 0, 0, 0, 0};
  for (const CommittedDeletePtr& entry : entries) ++counts[static_cast<int>(entry->kind)];
  const auto count = [&counts](DeleteKind kind) { return counts[static_cast<int>(kind)]; };
  QStringList sentences;
  if (const qint64 n = count(DeleteKind::appleLibrary)) sentences << texts.commitSnackbarRecentlyDeleted(n);
  if (const qint64 n = count(DeleteKind::androidLibrary)) sentences << texts.commitSnackbarPhoneTrash(n);
  if (const qint64 n = count(DeleteKind::systemTrash)) sentences << texts.commitSnackbarRecycleBin(n);
  if (const qint64 n = count(DeleteKind::zandelTrash)) sentences << texts.commitSnackbarAppTrash(n, kAppName);
  if (const qint64 n = count(DeleteKind::permanent)) sentences << texts.commitSnackbarPermanentlyDeleted(n);
  return sentences.join(QLatin1Char(' '));
}

bool commitCanBeUndone(const CommittedDeletes& entries) {
  for (const CommittedDeletePtr& entry : entries) {
    // One such entry is enough: nine permanent deletes and one systemTrash still give true.
    if (entry->kind != DeleteKind::appleLibrary && entry->kind != DeleteKind::permanent) return true;
  }
  return false;
}

}  // namespace zandel
