/*
 * Chooses which of three image slots a photo view paints and when it falls back to the next.
 * Nothing loads until the first show event. start() then gives the placeholder and the full slot
 * their keys, and the change signals of the full and fallback slots lead through onFull() or
 * onFallback() to setShowing(), which keeps the state, the spinner and the notice in step for
 * painting. The fallback slot gets its key only once the full image has failed. The free functions
 * build the same keys for precaching as the view uses for loading.
 */
#include "widgets/photo_view/raw_aware_photo_image.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "services/phone_libraries/library_photo_bytes.h"
#include "services/phone_libraries/preview_cache.h"
#include "widgets/image_slot.h"
#include "widgets/photo_card/photo_thumbnail.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

// The notice and the spinner: the over-photo colour at 54 %.
constexpr double kNoticeOpacity = 0.54;

QColor noticeColor(const ColorScheme& scheme) { return schemeColor(scheme.onPhoto, kNoticeOpacity); }

// The logical size times the pixel ratio, so a 1440 x 900 screen at ratio 2 gives 2880 x 1800.
// Without a context or its screen the primary screen counts, and with no screen at all a fixed
// size still yields a usable key.
QSize screenPixels(const QWidget* context) {
  const QScreen* screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
  if (!screen) return QSize(1920, 1080);
  return screen->size() * screen->devicePixelRatio();
}

class NoticeIcon : public QWidget {
 public:
  explicit NoticeIcon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("photoViewer.brokenImage"));
    setFixedSize(RawAwarePhotoImage::kNoticeIconSize, RawAwarePhotoImage::kNoticeIconSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The colour is looked up at each paint, so a changed scheme shows with the next repaint.
    paintMaterialIcon(painter, MaterialIcon::brokenImage, QRectF(rect()), noticeColor(colorSchemeOf(this)));
  }
};

}  // namespace

ImageKey fullImageKey(const QString& path, const QWidget* context) {
  return ImageKey::within(path, screenPixels(context),
                          isRawExtension(path) ? ImageSource::rawPreview : ImageSource::file);
}

ImageKey placeholderImageKey(const QString& thumbnailPath) {
  return ImageKey::atWidth(thumbnailPath, RawAwarePhotoImage::kPlaceholderWidth);
}

void precachePhotoForDisplay(const QWidget* context, const PhotoDto& photo, bool includeFull) {
  ImageLoader& loader = ImageLoader::instance();
  if (photo.thumbnailPath) loader.precache(placeholderImageKey(QString::fromStdString(*photo.thumbnailPath)));
  if (!includeFull) return;
  const QString path = QString::fromStdString(photo.path);
  if (isRawExtension(path)) return;
  // A missing file costs one failed decode, remembered: no look at the disk here.
  loader.precache(fullImageKey(path, context));
}

// path_ reads from photo_ and not from the moved-from parameter, which relies on photo_ being
// declared before path_ in the class.
RawAwarePhotoImage::RawAwarePhotoImage(PhotoDto photo, QWidget* parent)
    : QWidget(parent), photo_(std::move(photo)), path_(QString::fromStdString(photo_.path)) {
  setObjectName(QStringLiteral("photoViewer.image"));
  full_ = new ImageSlot(this);
  placeholder_ = new ImageSlot(this);
  fallback_ = new ImageSlot(this);
  connect(full_, &ImageSlot::changed, this, [this] { onFull(); });
  connect(fallback_, &ImageSlot::changed, this, [this] { onFallback(); });
  // The placeholder never decides the state, so its arrival needs only a repaint.
  connect(placeholder_, &ImageSlot::changed, this, [this] { update(); });

  // The notice is in no layout of this widget; resizeEvent() centres it by hand.
  notice_ = new QWidget(this);
  notice_->setObjectName(QStringLiteral("photoViewer.unavailable"));
  auto* column = new QVBoxLayout(notice_);
  column->setSpacing(8);
  column->addWidget(new NoticeIcon(notice_), 0, Qt::AlignHCenter);
  auto* text = new QLabel(AppLocalizationsX::l10n().photoViewerPreviewUnavailable(), notice_);
  text->setObjectName(QStringLiteral("photoViewer.unavailableText"));
  setThemedColor(text, QPalette::WindowText, &ColorScheme::onPhoto, kNoticeOpacity);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text, 0, Qt::AlignHCenter);
  notice_->hide();

  spinner_ = new QVariantAnimation(this);
  spinner_->setStartValue(0.0);
  spinner_->setEndValue(360.0);
  spinner_->setDuration(1000);
  // Endless turns of one second each, until setShowing() stops them. The value is not passed on:
  // the signal asks for a repaint, and paintEvent() reads the angle.
  spinner_->setLoopCount(-1);
  connect(spinner_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QImage RawAwarePhotoImage::shownImage() const {
  switch (showing_) {
    case Showing::full:
      return full_->image();
    case Showing::thumbnail:
      return fallback_->image();
    case Showing::loading:
      return placeholder_->image();
    case Showing::unavailable:
      return {};
  }
  return {};
}

bool RawAwarePhotoImage::spinnerShown() const { return spinner_->state() == QAbstractAnimation::Running; }

void RawAwarePhotoImage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again after each hiding; the flag keeps the loading to the first one.
  if (!started_) start();
}

