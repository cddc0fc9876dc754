/*
 * Replaces Qt's message handler for the object's lifetime and collects each text under a mutex, as
 * Qt calls the handler on the logging thread.
 */
#include "app/console_lines.h"

#include <QMutexLocker>

namespace zandel::testing {

ConsoleLines::ConsoleLines() {
  // Set before the handler is installed, because the handler reaches the object only through
  // current().
  current() = this;
  previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    QMutexLocker lock(&current()->mutex_);
    current()->lines_.append(text);
  });
}

ConsoleLines::~ConsoleLines() {
  qInstallMessageHandler(previous_);
  current() = nullptr;
}

QStringList ConsoleLines::lines() const {
  QMutexLocker lock(&mutex_);
  return lines_;
}

ConsoleLines*& ConsoleLines::current() {
  static ConsoleLines* lines = nullptr;
  return lines;
}

}  // namespace zandel::testing
