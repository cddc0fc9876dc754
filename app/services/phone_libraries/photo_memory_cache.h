// Bytes of photo-library photos held in memory, least recently used first
// out, within a byte cap. Process-wide through `instance`.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <list>
#include <optional>
#include <utility>

namespace zandel {

class PhotoMemoryCache {
 public:
  static constexpr qint64 kCapBytes = 157'286'400;  // 150 MiB; the total may equal it

  explicit PhotoMemoryCache(qint64 capBytes = kCapBytes) : capBytes_(capBytes) {}
  PhotoMemoryCache(const PhotoMemoryCache&) = delete;
  PhotoMemoryCache& operator=(const PhotoMemoryCache&) = delete;

  static PhotoMemoryCache& instance();

  // The bytes under `key`, which become the most recently used; absent on a miss.
  std::optional<QByteArray> take(const QString& key);
  bool contains(const QString& key) const { return index_.contains(key); }
  // Keeps the bytes as the most recently used (replacing an entry of the
  // same key), then drops the least recently used until the total fits. An
  // item larger than the cap is dropped too, after all older ones.
  void store(const QString& key, QByteArray bytes);
  void clear();

  qint64 totalBytes() const { return totalBytes_; }
  // Least recently used first.
  QStringList keys() const;

 private:
  using Entry = std::pair<QString, QByteArray>;
  qint64 capBytes_;
  qint64 totalBytes_ = 0;
  std::list<Entry> entries_;  // least recently used first
  QHash<QString, std::list<Entry>::iterator> index_;
};

}  // namespace zandel
