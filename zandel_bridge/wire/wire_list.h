// Lists inside engine records: shared and immutable, so copying a record never
// copies its photos, and two records are equal only when they hold the same
// list object.
#pragma once

#include <memory>
#include <vector>

namespace zandel {

template <class T>
using WireList = std::shared_ptr<const std::vector<T>>;

template <class T>
WireList<T> makeWireList(std::vector<T> items = {}) {
  return std::make_shared<const std::vector<T>>(std::move(items));
}

}  // namespace zandel
