// Helpers for the screen tests: waiting on the event loop for a condition,
// answering modal dialogs, reading the message shown, and counting usage.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "services/usage/usage_prefs_store.h"
#include "shell/message_area.h"
#include "usage_counters/src/usage.h"
#include "usage_counters/src/usage_recorder.h"

namespace zandel::testing {

// Runs the event loop until `condition` holds; false after `ms` milliseconds.
inline bool waitUntil(const std::function<bool()>& condition, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// The open dialog with that object name, or null.
inline QDialog* openDialog(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog && dialog->objectName() == name && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

inline QDialog* waitForDialog(const QString& name) {
  QDialog* found = nullptr;
  waitUntil([&] { return (found = openDialog(name)) != nullptr; });
  return found;
}

// Clicks the dialog's button of that object name; false when there is none.
inline bool clickIn(QWidget* parent, const QString& name) {
  if (!parent) return false;
  auto* button = parent->findChild<QAbstractButton*>(name);
  if (!button) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

// The message bar shown for `context`'s window, its identifier, and a clean
// slate (the area outlives the tests' pages).
inline QString shownMessage(const QWidget* context) { return MessageArea::of(context)->currentText(); }
inline QString shownMessageId(const QWidget* context) {
  QFrame* bar = MessageArea::of(context)->currentBar();
  return bar && !MessageArea::of(context)->currentText().isEmpty() ? bar->objectName() : QString();
}
inline void clearMessages(const QWidget* context = nullptr) { MessageArea::of(context)->clearAll(); }

// The kit's transient message over `window` (the update check), or "".
inline QString kitMessage(QWidget* window) {
  auto* label = window->findChild<QLabel*>(QStringLiteral("kit.transientMessage"), Qt::FindDirectChildrenOnly);
  return label ? label->text() : QString();
}

// Whether `icon`, drawn at `size`, shows only in `colour` (antialiased edges
// aside) and shows at all.
inline bool drawnIn(const QIcon& icon, QSize size, QColor colour) {
  const QImage image = icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor px = image.pixelColor(x, y);
      if (px.alpha() < 250) continue;
      ++opaque;
      if (std::abs(px.red() - colour.red()) + std::abs(px.green() - colour.green()) +
              std::abs(px.blue() - colour.blue()) >
          6) {
        return false;
      }
    }
  }
  return opaque > 0;
}

// The English catalogue, whatever the machine's languages.
inline void useEnglish() { AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"en"))); }

// Usage counting on, stored in the preferences of the test's support folder.
inline void startUsageForTest() {
  Usage::resetForTesting();
  UsageConfig config;
  config.store = std::make_shared<UsagePrefsStore>();
  config.defaultOn = true;
  config.version = QStringLiteral("1.1.0");
  QCoro::waitFor(Usage::start(config));
}

// How often `counter` was counted, over all stored days.
inline qint64 usageCount(UsageCounter counter) {
  if (!Usage::recorder()) return 0;
  qint64 total = 0;
  for (const auto& [day, record] : Usage::recorder()->state().days) {
    total += usageValue(record.c, wire(counter)).value_or(0);
  }
  return total;
}

}  // namespace zandel::testing
