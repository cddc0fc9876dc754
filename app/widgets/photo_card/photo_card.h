// One photo of the grid review: its thumbnail with badges above a row of
// decision buttons. The card owns no data: the grid hands it the photo, the
// decision and the selection state and updates them through the setters
// (one decision repaints one card).
#pragma once

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include "services/photos/photo_action.h"
#include "widgets/photo_card/photo_thumbnail.h"
#include "wire/photo_dto.h"

namespace zandel {

class PhotoActionButtons;
class PhotoCardImageArea;

struct PhotoCardCallbacks {
  std::function<void(bool selected)> onSelect;
  std::function<QCoro::Task<>(PhotoAction action)> onAction;  // keep or delete pressed
  std::function<QCoro::Task<>()> onOpen;                      // a plain click on the thumbnail
  std::function<void()> onShiftTap;                           // Shift-click (range selection)
  std::function<void()> onKeepOnlyThis;                       // absent: no keep-only-this button
};

struct PhotoCardOptions {
  std::optional<int> imageHeight;  // fixed image height; absent: the height the buttons leave
  bool contain = false;            // fit the whole photo instead of filling the area
  bool hideScreenshotBadge = false;
  bool hideQualityBadge = false;
};

class PhotoCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRadius = 8;
  // Room around the card's shape for its shadow.
  static constexpr int kShadowMargin = 4;
  static constexpr qreal kKeptOpacity = 0.55;

  PhotoCard(PhotoDto photo, std::optional<PhotoAction> decision, bool selected, bool selectionMode,
            PhotoCardCallbacks callbacks, PhotoCardOptions options = {}, QWidget* parent = nullptr);
  ~PhotoCard() override;

  const PhotoDto& photo() const { return photo_; }
  std::optional<PhotoAction> decision() const { return decision_; }
  bool selected() const { return selected_; }
  bool selectionMode() const { return selectionMode_; }

  void setDecision(std::optional<PhotoAction> decision);
  void setSelected(bool selected);
  void setSelectionMode(bool selectionMode);

  // The border and elevation of the current state.
  QColor borderColor() const;
  qreal borderWidth() const;
  int elevation() const { return selected_ ? 4 : 1; }

  PhotoThumbnail* thumbnail() const;

  QSize sizeHint() const override { return QSize(220, 280); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class PhotoCardImageArea;
  void refresh();
  QRectF shapeRect() const;

  PhotoDto photo_;
  std::optional<PhotoAction> decision_;
  bool selected_;
  bool selectionMode_;
  PhotoCardCallbacks callbacks_;
  PhotoCardOptions options_;
  PhotoCardImageArea* imageArea_;
  PhotoActionButtons* buttons_;
};

}  // namespace zandel
