// The widgets of a virtualized view, kept for reuse. Each pass over the items
// in range takes one widget per item key: the widget the key had in the last
// pass when there is one (already bound), else one from the pool or a new one.
// What the pass left untaken is hidden and goes back to the pool, so a view
// only ever holds the widgets of one range.
#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zandel {

template <typename Key, typename Widget>
class WidgetRecycler {
 public:
  struct Taken {
    Widget* widget = nullptr;
    // The widget was not bound to this key in the last pass: bind it.
    bool needsBinding = false;
  };

  // `create` makes a widget when the pool is empty; `released` hears of each
  // widget that goes back to the pool.
  explicit WidgetRecycler(std::function<Widget*()> create, std::function<void(Widget*)> released = {})
      : create_(std::move(create)), released_(std::move(released)) {}

  Taken take(const Key& key) {
    Taken taken;
    if (const auto found = bound_.find(key); found != bound_.end()) {
      taken.widget = found->second;
      bound_.erase(found);
    } else if (!free_.empty()) {
      taken.widget = free_.back();
      free_.pop_back();
      taken.needsBinding = true;
    } else {
      taken.widget = create_();
      ++created_;
      taken.needsBinding = true;
    }
    taking_.emplace(key, taken.widget);
    return taken;
  }

  // Ends a pass: what it did not take goes back to the pool.
  void endPass() {
    releaseBound();
    bound_ = std::move(taking_);
    taking_.clear();
  }

  // Every widget goes back to the pool (the items were replaced).
  void releaseAll() {
    endPass();
    releaseBound();
  }

  // The widgets of the last pass, by key.
  const std::unordered_map<Key, Widget*>& bound() const { return bound_; }
  std::size_t createdCount() const { return created_; }

 private:
  void releaseBound() {
    for (auto& [key, widget] : bound_) {
      widget->hide();
      if (released_) released_(widget);
      free_.push_back(widget);
    }
    bound_.clear();
  }

  std::function<Widget*()> create_;
  std::function<void(Widget*)> released_;
  std::unordered_map<Key, Widget*> bound_;
  std::unordered_map<Key, Widget*> taking_;
  std::vector<Widget*> free_;
  std::size_t created_ = 0;
};

}  // namespace zandel
