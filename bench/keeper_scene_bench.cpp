// Times one frame of the welcome scene's keeper painting at twice the device
// pixel ratio, at the scene's largest size (150 px), across its timeline.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "screens/scan/welcome/keeper_scene.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  constexpr int kEdge = 150;
  constexpr double kRatio = 2.0;
  constexpr int kRounds = 5;
  QImage image(QSize(kEdge, kEdge) * kRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kRatio);

  std::vector<double> frames;
  // Every 16 ms of scene time, as a 60 Hz display would ask for them.
  for (int round = 0; round < kRounds; ++round) {
    for (double t = 0; t <= zandel::kKeeperSceneEndMs; t += 16) {
      image.fill(Qt::transparent);
      const auto start = std::chrono::steady_clock::now();
      QPainter painter(&image);
      zandel::KeeperScenePainter::paint(painter, QSizeF(kEdge, kEdge), t);
      painter.end();
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::sort(frames.begin(), frames.end());
  const auto at = [&frames](double q) {
    return frames[std::min(frames.size() - 1, static_cast<size_t>(q * frames.size()))];
  };
  std::printf("keeper scene, %d px at %.0fx, %zu frames: median %.3f ms, p95 %.3f ms, max %.3f ms\n", kEdge, kRatio,
              frames.size(), at(0.5), at(0.95), frames.back());
  return 0;
}
