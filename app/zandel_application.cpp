/*
 * Puts one catch-all around Qt's event delivery. notify passes the real delivery as a callback to
 * deliverGuarded, which turns whatever it throws into a framework error naming the event and its
 * receiver, then answers false.
 */
#include "zandel_application.h"

#include <QEvent>
#include <QMetaEnum>

#include "error_hooks.h"

namespace zandel {

ZandelApplication::ZandelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZandelApplication::notify(QObject* receiver, QEvent* event) {
  return deliverGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

bool ZandelApplication::deliverGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (...) {
    // valueToKey returns null for a type the enum doesn't name, such as a registered custom event;
    // the report then shows its number.
    const char* eventName = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    QString target = QStringLiteral("nothing");
    if (receiver) {
      target = QString::fromLatin1(receiver->metaObject()->className());
      if (!receiver->objectName().isEmpty()) target += u' ' + receiver->objectName();
    }
    reportFrameworkError(frameworkErrorFromException(
        std::current_exception(), QStringLiteral("while handling ") +
                                      (eventName ? QString::fromLatin1(eventName) : QString::number(event->type())) +
                                      QStringLiteral(" for ") + target));
    return false;
  }
}

}  // namespace zandel
