// A failure the scan stream reports: the engine's message for why the scan
// could not go on.
#pragma once

#include <QString>

#include <stdexcept>

namespace zandel {

class EngineError : public std::runtime_error {
 public:
  explicit EngineError(QString message)
      : std::runtime_error(QStringLiteral("EngineError(%1)").arg(message).toStdString()),
        message_(std::move(message)) {}
  const QString& message() const { return message_; }
  // "EngineError(<message>)", the same as what().
  QString toString() const { return QString::fromUtf8(what()); }

 private:
  QString message_;
};

}  // namespace zandel
