// A file operation that failed, with the path it concerned.
#pragma once

#include <QString>

#include <stdexcept>

namespace zandel {

class FileSystemError : public std::runtime_error {
 public:
  FileSystemError(QString message, QString path)
      : std::runtime_error(QStringLiteral("%1, path = '%2'").arg(message, path).toStdString()),
        message_(std::move(message)),
        path_(std::move(path)) {}

  const QString& message() const { return message_; }
  const QString& path() const { return path_; }

 private:
  QString message_;
  QString path_;
};

}  // namespace zandel
