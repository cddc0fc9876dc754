// The keep, delete and keep-only-this buttons under a photo: spaced evenly,
// scaled down together when the row is narrower than the buttons.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "services/photos/photo_action.h"

namespace zandel {

class CoachMarkAnchor;

// A round button that paints one symbol; its face scales with `scale`.
class SymbolButton : public QAbstractButton {
  Q_OBJECT

 public:
  using Painter = std::function<void(QPainter&, const QRectF& iconBox, bool enabled)>;
  static constexpr int kMinSide = 36;
  static constexpr int kIconSize = 20;

  explicit SymbolButton(Painter painter, QWidget* parent = nullptr);
  void setPainter(Painter painter);
  void setScale(qreal scale);
  QSize sizeHint() const override { return QSize(kMinSide, kMinSide); }
  QSize minimumSizeHint() const override { return QSize(kMinSide, kMinSide); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Painter painter_;
  qreal scale_ = 1.0;
  bool hovered_ = false;
};

class PhotoActionButtons : public QWidget {
  Q_OBJECT

 public:
  PhotoActionButtons(std::function<void(PhotoAction)> onAction, std::optional<PhotoAction> decision,
                     std::function<void()> onKeepOnlyThis = {}, QWidget* parent = nullptr);

  void setDecision(std::optional<PhotoAction> decision);
  std::optional<PhotoAction> decision() const { return decision_; }
  // The photo the buttons act on, by name: a screen reader hears
  // "Keep: photo.jpg", the tooltips stay short.
  void setSubject(const QString& name);

  SymbolButton* deleteButton() const { return delete_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(0, SymbolButton::kMinSide); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  void layoutButtons();

  std::function<void(PhotoAction)> onAction_;
  std::function<void()> onKeepOnlyThis_;
  std::optional<PhotoAction> decision_;
  QString subject_;
  SymbolButton* keep_;
  SymbolButton* delete_;
  SymbolButton* keepOnly_ = nullptr;
  QPointer<CoachMarkAnchor> deleteAnchor_;
};

}  // namespace zandel
