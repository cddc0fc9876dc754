// A failure the engine reported with a message; its text form names the kind,
// as in "EngineError(<message>)".
#pragma once

#include <QString>

#include <stdexcept>

namespace zandel {

class EngineFailure : public std::runtime_error {
 public:
  const QString& message() const { return message_; }
  // The same as what().
  QString toString() const { return QString::fromUtf8(what()); }

 protected:
  EngineFailure(const char* kind, QString message)
      : std::runtime_error(QStringLiteral("%1(%2)").arg(QLatin1String(kind), message).toStdString()),
        message_(std::move(message)) {}

 private:
  QString message_;
};

}  // namespace zandel
