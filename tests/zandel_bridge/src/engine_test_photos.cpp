#include "zandel_bridge/src/engine_test_photos.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "engine_paths.h"

namespace zandel::testing {

QImage syntheticPhoto(int seed, int width, int height) {
  std::mt19937 random(static_cast<unsigned>(seed) * 7919u + 13u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Wave {
    double fx, fy, phase, amplitude;
    int channel;
  };
  std::vector<Wave> waves;
  for (int i = 0; i < 12; ++i) {
    waves.push_back(
        {(unit(random) - 0.5) * 0.12, (unit(random) - 0.5) * 0.12, unit(random) * 6.28, 20 + unit(random) * 40, i % 3});
  }
  double base[3] = {60 + unit(random) * 120, 60 + unit(random) * 120, 60 + unit(random) * 120};
  std::normal_distribution<double> noise(0.0, 3.0);
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      double c[3] = {base[0], base[1], base[2]};
      // Shapes scale with the picture, so a resized copy shows the same scene.
      const double sx = x * 640.0 / width;
      const double sy = y * 480.0 / height;
      for (const auto& w : waves) c[w.channel] += w.amplitude * std::sin(w.fx * sx + w.fy * sy + w.phase);
      const double shared = noise(random);
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = static_cast<uchar>(std::clamp(c[k] + shared, 0.0, 255.0));
    }
  }
  // Hard-edged shapes give the scene the detail a focused photo has.
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 24; ++i) {
    painter.setBrush(QColor(static_cast<int>(unit(random) * 255), static_cast<int>(unit(random) * 255),
                            static_cast<int>(unit(random) * 255)));
    const double r = (0.02 + unit(random) * 0.06) * width;
    painter.drawEllipse(QPointF(unit(random) * width, unit(random) * height), r, r);
  }
  painter.end();
  return image;
}

QImage blurred(const QImage& source, int radius, int passes) {
  QImage image = source.convertToFormat(QImage::Format_RGB888);
  const int w = image.width();
  const int h = image.height();
  for (int pass = 0; pass < passes; ++pass) {
    for (int direction = 0; direction < 2; ++direction) {
      QImage out = image;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          int sum[3] = {0, 0, 0};
          int count = 0;
          for (int d = -radius; d <= radius; ++d) {
            const int sx = direction == 0 ? std::clamp(x + d, 0, w - 1) : x;
            const int sy = direction == 1 ? std::clamp(y + d, 0, h - 1) : y;
            const uchar* p = image.constScanLine(sy) + sx * 3;
            for (int k = 0; k < 3; ++k) sum[k] += p[k];
            ++count;
          }
          uchar* q = out.scanLine(y) + x * 3;
          for (int k = 0; k < 3; ++k) q[k] = static_cast<uchar>(sum[k] / count);
        }
      }
      image = out;
    }
  }
  return image;
}

QImage syntheticScreenshot(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(QColor(240, 240, 240));
  QPainter painter(&image);
  painter.fillRect(0, 0, width, 40, QColor(45, 90, 160));
  painter.fillRect(0, 40, 180, height - 40, QColor(225, 228, 232));
  painter.setPen(QColor(30, 30, 30));
  for (int i = 0; i < 12; ++i) {
    painter.drawText(200, 80 + i * 36, QStringLiteral("Settings item number %1 with some text").arg(i));
    painter.drawLine(200, 90 + i * 36, width - 20, 90 + i * 36);
  }
  painter.fillRect(width - 160, height - 60, 140, 40, QColor(0, 120, 215));
  painter.end();
  return image;
}

void saveImage(const QImage& image, const std::filesystem::path& path, int quality) {
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), nullptr, quality)) << path;
}

std::filesystem::path toPath(const QString& path) { return std::filesystem::path(path.toStdString()); }

ScopedEngineDataDir::ScopedEngineDataDir() {
  setenv(engine::kEngineDataDirVariable, dir_.path().toLocal8Bit().constData(), 1);
}

ScopedEngineDataDir::~ScopedEngineDataDir() { unsetenv(engine::kEngineDataDirVariable); }

}  // namespace zandel::testing
