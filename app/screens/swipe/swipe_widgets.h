// Small views of the swipe review: key caps, the dark pills (position, zoom
// hint), the suggested-keeper badge and the details chip.
#pragma once

#include <QFrame>
#include <QLabel>

#include <functional>
#include <optional>

namespace zandel {

// A small bordered box naming a key of the swipe review's keyboard.
class Keycap : public QLabel {
  Q_OBJECT

 public:
  explicit Keycap(const QString& label, QWidget* parent = nullptr);
};

// A dark translucent pill with white text.
class ProgressBadge : public QLabel {
  Q_OBJECT

 public:
  explicit ProgressBadge(const QString& text = {}, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A white pill with an amber star and a label.
class KeeperBadge : public QLabel {
  Q_OBJECT

 public:
  explicit KeeperBadge(const QString& label, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The pill at the card's corner that opens the photo's details ("I"); Tab
// reaches it, Space or Enter opens it.
class DetailsChip : public QFrame {
  Q_OBJECT

 public:
  DetailsChip(std::optional<QString> label, std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> onTap_;
};

}  // namespace zandel
