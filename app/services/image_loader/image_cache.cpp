#include "services/image_loader/image_cache.h"

namespace zandel {

qint64 ImageCache::costOf(const DecodedImage& entry) {
  constexpr qint64 kTokenCost = 256;
  return std::max<qint64>(kTokenCost, entry.image.sizeInBytes());
}

std::optional<DecodedImage> ImageCache::find(const ImageKey& key) {
  const DecodedImage* found = entries_.object(key);
  if (found == nullptr) return std::nullopt;
  return *found;
}

void ImageCache::insert(const ImageKey& key, DecodedImage entry) {
  // Out first: QCache would make room for the new entry while still counting the one it replaces.
  entries_.remove(key);
  const qint64 cost = costOf(entry);
  entries_.insert(key, new DecodedImage(std::move(entry)), cost);
}

}  // namespace zandel
