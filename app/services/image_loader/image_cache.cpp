#include "services/image_loader/image_cache.h"

namespace zandel {

qint64 ImageCache::costOf(const DecodedImage& entry) {
  constexpr qint64 kTokenCost = 256;
  return std::max<qint64>(kTokenCost, entry.image.sizeInBytes());
}

std::optional<DecodedImage> ImageCache::find(const ImageKey& key) {
  const auto found = index_.constFind(key);
  if (found == index_.constEnd()) return std::nullopt;
  entries_.splice(entries_.end(), entries_, *found);
  return (*found)->second;
}

void ImageCache::insert(const ImageKey& key, DecodedImage entry) {
  if (const auto found = index_.constFind(key); found != index_.constEnd()) erase(*found);
  const qint64 cost = costOf(entry);
  if (cost > capBytes_) return;
  entries_.emplace_back(key, std::move(entry));
  index_.insert(key, std::prev(entries_.end()));
  totalBytes_ += cost;
  while (totalBytes_ > capBytes_) erase(entries_.begin());
}

void ImageCache::erase(std::list<Entry>::iterator it) {
  totalBytes_ -= costOf(it->second);
  index_.remove(it->first);
  entries_.erase(it);
}

void ImageCache::clear() {
  entries_.clear();
  index_.clear();
  totalBytes_ = 0;
}

}  // namespace zandel
