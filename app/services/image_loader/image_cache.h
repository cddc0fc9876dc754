// Decoded images held in memory, least recently used first out, within a
// byte cap. A file that failed to decode is remembered too (at a token
// cost), so a grid of broken files does not decode them on every repaint.
#pragma once

#include <QHash>

#include <list>
#include <optional>
#include <utility>

#include "services/image_loader/image_decode.h"
#include "services/image_loader/image_key.h"

namespace zandel {

class ImageCache {
 public:
  explicit ImageCache(qint64 capBytes) : capBytes_(capBytes) {}
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The entry under `key`, which becomes the most recently used.
  std::optional<DecodedImage> find(const ImageKey& key);
  bool contains(const ImageKey& key) const { return index_.contains(key); }
  // Keeps the entry as the most recently used, then drops the least recently
  // used until the total fits. An entry larger than the cap is not kept.
  void insert(const ImageKey& key, DecodedImage entry);
  void clear();

  qint64 totalBytes() const { return totalBytes_; }
  qint64 capBytes() const { return capBytes_; }
  int count() const { return int(index_.size()); }

  static qint64 costOf(const DecodedImage& entry);

 private:
  using Entry = std::pair<ImageKey, DecodedImage>;
  void erase(std::list<Entry>::iterator it);

  qint64 capBytes_;
  qint64 totalBytes_ = 0;
  std::list<Entry> entries_;  // least recently used first
  QHash<ImageKey, std::list<Entry>::iterator> index_;
};

}  // namespace zandel
