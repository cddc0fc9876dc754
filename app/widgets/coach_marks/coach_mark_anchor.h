// Marks a control as the target of a coach mark. Made as a child of the
// control: it offers the mark to the manager once the control has been shown,
// asks the manager to look again whenever the control's page shows again or
// the control moves (into sight, maybe), and withdraws the offer when it goes.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "services/settings/coach_marks.h"

namespace zandel {

class CoachMarkAnchor : public QObject {
  Q_OBJECT

 public:
  CoachMarkAnchor(CoachMarkId id, QWidget* target);
  ~CoachMarkAnchor() override;

  CoachMarkId id() const { return id_; }
  QWidget* target() const { return target_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleRegistration();
  void watchAncestors();

  CoachMarkId id_;
  QPointer<QWidget> target_;
  QList<QPointer<QWidget>> watched_;
  bool registered_ = false;
  bool scheduled_ = false;
};

}  // namespace zandel
