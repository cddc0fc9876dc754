// The application object: an exception that escapes an event handler is
// reported as a framework error instead of ending the process.
#pragma once

#include <QApplication>

namespace zandel {

class ZandelApplication : public QApplication {
  Q_OBJECT

 public:
  ZandelApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zandel
