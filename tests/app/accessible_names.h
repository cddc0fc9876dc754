// What a screen reader says for a page: every accessible name is human text
// (the label or the tooltip), never an automation identifier, and every
// control without visible text still has a name.
#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <string>

namespace zandel::testing {

inline QString spokenName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

// "swipe.close", "nav.back", "settings.preset.blur.low": the identifiers'
// form, a screen prefix and a dot.
inline bool looksLikeIdentifier(const QString& name) {
  static const QRegularExpression form(
      QStringLiteral("^(home|scan|summary|review|commit|offDrive|spaceFreed|swipe|photoCard|photoDetails|coachMark|"
                     "sharePrompt|trash|settings|about|nav|app|kit|sensitivityTile|diagnostics|dialog)\\.\\S+$"));
  return form.match(name).hasMatch();
}

// A control a person works with by pointer or keyboard.
inline bool isInteractive(QWidget* widget) {
  // Scroll bars are read by their role.
  if (qobject_cast<QScrollBar*>(widget)) return false;
  if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
      qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget)) {
    return true;
  }
  // Custom controls take keyboard focus.
  return !widget->isWindow() && (widget->focusPolicy() & Qt::TabFocus) && widget->metaObject()->superClass() &&
         QLatin1String(widget->metaObject()->className()).startsWith(QLatin1String("zandel::"));
}

// One line per problem: the widget's identifier and what is wrong; empty
// when a screen reader reads the page well.
inline std::string accessibleNameProblems(QWidget* root) {
  QList<QWidget*> widgets{root};
  widgets += root->findChildren<QWidget*>();
  QSet<QString> identifiers;
  for (QWidget* widget : widgets) {
    if (!widget->objectName().isEmpty()) identifiers.insert(widget->objectName());
  }
  static const QRegularExpression words(QStringLiteral("[\\p{L}\\p{N}]"));
  QStringList problems;
  for (QWidget* widget : widgets) {
    const QString id =
        widget->objectName().isEmpty() ? QLatin1String(widget->metaObject()->className()) : widget->objectName();
    const QString name = spokenName(widget);
    if (!name.isEmpty() && (identifiers.contains(name) || looksLikeIdentifier(name))) {
      problems << id + QStringLiteral(": says the identifier \"") + name + u'"';
    } else if (!words.match(name).hasMatch() && isInteractive(widget) && widget->isVisibleTo(root)) {
      // No name, or only a symbol such as "+" or "✕".
      problems << id + QStringLiteral(": a control without a name");
    }
  }
  return problems.join(u'\n').toStdString();
}

}  // namespace zandel::testing
