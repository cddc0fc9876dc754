// The error a call declares as a string (raw previews, permanent delete,
// trashing): the engine's bare message, with nothing added.
#pragma once

#include <QString>

#include <stdexcept>

namespace zandel {

class EngineDeclaredError : public std::runtime_error {
 public:
  explicit EngineDeclaredError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace zandel
