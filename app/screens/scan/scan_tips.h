// The tips shown while a scan runs: a fixed table, each tip with the
// platforms it applies to and one message of the catalogue.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "services/platform/ui_platform.h"

namespace zandel {

class AppLocalizations;

enum class ScanTipId {
  intro,
  rawJpgPairs,
  similarSlider,
  blurPresets,
  keepCountPerSize,
  burstsTab,
  hideEverythingElseTab,
  showPreviouslyKept,
  includeSubfolders,
  compareAcrossFolders,
  fileTypes,
  rawFormats,
  autoEmptyTrash,
  replayTour,
  resetKeptPhotos,
  appearance,
  deleteNotInstant,
  goldStarKeeper,
  keepOnlyThis,
  magicWand,
  undoOption,
  similarTabSlider,
  rescanButton,
};

struct ScanTip {
  ScanTipId id;
  // Nothing: every platform.
  std::optional<QList<UiPlatform>> platforms;

  bool appliesTo(UiPlatform platform) const { return !platforms || platforms->contains(platform); }
};

// One entry per tip, in the enumeration's order.
const QList<ScanTip>& scanTipTable();
// The tips of the table that apply to `platform`, in table order.
QList<ScanTip> scanTipsFor(UiPlatform platform = currentUiPlatform());
QString scanTipText(const AppLocalizations& l, ScanTipId id);

}  // namespace zandel
