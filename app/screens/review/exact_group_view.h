// One group of exact copies: a stacked preview of the copy to keep with a
// count badge, beside (or above) the list of copies with what tells them
// apart, and a line of what the decisions keep and free.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <vector>

#include "screens/review/review_decisions.h"
#include "zandel_ui_kit/icon_view.h"

namespace zandel {

class ElidedLabel;
class PhotoActionButtons;
class PhotoThumbnail;

// One copy: a click on it, or Space or Enter on it, opens the photo; its
// buttons decide.
class ExactCopyRow : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 72;
  explicit ExactCopyRow(QWidget* parent = nullptr);
  void bind(const PhotoDto& photo, std::optional<PhotoAction> decision, bool wide);
  // The capture time shows only in the wide layout.
  void setWide(bool wide);
  const PhotoDto& photo() const { return photo_; }

 signals:
  void actionRequested(zandel::PhotoAction action);
  void keepOnlyThisRequested();
  void openRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void nameForScreenReaders();

  PhotoDto photo_;
  std::optional<PhotoAction> decision_;
  bool wide_ = false;
  ElidedLabel* name_;
  IconView* star_;
  ElidedLabel* folder_;
  ElidedLabel* details_;
  PhotoThumbnail* thumb_;
  QWidget* veil_;
  PhotoActionButtons* buttons_;
  quint64 nameRequest_ = 0;
};

class ExactGroupView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWideFrom = 600;
  static constexpr int kMaxWideWidth = 900;
  static constexpr int kSummaryHeight = 52;

  explicit ExactGroupView(QWidget* parent = nullptr);

  // The height the group takes; the summary's room is kept whatever the
  // decisions, so a decision never reflows the list.
  static double heightFor(int photoCount, double width, double tabHeight);
  static double previewSide(double width, double tabHeight);

  void bind(const std::vector<PhotoDto>& photos, const ReviewDecisions& decisions, double tabHeight);
  void refreshDecisions(const ReviewDecisions& decisions);
  const std::vector<PhotoDto>& photos() const { return photos_; }

 signals:
  void actionRequested(const zandel::PhotoDto& photo, zandel::PhotoAction action);
  void keepOnlyThisRequested(const zandel::PhotoDto& photo);
  void openRequested(const zandel::PhotoDto& photo);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void relayout();
  QRectF previewRect() const;
  const PhotoDto* shownCopy() const;

  std::vector<PhotoDto> photos_;
  PhotoThumbnail* preview_;
  QLabel* badge_;
  std::vector<ExactCopyRow*> rows_;
  QWidget* list_;
  QLabel* summary_;
  QLabel* warning_;
  double tabHeight_ = 500;
};

}  // namespace zandel
