#include "zandel_application.h"

#include <QEvent>
#include <QMetaEnum>

#include "error_hooks.h"

namespace zandel {

ZandelApplication::ZandelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZandelApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    const QString eventName = QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()));
    const QString target = receiver ? QString::fromLatin1(receiver->metaObject()->className()) +
                                          (receiver->objectName().isEmpty() ? QString() : u' ' + receiver->objectName())
                                    : QStringLiteral("nothing");
    reportFrameworkError(frameworkErrorFromException(
        std::current_exception(), QStringLiteral("while handling ") + eventName + QStringLiteral(" for ") + target));
    return false;
  }
}

}  // namespace zandel
