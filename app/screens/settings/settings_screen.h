// The settings screen. Its content is still to come.
#pragma once

#include <QWidget>

namespace zandel {

class SettingsScreen : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsScreen(QWidget* parent = nullptr);
};

}  // namespace zandel
