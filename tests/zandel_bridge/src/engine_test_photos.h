// Small synthetic photos for the engine's tests, written with Qt.
#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace zandel::testing {

// A textured "photo" of a scene chosen by `seed` (different seeds give
// unrelated pictures), with sensor-like noise so it is never flat.
QImage syntheticPhoto(int seed, int width = 640, int height = 480);

// The image blurred by `passes` box blurs of the given radius.
QImage blurred(const QImage& image, int radius, int passes);

// A user-interface-like picture: flat panels, lines and text.
QImage syntheticScreenshot(int width = 800, int height = 600);

// Saves the image (format from the extension); fails the test on error.
void saveImage(const QImage& image, const std::filesystem::path& path, int quality = 90);

// Saves the image as a JPEG with an EXIF capture time ("YYYY:MM:DD HH:MM:SS"),
// its sub-seconds when given, and a camera make.
void saveJpegWithCapture(const QImage& image, const std::filesystem::path& path, const std::string& takenAt,
                         const std::string& subseconds = {}, const std::string& make = "Testcam", int quality = 90);

std::filesystem::path toPath(const QString& path);

// Points the engine's data folder at a fresh temporary folder while alive.
class ScopedEngineDataDir {
 public:
  ScopedEngineDataDir();
  ~ScopedEngineDataDir();
  std::filesystem::path path() const { return toPath(dir_.path()); }

 private:
  QTemporaryDir dir_;
};

}  // namespace zandel::testing
