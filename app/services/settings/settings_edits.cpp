/*
 * Merges one settings edit into the stored record, field by field, and saves the result. Load,
 * merge and save run as one job under a single process-wide lock, so each edit builds on what the
 * edit before it stored.
 */
#include "services/settings/settings_edits.h"

#include "services/trash/trash_index_lock.h"

namespace zandel {
namespace {

// The same first-in, first-out lock the trash index uses, an instance of its own.
TrashIndexLock& settingsSaveLock() {
  static TrashIndexLock lock;
  return lock;
}

}  // namespace

AppSettings applySettingsEdit(const AppSettings& stored, const AppSettings& before, const AppSettings& after) {
  AppSettings merged = stored;
// With keepCountSmall stored as 3, an edit from 1 to 2 writes 2, while an edit that left it at 1
// keeps the 3. A setting missing from this list keeps its stored value, so a new one needs its own
// line here.
#define ZANDEL_TAKE(field) \
  if (before.field != after.field) merged.field = after.field
  ZANDEL_TAKE(recentLibraries);
  ZANDEL_TAKE(lastScanRoots);
  ZANDEL_TAKE(blurSensitivity);
  ZANDEL_TAKE(duplicateSensitivity);
  ZANDEL_TAKE(includeSubfolders);
  ZANDEL_TAKE(compareAcrossFolders);
  ZANDEL_TAKE(splitBurstsTab);
  ZANDEL_TAKE(hideEverythingElseTab);
  ZANDEL_TAKE(showPreviouslyKeptPhotos);
  ZANDEL_TAKE(keepCountSmall);
  ZANDEL_TAKE(keepCountMedium);
  ZANDEL_TAKE(keepCountLarge);
  ZANDEL_TAKE(autoEmptyTrashDays);
  ZANDEL_TAKE(appearanceMode);
  ZANDEL_TAKE(rawJpgPreference);
  ZANDEL_TAKE(language);
  ZANDEL_TAKE(reviewSortMode);
  ZANDEL_TAKE(reviewSortAscending);
#undef ZANDEL_TAKE
  // One file type's switch at a time, like any other field.
  for (FileType type : kFileTypes) {
    // If the edit switches one type off and the stored record already has another off, both end up
    // off.
    if (before.fileTypes.contains(type) != after.fileTypes.contains(type)) {
      merged.fileTypes = merged.fileTypes.with(type, after.fileTypes.contains(type));
    }
  }
  return merged;
}

QCoro::Task<> saveSettingsEdit(AppSettings before, AppSettings after) {
  auto saving = settingsSaveLock().run([before, after]() -> QCoro::Task<> {
    const AppSettings stored = co_await AppSettings::load();
    co_await applySettingsEdit(stored, before, after).save();
  });
  co_await std::move(saving);
}

}  // namespace zandel
