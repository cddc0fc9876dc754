// The about screen. Its content is still to come.
#pragma once

#include <QWidget>

namespace zandel {

class AboutScreen : public QWidget {
  Q_OBJECT

 public:
  explicit AboutScreen(QWidget* parent = nullptr);
};

}  // namespace zandel
