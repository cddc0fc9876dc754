// Keeps the usage state as one text in the preferences store.
#pragma once

#include "usage_counters/src/usage_store.h"

namespace zandel {

class UsagePrefsStore : public UsageStore {
 public:
  static constexpr char kKey[] = "usage_counts_v1";

  QCoro::Task<std::optional<QString>> read() override;
  QCoro::Task<> write(QString text) override;
};

}  // namespace zandel