void RawAwarePhotoImage::start() {
  started_ = true;
  if (photo_.thumbnailPath) placeholder_->setKey(placeholderImageKey(QString::fromStdString(*photo_.thumbnailPath)));
  const bool raw = isRawExtension(path_);
  // Only copies of phone libraries may have left the disk; ordinary photos
  // are never looked up here.
  const bool libraryCopy = !raw && isKnownCachePath(path_);
  const bool onDisk = !libraryCopy || QFileInfo::exists(path_);
  if (libraryCopy && !onDisk) {
    // The loader holds its own copy of the photo, so it does not depend on this widget still being
    // there when it runs.
    const PhotoDto photo = photo_;
    full_->setKey(ImageKey::within(path_, screenPixels(this), ImageSource::bytes),
                  [photo]() { return fetchPhotoBytes(photo); });
  } else {
    if (libraryCopy) spawnDetached(touchCacheFile(path_), QStringLiteral("photo_view_touch"));
    full_->setKey(fullImageKey(path_, this));
  }
  // Reads the slot's state once without waiting for a signal, so that a RAW file with no
  // placeholder ready, for example, starts its spinner right away.
  onFull();
}

void RawAwarePhotoImage::onFull() {
  switch (full_->state()) {
    case ImageSlot::State::ready:
      setShowing(Showing::full);
      return;
    case ImageSlot::State::failed:
      onFallback();
      return;
    case ImageSlot::State::empty:
    case ImageSlot::State::loading:
      if (placeholder_->state() == ImageSlot::State::ready) placeholderShown_ = true;
      setShowing(Showing::loading);
      return;
  }
}

// Runs when the full image fails and again when the fallback slot changes; the guard ignores the
// slot unless the full image has failed. With a thumbnail path, the first pass sets the key and
// shows loading while the slot is pending, and the slot's signal brings the pass that ends in
// thumbnail or unavailable.
void RawAwarePhotoImage::onFallback() {
  if (full_->state() != ImageSlot::State::failed) return;
  if (!photo_.thumbnailPath) {
    setShowing(Showing::unavailable);
    return;
  }
  // Set once, as this method runs again on changes of this very slot. The key asks for screen size
  // and not the placeholder's 480 pixels, because here the thumbnail is the final image.
  if (!fallback_->hasKey()) {
    fallback_->setKey(ImageKey::within(QString::fromStdString(*photo_.thumbnailPath), screenPixels(this)));
  }
  switch (fallback_->state()) {
    case ImageSlot::State::ready:
      setShowing(Showing::thumbnail);
      return;
    case ImageSlot::State::failed:
      setShowing(Showing::unavailable);
      return;
    default:
      setShowing(Showing::loading);
      return;
  }
}

// With no placeholder ready, a RAW file spins at once because its source is not a plain file,
// while an ordinary photo spins only after its own decode has failed and the fallback is loading.
void RawAwarePhotoImage::setShowing(Showing showing) {
  // The spinner is the loading view of a preview or library read; a file
  // without a thumbnail waits on its own (still empty) image.
  const bool spin = showing == Showing::loading && placeholder_->state() != ImageSlot::State::ready &&
                    (full_->key().source != ImageSource::file || full_->state() == ImageSlot::State::failed);
  if (spin && spinner_->state() != QAbstractAnimation::Running) spinner_->start();
  if (!spin) spinner_->stop();
  notice_->setVisible(showing == Showing::unavailable);
  showing_ = showing;
  update();
}

void RawAwarePhotoImage::resizeEvent(QResizeEvent*) {
  const QSize hint = notice_->sizeHint();
  notice_->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void RawAwarePhotoImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QImage image = shownImage();
  if (!image.isNull()) {
    PhotoThumbnail::drawFitted(painter, image, rect(), ImageFit::contain);
    if (showing_ == Showing::loading) placeholderShown_ = true;
    return;
  }
  if (spinner_->state() == QAbstractAnimation::Running) {
    // The spinner: an arc turning in white at 54 %, with 32 px around it.
    const qreal side = 36;
    const QRectF box(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QPen pen(noticeColor(colorSchemeOf(this)), 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // drawArc() counts in sixteenths of a degree and counterclockwise, so the minus makes the arc
    // turn clockwise: at 90 degrees the start is -1440. The span of 270 degrees leaves a quarter
    // open.
    const int start = int(-spinner_->currentValue().toDouble() * 16);
    // Inset by half the pen's width of 4, so the stroke stays inside the 36 px box.
    painter.drawArc(box.adjusted(2, 2, -2, -2), start, 270 * 16);
  }
}

}  // namespace zandel
