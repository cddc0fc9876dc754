// The one-time notice about anonymous usage counts, with its two answers.
#pragma once

#include <QWidget>

namespace zandel {

class UsageNoticeCard : public QWidget {
  Q_OBJECT

 public:
  explicit UsageNoticeCard(QWidget* parent = nullptr);

 signals:
  void okClicked();
  void turnOffClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zandel
