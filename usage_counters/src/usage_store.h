// Where the usage state text lives. The application supplies an
// implementation over its preferences store.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zandel {

class UsageStore {
 public:
  virtual ~UsageStore() = default;
  // The stored text; nullopt when nothing is stored. May fail.
  virtual QCoro::Task<std::optional<QString>> read() = 0;
  // Replaces the stored text. May fail.
  virtual QCoro::Task<> write(QString text) = 0;
};

}  // namespace zandel
