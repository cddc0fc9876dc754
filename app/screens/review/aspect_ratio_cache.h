// The aspect ratios of the photos the review's grids lay out, read off the
// UI thread from the image header (a decode at 320 px wide only when the
// header tells no size).
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace zandel {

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
