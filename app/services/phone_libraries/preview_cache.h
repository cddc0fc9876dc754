// The photo-library mirror folders double as the preview cache: their size is
// capped by evicting the least recently used copies.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <stdexcept>

namespace zandel {

struct CacheEviction {
  qint64 bytesBefore = 0;
  qint64 bytesEvicted = 0;
  int filesBefore = 0;
  int filesEvicted = 0;

  friend bool operator==(const CacheEviction&, const CacheEviction&) = default;
};

class CacheEvictionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Cap of one mirror folder, counted over the plain files directly inside it.
inline constexpr qint64 kMirrorFolderCapBytes = 209'715'200;

// Deletes the files of a mirror folder with the oldest modification time
// first until the rest fit under the cap. Subfolders are left alone. Only the
// application's own mirror folders ("mediastore_cache/media", one folder
// under "mediastore_cache/folders", "photos_cache/library" in the
// application-support folder) are accepted: anything else fails with
// CacheEvictionError and nothing is deleted. A folder that cannot be listed,
// a file whose status cannot be read or that cannot be deleted also fails.
QCoro::Task<CacheEviction> evictToSizeCap(QString directory);

// Marks a cached copy as just used, so that it is evicted last.
QCoro::Task<> touchCacheFile(QString file);

}  // namespace zandel
