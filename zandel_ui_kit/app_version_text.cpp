/*
 * Builds the line from the build's version constants and passes it through the caller's label
 * function, at construction and again on each language change. That function is therefore kept and
 * called for as long as the widget lives.
 */
#include "zandel_ui_kit/app_version_text.h"

#include <QEvent>

#include <utility>

#include "zandel/build_config.h"

namespace zandel {

AppVersionText::AppVersionText(std::function<QString(const QString&)> labelFor, QWidget* parent)
    : QLabel(parent), labelFor_(std::move(labelFor)) {
  setObjectName(QStringLiteral("kit.appVersionText"));
  setTextFormat(Qt::PlainText);
  QFont small = font();
  // The small body style: 12 against the body's 14.
  if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 12.0 / 14.0);
  setFont(small);
  refresh();
}

QString AppVersionText::versionText(const QString& version, const QString& buildNumber) {
  if (buildNumber.isEmpty()) return version;
  return version + QStringLiteral(" (") + buildNumber + u')';
}

void AppVersionText::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) refresh();
}

void AppVersionText::refresh() {
  const QString version = QString::fromLatin1(build::kVersion);
  // Without a version the line takes no room.
  if (version.isEmpty() || !labelFor_) {
    clear();
    hide();
    hiddenForNoVersion_ = true;
    return;
  }
  setText(labelFor_(versionText(version, QString::fromLatin1(build::kBuildNumber))));
  // Shows the label only if this method hid it, so one hidden by its owner stays hidden.
  if (std::exchange(hiddenForNoVersion_, false)) show();
}

}  // namespace zandel
