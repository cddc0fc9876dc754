// The app-bar badge that signals an update: an icon button with a dot while
// the checker has an update available, otherwise hidden (taking no space).
#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>

namespace zandel {

class UpdateChecker;

class UpdateBadge : public QToolButton {
  Q_OBJECT

 public:
  UpdateBadge(UpdateChecker* checker, std::function<void()> onPressed, const QString& tooltip,
              QWidget* parent = nullptr);
  ~UpdateBadge() override;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();

  QPointer<UpdateChecker> checker_;
  std::function<void()> onPressed_;
};

}  // namespace zandel
