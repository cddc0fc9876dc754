// The Material Design 3 colour roles of one brightness, and the program's own
// roles (signal colours, photo overlays), so screens name a role, never a
// colour value.
#pragma once

#include <QRgb>

namespace zandel {

struct ColorScheme {
  bool dark = false;
  QRgb primary = 0;
  QRgb onPrimary = 0;
  QRgb primaryContainer = 0;
  QRgb onPrimaryContainer = 0;
  QRgb primaryFixed = 0;
  QRgb primaryFixedDim = 0;
  QRgb onPrimaryFixed = 0;
  QRgb onPrimaryFixedVariant = 0;
  QRgb secondary = 0;
  QRgb onSecondary = 0;
  QRgb secondaryContainer = 0;
  QRgb onSecondaryContainer = 0;
  QRgb secondaryFixed = 0;
  QRgb secondaryFixedDim = 0;
  QRgb onSecondaryFixed = 0;
  QRgb onSecondaryFixedVariant = 0;
  QRgb tertiary = 0;
  QRgb onTertiary = 0;
  QRgb tertiaryContainer = 0;
  QRgb onTertiaryContainer = 0;
  QRgb tertiaryFixed = 0;
  QRgb tertiaryFixedDim = 0;
  QRgb onTertiaryFixed = 0;
  QRgb onTertiaryFixedVariant = 0;
  QRgb error = 0;
  QRgb onError = 0;
  QRgb errorContainer = 0;
  QRgb onErrorContainer = 0;
  QRgb surface = 0;
  QRgb onSurface = 0;
  QRgb surfaceDim = 0;
  QRgb surfaceBright = 0;
  QRgb surfaceContainerLowest = 0;
  QRgb surfaceContainerLow = 0;
  QRgb surfaceContainer = 0;
  QRgb surfaceContainerHigh = 0;
  QRgb surfaceContainerHighest = 0;
  QRgb onSurfaceVariant = 0;
  QRgb outline = 0;
  QRgb outlineVariant = 0;
  QRgb shadow = 0;
  QRgb scrim = 0;
  QRgb inverseSurface = 0;
  QRgb onInverseSurface = 0;
  QRgb inversePrimary = 0;
  QRgb surfaceTint = 0;

  // The program's own roles beyond Material's.
  QRgb keep = 0;             // a kept photo's marks on the photo views
  QRgb keepFrame = 0;        // keep frames, the review's keep accents
  QRgb deleteFrame = 0;      // delete frames of the swipe review
  QRgb deleteAccent = 0;     // delete marks, the "red accent"
  QRgb suggested = 0;        // the suggested keeper's star (amber)
  QRgb suggestedInk = 0;     // the same amber, darker, for text on a white pill
  QRgb screenshotBadge = 0;  // the blue-grey of screenshot badges and "keep only this"
  QRgb decidedMuted = 0;     // the grey of a decided photo's other mark
  QRgb burst = 0;            // the summary's category colours
  QRgb screenshot = 0;
  QRgb lowQuality = 0;
  QRgb warning = 0;      // warning texts and icons (orange)
  QRgb success = 0;      // a done check
  QRgb successText = 0;  // the text beside it
  QRgb onPhoto = 0;      // marks and texts drawn over photos and scrims
  QRgb filmStrip = 0;    // the swipe filmstrip and its holes
  QRgb filmHole = 0;
  QRgb wordmarkInk = 0;  // the about screen's wordmark
  QRgb tip = 0;          // the scan tips: accent, the bulb on it, card, text
  QRgb onTip = 0;
  QRgb tipContainer = 0;
  QRgb onTipContainer = 0;

  bool operator==(const ColorScheme&) const = default;
};

}  // namespace zandel
