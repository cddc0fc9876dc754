/*
 * Holds the list of tips as data, filters it by platform and maps a tip's id to its translated
 * message. The table stores ids rather than text, so a caller fetches the words with scanTipText
 * when it needs them and gets the current catalogue's language. A new tip needs an id, a table row
 * and a case in the switch.
 */
#include "screens/scan/scan_tips.h"

#include "l10n/app_localizations.h"

namespace zandel {

const QList<ScanTip>& scanTipTable() {
  using P = UiPlatform;
  // The two lists differ in Android alone. Of the 23 tips, Android gets 22 (no autoEmptyTrash),
  // the three desktop platforms get all 23, and a platform in neither list gets 19.
  static const QList<UiPlatform> desktopAndAndroid{P::android, P::macos, P::windows, P::linux};
  static const QList<UiPlatform> desktop{P::macos, P::windows, P::linux};
  // Built once, on the first call, and shared by reference afterwards. The introduction must stay
  // the first row: the carousel shuffles what follows the first entry and leaves that one in
  // place.
  static const QList<ScanTip> table{
      {ScanTipId::intro, std::nullopt},
      {ScanTipId::rawJpgPairs, std::nullopt},
      {ScanTipId::similarSlider, std::nullopt},
      {ScanTipId::blurPresets, std::nullopt},
      {ScanTipId::keepCountPerSize, std::nullopt},
      {ScanTipId::burstsTab, std::nullopt},
      {ScanTipId::hideEverythingElseTab, std::nullopt},
      {ScanTipId::showPreviouslyKept, std::nullopt},
      {ScanTipId::includeSubfolders, desktopAndAndroid},
      {ScanTipId::compareAcrossFolders, desktopAndAndroid},
      {ScanTipId::fileTypes, std::nullopt},
      {ScanTipId::rawFormats, std::nullopt},
      {ScanTipId::autoEmptyTrash, desktop},
      {ScanTipId::replayTour, std::nullopt},
      {ScanTipId::resetKeptPhotos, std::nullopt},
      {ScanTipId::appearance, std::nullopt},
      {ScanTipId::deleteNotInstant, desktopAndAndroid},
      {ScanTipId::goldStarKeeper, std::nullopt},
      {ScanTipId::keepOnlyThis, std::nullopt},
      {ScanTipId::magicWand, std::nullopt},
      {ScanTipId::undoOption, std::nullopt},
      {ScanTipId::similarTabSlider, std::nullopt},
      {ScanTipId::rescanButton, std::nullopt},
  };
  return table;
}

QList<ScanTip> scanTipsFor(UiPlatform platform) {
  QList<ScanTip> tips;
  for (const ScanTip& tip : scanTipTable()) {
    // nullopt passes on every platform, while an empty list would pass on none.
    if (tip.appliesTo(platform)) tips << tip;
  }
  return tips;
}

// The switch has no default, so a compiler that checks enum switches can point out an id without a
// case.
QString scanTipText(const AppLocalizations& l, ScanTipId id) {
  switch (id) {
    case ScanTipId::intro:
      return l.scanTipIntro();
    case ScanTipId::rawJpgPairs:
      return l.scanTipRawJpgPairs();
    case ScanTipId::similarSlider:
      return l.scanTipSimilarSlider();
    case ScanTipId::blurPresets:
      return l.scanTipBlurPresets();
    case ScanTipId::keepCountPerSize:
      return l.scanTipKeepCountPerSize();
    case ScanTipId::burstsTab:
      return l.scanTipBurstsTab();
    case ScanTipId::hideEverythingElseTab:
      return l.scanTipHideEverythingElseTab();
    case ScanTipId::showPreviouslyKept:
      return l.scanTipShowPreviouslyKept();
    case ScanTipId::includeSubfolders:
      return l.scanTipIncludeSubfolders();
    case ScanTipId::compareAcrossFolders:
      return l.scanTipCompareAcrossFolders();
    case ScanTipId::fileTypes:
      return l.scanTipFileTypes();
    case ScanTipId::rawFormats:
      return l.scanTipRawFormats();
    case ScanTipId::autoEmptyTrash:
      return l.scanTipAutoEmptyTrash();
    case ScanTipId::replayTour:
      return l.scanTipReplayTour();
    case ScanTipId::resetKeptPhotos:
      return l.scanTipResetKeptPhotos();
    case ScanTipId::appearance:
      return l.scanTipAppearance();
    case ScanTipId::deleteNotInstant:
      return l.scanTipDeleteNotInstant();
    case ScanTipId::goldStarKeeper:
      return l.scanTipGoldStarKeeper();
    case ScanTipId::keepOnlyThis:
      return l.scanTipKeepOnlyThis();
    case ScanTipId::magicWand:
      return l.scanTipMagicWand();
    case ScanTipId::undoOption:
      return l.scanTipUndoOption();
    case ScanTipId::similarTabSlider:
      return l.scanTipSimilarTabSlider();
    case ScanTipId::rescanButton:
      return l.scanTipRescanButton();
  }
  // Reached just for a value outside the enumeration; the tip then has empty text.
  return {};
}

}  // namespace zandel
