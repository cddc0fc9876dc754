// A map from photo id to a value that remembers the order in which each key
// was first added: setting a present key keeps its place, removing and adding
// it again moves it to the end. QHash keeps no order, and the pending-delete
// queue and the selection are read in this order.
#pragma once

#include <QtGlobal>

#include <list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zandel {

template <class V>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<qint64, V>;
  using const_iterator = typename std::list<Entry>::const_iterator;

  bool contains(qint64 key) const { return index_.count(key) != 0; }
  std::optional<V> value(qint64 key) const {
    const auto found = index_.find(key);
    if (found == index_.end()) return std::nullopt;
    return found->second->second;
  }
  // True when something changed.
  bool set(qint64 key, V value) {
    const auto found = index_.find(key);
    if (found != index_.end()) {
      if (found->second->second == value) return false;
      found->second->second = std::move(value);
      return true;
    }
    order_.emplace_back(key, std::move(value));
    index_.emplace(key, std::prev(order_.end()));
    return true;
  }
  bool remove(qint64 key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return false;
    order_.erase(found->second);
    index_.erase(found);
    return true;
  }
  void clear() {
    order_.clear();
    index_.clear();
  }
  int size() const { return static_cast<int>(order_.size()); }
  bool empty() const { return order_.empty(); }
  const_iterator begin() const { return order_.begin(); }
  const_iterator end() const { return order_.end(); }
  std::vector<qint64> keys() const {
    std::vector<qint64> out;
    out.reserve(order_.size());
    for (const Entry& e : order_) out.push_back(e.first);
    return out;
  }

 private:
  std::list<Entry> order_;
  std::unordered_map<qint64, typename std::list<Entry>::iterator> index_;
};

}  // namespace zandel
