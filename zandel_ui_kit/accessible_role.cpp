/*
 * Keeps the role as a dynamic property on the widget, from which a factory builds the accessible
 * interface when Qt asks for one. That interface adds a fallback name, a selected state and a
 * press action to what Qt's own widget interface reports. Widgets without the property are left to
 * Qt's other factories.
 */
#include "zandel_ui_kit/accessible_role.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace zandel {
namespace {

constexpr char kRoleProperty[] = "zandelAccessibleRole";

class RoleAccessible : public QAccessibleWidget {
 public:
  RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text t) const override {
    QString text = QAccessibleWidget::text(t);
    // A tab's or a link's name is its label.
    if (t == QAccessible::Name && text.isEmpty()) {
      if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
        text = button->text();
        // Drops the mnemonic marker, so "&Photos" is read as "Photos".
        text.remove(u'&');
      } else if (const auto* label = qobject_cast<const QLabel*>(widget())) {
        text = label->text();
      }
    }
    return text;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget()); button && button->isCheckable()) {
      // The tab shown is the selected one.
      state.selectable = true;
      state.selected = button->isChecked();
    }
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    // Put first so that pressing comes ahead of the base's actions; a disabled widget doesn't
    // offer it.
    if (pressable() && widget()->isEnabled()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& action) override {
    // The same conditions as in actionNames(), so what is offered and what is carried out stay in
    // step. Other actions, such as setting the focus, go to the base.
    if (action != pressAction() || !pressable() || !widget()->isEnabled()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
      button->click();
      return;
    }
    // A drawn button or a link answers Space like a click.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // sendEvent delivers before it returns, so the events can live on the stack and the press is
    // handled before the release.
    QCoreApplication::sendEvent(widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(widget(), &release);
  }

 private:
  // Goes by the role as well as the class, so a label given the link role can be pressed though it
  // is no button.
  bool pressable() const {
    return qobject_cast<const QAbstractButton*>(widget()) || role() == QAccessible::Button ||
           role() == QAccessible::Link;
  }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  const QVariant role = object->property(kRoleProperty);
  // An invalid variant means no role was ever set; null lets Qt try its next factory.
  if (!role.isValid()) return nullptr;
  return new RoleAccessible(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  // A static's initializer runs once, so the factory is installed a single time however many
  // widgets are given roles.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(&roleFactory);
    return true;
  }();
  (void)factoryInstalled;
  // Must precede the query below, which may build the interface through the factory, and the
  // factory reads this property.
  widget->setProperty(kRoleProperty, static_cast<int>(role));
  // An interface made before the role was known (a name set earlier, read
  // by an assistive tool) is made again with it.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget); made && made->role() != role) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

}  // namespace zandel
