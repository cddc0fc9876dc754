// A usage store in memory that tells the test about every write and can be
// made to fail.
#pragma once

#include <QObject>

#include <stdexcept>

#include "usage_counters/src/usage_store.h"

namespace zandel::testing {

class MemoryUsageStore : public QObject, public UsageStore {
  Q_OBJECT

 public:
  QCoro::Task<std::optional<QString>> read() override {
    if (failReads) throw std::runtime_error("read failed");
    std::optional<QString> copy = text;  // co_return would move from the member
    co_return copy;
  }

  QCoro::Task<> write(QString newText) override {
    ++writes;
    if (failWrites) throw std::runtime_error("write failed");
    text = std::move(newText);
    emit written();
    co_return;
  }

  std::optional<QString> text;
  int writes = 0;
  bool failReads = false;
  bool failWrites = false;

 signals:
  void written();
};

}  // namespace zandel::testing
