// The aspect ratios of the photos the review's grids lay out, read off the
// UI thread from the image header (a decode at 320 px wide only when the
// header tells no size).
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "services/image_loader/decode_workers.h"

namespace zandel {

// Width over height of every image the grids met, kept for the whole run.
// Learned ratios are announced once per event-loop turn, however many
// arrived in it. Going never waits for a read (one of a stuck network drive
// would hang quitting): a read still running ends on its own thread.
class AspectRatioCache : public QObject {
  Q_OBJECT

 public:
  // The ratio of the image at a path, read off the UI thread; none when unreadable.
  using Reader = std::function<std::optional<double>(const QString& path)>;

  static AspectRatioCache& instance();
  // Reads image headers when no reader is given.
  explicit AspectRatioCache(Reader reader = {});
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
  // Where finished reads answer; emptied when the cache goes.
  struct Mailbox {
    std::mutex mutex;
    AspectRatioCache* cache = nullptr;
  };

  Reader read_;
  std::shared_ptr<Mailbox> mailbox_;
  DecodeWorkers workers_;
  QHash<QString, double> ratios_;
  QSet<QString> running_;
  bool announcePending_ = false;
};

}  // namespace zandel
