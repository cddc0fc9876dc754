/*
 * Keeps photo bytes in a list ordered from least to most recently used, with an index from key to
 * list position. Reads and stores move an entry to the back, and eviction takes from the front
 * until the total fits the cap.
 */
#include "services/phone_libraries/photo_memory_cache.h"

namespace zandel {

PhotoMemoryCache& PhotoMemoryCache::instance() {
  static PhotoMemoryCache cache;
  return cache;
}

std::optional<QByteArray> PhotoMemoryCache::take(const QString& key) {
  const auto found = index_.constFind(key);
  if (found == index_.constEnd()) return std::nullopt;
  // Splicing moves the node without copying, so the iterator held in the index stays valid.
  entries_.splice(entries_.end(), entries_, found.value());
  return entries_.back().second;
}

void PhotoMemoryCache::store(const QString& key, QByteArray bytes) {
  // Two overlapping fetches of one photo: the later bytes replace the earlier
  // ones, and the total counts only what is held.
  if (const auto found = index_.constFind(key); found != index_.constEnd()) {
    totalBytes_ -= found.value()->second.size();
    entries_.erase(found.value());
    index_.remove(key);
  }
  totalBytes_ += bytes.size();
  entries_.emplace_back(key, std::move(bytes));
  index_.insert(key, std::prev(entries_.end()));
  // With a cap of 100 and entries of 60 and 30, storing 50 makes 140; dropping the 60 leaves 80.
  // An entry larger than the cap evicts everything, itself included.
  while (totalBytes_ > capBytes_ && !entries_.empty()) {
    totalBytes_ -= entries_.front().second.size();
    index_.remove(entries_.front().first);
    entries_.pop_front();
  }
}

void PhotoMemoryCache::clear() {
  entries_.clear();
  index_.clear();
  totalBytes_ = 0;
}

QStringList PhotoMemoryCache::keys() const {
  QStringList keys;
  for (const Entry& entry : entries_) keys << entry.first;
  return keys;
}

}  // namespace zandel
