// The scan screen, the home of the root view. Its content is still to come.
#pragma once

#include <QWidget>

namespace zandel {

class ScanScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ScanScreen(QWidget* parent = nullptr);
};

}  // namespace zandel
