/*
 * Places a label over the bottom edge of a window, after dismissing the one it finds there by
 * object name.
 */
#include "zandel_ui_kit/transient_message.h"

#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include "zandel_ui_kit/theme_follower.h"

namespace zandel {
namespace {

constexpr int kShowMs = 4000;
constexpr int kMargin = 16;

}  // namespace

void showTransientMessage(QWidget* context, const QString& text) {
  if (!context) return;
  QWidget* window = context->window();
  const QString name = QStringLiteral("kit.transientMessage");
  if (auto* previous = window->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly)) {
    // deleteLater() keeps the old label alive until the event loop runs, so it loses its name to
    // keep later lookups from finding it.
    previous->setObjectName(QString());
    previous->hide();
    previous->deleteLater();
  }

  auto* label = new QLabel(text, window);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setMargin(12);
  label->setAutoFillBackground(true);
  followTheme(label, [label](const ColorScheme& scheme) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(scheme.inverseSurface));
    palette.setColor(QPalette::WindowText, QColor::fromRgba(scheme.onInverseSurface));
    label->setPalette(palette);
  });
  // A window 400 wide gives 368; the result stays between 200 and 560.
  const int width = std::min(560, std::max(200, window->width() - 2 * kMargin));
  label->setFixedWidth(width);
  // Needs the fixed width first, as the wrapped text's height depends on it.
  label->adjustSize();
  label->move((window->width() - label->width()) / 2, window->height() - label->height() - kMargin);
  label->show();
  label->raise();
  // The label is the timer's context, so nothing fires if it was replaced earlier.
  QTimer::singleShot(kShowMs, label, &QObject::deleteLater);
}

}  // namespace zandel
