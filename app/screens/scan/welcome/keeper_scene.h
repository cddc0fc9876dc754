// The welcome scene's painting: nine photo cards on a teal tile, the flawed
// ones thrown into a bin, the best one turning into the application's icon.
// Everything is a pure function of the scene time t (milliseconds, 0 to
// 3,700), so jumping the clock needs no state. Scene units: a 100 x 100
// square, y downwards, degrees turning clockwise on screen.
#pragma once

#include <QColor>
#include <QSizeF>

#include <array>

class QPainter;

namespace zandel {

struct KeeperCard {
  int index = 0;  // 0..8, row * 3 + column
  double x = 0;
  double y = 0;
  double width = 22;
  double height = 27.5;
  double radius = 2.6;
  double rotation = 0;
  double scale = 1;
  double opacity = 1;
  double borderWidth = 1.2;
  QColor color;
  double sun = 1;
  double spark = 0;
  double glow = 0;
  double morph = 0;
  double peakOffset = 0;
  double sunOffset = 0;
  double tilt = 0;
  double shade = 0;
  double shift = 0;
  double sunDx = 0;
  double sunDy = 0;
  double blur = 0;
};

inline constexpr double kKeeperSceneEndMs = 3700;

// The nine cards at time t in drawing order 0, 1, 2, 3, 5, 6, 7, 8, 4 (the
// keeper last, in front).
std::array<KeeperCard, 9> keeperCardsAt(double t);

// The tile at time t in scene units: its rectangle and corner radius.
struct KeeperTile {
  double left = 0;
  double top = 0;
  double right = 100;
  double bottom = 100;
  double radius = 0;
};
KeeperTile keeperTileAt(double t);

// The bin's state at time t: fade 0 means not drawn.
struct KeeperBin {
  double fade = 0;
  double rise = 0;
  double lid = 0;
};
KeeperBin keeperBinAt(double t);

class KeeperScenePainter {
 public:
  // Draws the scene at `sceneTime` centred in the largest square of `size`.
  static void paint(QPainter& painter, const QSizeF& size, double sceneTime);
};

}  // namespace zandel
