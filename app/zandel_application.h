// The application object: an exception that escapes an event handler is
// reported as a framework error instead of ending the process.
#pragma once

#include <QApplication>

#include <functional>

namespace zandel {

class ZandelApplication : public QApplication {
  Q_OBJECT

 public:
  ZandelApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Runs `deliver`; an exception it throws is reported for `receiver` and
  // `event`, and the event counts as not handled.
  static bool deliverGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);
};

}  // namespace zandel
