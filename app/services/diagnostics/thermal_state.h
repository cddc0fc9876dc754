// The platform's thermal state, for the power facts of the log.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zandel {

class ThermalState {
 public:
  // The platform's name for its thermal state. Neither Windows nor Linux
  // reports one, so there is none.
  static QCoro::Task<std::optional<QString>> nativeName();
};

}  // namespace zandel
