// Decoded images held in memory, least recently used first out, within a
// byte cap. A file that failed to decode is remembered too (at a token
// cost), so a grid of broken files does not decode them on every repaint.
#pragma once

#include <QCache>

#include <optional>

#include "services/image_loader/image_decode.h"
#include "services/image_loader/image_key.h"

namespace zandel {

class ImageCache {
 public:
  explicit ImageCache(qint64 capBytes) : entries_(capBytes) {}
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The entry under `key`, which becomes the most recently used.
  std::optional<DecodedImage> find(const ImageKey& key);
  bool contains(const ImageKey& key) const { return entries_.contains(key); }
  // Keeps the entry as the most recently used, then drops the least recently
  // used until the total fits. An entry larger than the cap is not kept.
  void insert(const ImageKey& key, DecodedImage entry);
  void clear() { entries_.clear(); }

  qint64 totalBytes() const { return entries_.totalCost(); }
  qint64 capBytes() const { return entries_.maxCost(); }
  int count() const { return int(entries_.count()); }

  static qint64 costOf(const DecodedImage& entry);

 private:
  QCache<ImageKey, DecodedImage> entries_;  // costs in bytes
};

}  // namespace zandel
