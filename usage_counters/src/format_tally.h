// How many photos of a scan fall under each file kind.
#pragma once

#include <map>

#include "usage_counters/src/names.h"

namespace zandel {

class FormatTally {
 public:
  void add(FileKind kind, qint64 photos = 1) { counts_[kind] += photos; }
  qint64 count(FileKind kind) const {
    const auto it = counts_.find(kind);
    return it == counts_.end() ? 0 : it->second;
  }
  qint64 total() const {
    qint64 sum = 0;
    for (const auto& [kind, n] : counts_) sum += n;
    return sum;
  }

 private:
  std::map<FileKind, qint64> counts_;
};

}  // namespace zandel
