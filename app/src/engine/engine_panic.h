// An internal failure of the engine during any call, or a synchronous call
// that could not be dispatched.
#pragma once

#include <QString>

#include <stdexcept>

namespace zandel {

class EnginePanic : public std::runtime_error {
 public:
  explicit EnginePanic(QString message)
      : std::runtime_error(QStringLiteral("EnginePanic(%1)").arg(message).toStdString()),
        message_(std::move(message)) {}
  const QString& message() const { return message_; }
  // "EnginePanic(<message>)", the same as what().
  QString toString() const { return QString::fromUtf8(what()); }

 private:
  QString message_;
};

}  // namespace zandel
