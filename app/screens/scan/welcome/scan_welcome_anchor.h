// A full-width line of no height in the folder picker: the welcome scene
// hangs 16 px above it.
#pragma once

#include <QWidget>

namespace zandel {

class ScanWelcomeAnchor : public QWidget {
  Q_OBJECT

 public:
  explicit ScanWelcomeAnchor(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("scan.welcomeAnchor"));
    setFixedHeight(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
};

}  // namespace zandel
