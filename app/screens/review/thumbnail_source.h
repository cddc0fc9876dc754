// Thumbnails and aspect ratios for the review's grids, read off the UI
// thread. A stand-in for the shared image loader until it is on main: photos
// are decoded at 320 px wide, kept in a memory-bounded cache, and the aspect
// ratios come from the image header alone.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace zandel {

class ThumbnailSource : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDecodeWidth = 320;
  static ThumbnailSource& instance();
  ~ThumbnailSource() override;

  // The decoded thumbnail, or a null image while it is not (yet) there.
  QImage cached(const QString& path) const;
  bool failed(const QString& path) const { return failed_.contains(path); }
  // Starts decoding when neither cached nor running.
  void request(const QString& path);
  int cachedCount() const { return cache_.count(); }
  // Waits for every decode that runs (tests and benchmarks).
  void waitForIdle();

 signals:
  void ready(const QString& path);

 private:
  ThumbnailSource();
  QThreadPool pool_;
  QCache<QString, QImage> cache_;
  QSet<QString> running_;
  QSet<QString> failed_;
};

// Width over height of every image the grids met, kept for the whole run.
// Learned ratios are announced once per event-loop turn, however many
// arrived in it.
class AspectRatioCache : public QObject {
  Q_OBJECT

 public:
  static AspectRatioCache& instance();
  ~AspectRatioCache() override;

  std::optional<double> cached(const QString& key) const;
  void resolve(const QString& key);
  void store(const QString& key, double ratio);
  int size() const { return static_cast<int>(ratios_.size()); }
  void clearForTesting();
  void waitForIdle();

 signals:
  void learned();

 private:
  AspectRatioCache();
  QThreadPool pool_;
  QHash<QString, double> ratios_;
  QSet<QString> running_;
  bool announcePending_ = false;
};

}  // namespace zandel
