/*
 * Shows a group of identical photos as one stacked preview with a list of its copies beside it, or
 * below it when the view is narrow. bind() takes the photos and adds rows as needed,
 * refreshDecisions() gives each row its photo and decision and totals the marks, and relayout()
 * places the children by hand. Rows send their clicks and button actions up as signals, which the
 * group passes on together with the row's current photo. The width limit kWideFrom selects the
 * arrangement in heightFor, previewRect and relayout alike, so their measures have to change
 * together.
 */
#include "screens/review/exact_group_view.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "l10n/app_localizations_ext.h"
#include "screens/review/capture_date_format.h"
#include "services/core/async.h"
#include "services/photos/original_file_name.h"
#include "utils/formatters.h"
#include "widgets/elided_label.h"
#include "widgets/photo_card/photo_action_buttons.h"
#include "widgets/photo_card/photo_thumbnail.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"

namespace zandel {
namespace {

QString thumbOf(const PhotoDto& p) { return QString::fromStdString(p.thumbnailPath.value_or(p.path)); }

// Turns a locale name such as pt_BR into the tag form pt-BR that the date formatter parses.
QString localeTag() { return AppLocalizationsX::l10n().localeName().replace(u'_', u'-'); }

QCoro::Task<> resolveNameInto(QPointer<ElidedLabel> name, QPointer<ElidedLabel> folder, QString path,
                              std::function<bool()> stillFor) {
  auto resolve = resolveOriginalFileName(path);
  const OriginalFileName resolved = co_await std::move(resolve);
  // The lookup may end after the row was destroyed or bound to another photo. Without the stillFor
  // test, a slow answer would write the old photo's name over the new one.
  if (!name || !folder || !stillFor()) co_return;
  name->setText(resolved.name);
  folder->setText(resolved.folder);
  folder->setVisible(!resolved.folder.isEmpty());
}

// The count of copies on a dark pill over the preview.
class CountBadge : public QLabel {
 public:
  explicit CountBadge(QWidget* parent) : QLabel(parent) { setContentsMargins(7, 2, 7, 2); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(schemeColor(colorSchemeOf(this).scrim, 160 / 255.0));
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
    // Closed before the label draws its text, because QLabel opens a painter of its own and a
    // widget can have only one active at a time.
    painter.end();
    QLabel::paintEvent(event);
  }
};

}  // namespace

ExactCopyRow::ExactCopyRow(QWidget* parent)
    : QAbstractButton(parent),
      name_(new ElidedLabel(QString(), this)),
      star_(new IconView(MaterialIcon::starFilled, &ColorScheme::suggested, 14, this)),
      folder_(new ElidedLabel(QString(), this)),
      details_(new ElidedLabel(QString(), this)),
      thumb_(new PhotoThumbnail(QString(), ImageFit::cover, this)),
      veil_(new QWidget(this)),
      buttons_(new PhotoActionButtons([this](PhotoAction action) { emit actionRequested(action); }, std::nullopt,
                                      [this] { emit keepOnlyThisRequested(); }, this)) {
  setObjectName(QStringLiteral("review.exactCopyRow"));
  name_->setObjectName(QStringLiteral("review.exactCopyName"));
  folder_->setObjectName(QStringLiteral("review.exactCopyFolder"));
  details_->setObjectName(QStringLiteral("review.exactCopyDetails"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setFocusPolicy(Qt::TabFocus);
  // Serves the keyboard and programmatic clicks. The mouse handlers below do not call the base
  // class, so a mouse click does not pass through here and opens the photo only once.
  connect(this, &QAbstractButton::clicked, this, &ExactCopyRow::openRequested);
  QFont bold = name_->font();
  bold.setWeight(QFont::DemiBold);
  name_->setFont(bold);
  showNamesAndPaths(name_);
  showNamesAndPaths(folder_);
  star_->setToolTip(AppLocalizationsX::l10n().photoCardSuggestedKeeper());
  // Names and details end in an ellipsis; a folder keeps both ends.
  name_->setElideMode(Qt::ElideRight);
  details_->setElideMode(Qt::ElideRight);
  for (ElidedLabel* l : {folder_, details_}) l->setForegroundRole(QPalette::PlaceholderText);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(4);
  nameRow->addWidget(name_, 0);
  nameRow->addWidget(star_, 0);
  nameRow->addStretch(1);
  auto* text = new QVBoxLayout;
  text->setSpacing(0);
  text->addLayout(nameRow);
  text->addWidget(folder_);
  text->addWidget(details_);
  auto* row = new QHBoxLayout(this);
  // The left margin of 72 is 12 before the thumbnail, 48 for it and 12 after it; resizeEvent
  // places the thumbnail in that gap, outside the layout.
  row->setContentsMargins(72, 6, 8, 6);
  row->addLayout(text, 1);
  row->addWidget(buttons_, 0);
  // The name takes what it needs, the star right behind it, down to an ellipsis.
  name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Lets clicks on the thumbnail and its veil reach the row, which handles them in
  // mouseReleaseEvent.
  thumb_->setAttribute(Qt::WA_TransparentForMouseEvents);
  veil_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setThemedStyleSheet(veil_, [](const ColorScheme& scheme) {
    return QStringLiteral("background: %1; border-radius: 6px;").arg(cssColor(scheme.deleteAccent, 80 / 255.0));
  });
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, 48, 48), 6, 6);
  thumb_->setClipShape(shape);
}

void ExactCopyRow::bind(const PhotoDto& photo, std::optional<PhotoAction> decision, bool wide) {
  // Binding the same photo again, as after a changed decision, keeps the resolved name and starts
  // no new lookup. An empty name also counts as new, which covers a row that has just been made.
  const bool newPhoto = photo.id != photo_.id || name_->text().isEmpty();
  photo_ = photo;
  decision_ = decision;
  wide_ = wide;
  star_->setVisible(photo.suggestedKeep);
  buttons_->setDecision(decision);
  nameForScreenReaders();
  const QString path = QString::fromStdString(photo.path);
  QStringList details;
  if (const auto label = fileFormatLabel(path)) details << *label;
  details << formatBytes(photo.sizeBytes);
  // The wide form adds the time of day, which is why setWide has to bind again.
  if (photo.takenAt) details << formatCaptureDate(*photo.takenAt, localeTag(), wide);
  details_->setText(details.join(QStringLiteral(" · ")));
  setToolTip(path);
  if (newPhoto) {
    // A reused row must not show the previous photo's name and folder while the lookup runs.
    name_->setText(QString());
    folder_->setText(QString());
    folder_->hide();
    // The id is captured by value and compared with the row's photo at the end of the lookup, so
    // an answer for a photo the row has since left is dropped.
    const qint64 id = photo.id;
    QPointer<ExactCopyRow> self(this);
    spawnDetached(resolveNameInto(name_, folder_, path, [self, id] { return self && self->photo_.id == id; }),
                  QStringLiteral("review_exact_name"));
  }
  thumb_->setPath(thumbOf(photo));
  veil_->setVisible(decision == PhotoAction::remove);
  update();
}

void ExactCopyRow::setWide(bool wide) {
  if (wide != wide_) bind(photo_, decision_, wide);
}

void ExactCopyRow::resizeEvent(QResizeEvent*) {
  // Centres the 48 px box vertically: in a row 60 px high it starts at 6. The size must match the
  // clip shape set in the constructor.
  const QRect box(12, (height() - 48) / 2, 48, 48);
  thumb_->setGeometry(box);
  veil_->setGeometry(box);
}

// Tints the whole row when the copy is marked for removal; the labels and buttons, being child
// widgets, are drawn on top.
void ExactCopyRow::paintEvent(QPaintEvent*) {
  if (decision_ != PhotoAction::remove) return;
  QPainter p(this);
  p.fillRect(rect(), schemeColor(colorSchemeOf(this).deleteAccent, 22 / 255.0));
}

void ExactCopyRow::nameForScreenReaders() {
  // Uses the file name from the path, which is known at once, and not the name that is resolved
  // later.
  const QString name = QFileInfo(QString::fromStdString(photo_.path)).fileName();
  setAccessibleName(AppLocalizationsX::l10n().photoCardOpenPhoto(name));
  buttons_->setSubject(name);
}

void ExactCopyRow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) nameForScreenReaders();
  QAbstractButton::changeEvent(event);
}

// A click opens on release; the button's own pressed look is not used.
void ExactCopyRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ExactCopyRow::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the row opens nothing, so a press can be cancelled by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit openRequested();
}

ExactGroupView::ExactGroupView(QWidget* parent)
    : QWidget(parent),
      preview_(new PhotoThumbnail(QString(), ImageFit::contain, this)),
      badge_(new CountBadge(this)),
      list_(new QWidget(this)),
      summary_(new QLabel(this)),
      warning_(new QLabel(this)) {
  setObjectName(QStringLiteral("review.exactGroup"));
  summary_->setObjectName(QStringLiteral("review.exactSummary"));
  warning_->setObjectName(QStringLiteral("review.exactAllMarked"));
  setThemedColor(warning_, QPalette::WindowText, &ColorScheme::error);
  // Passes clicks on the preview through to the group, whose mouseReleaseEvent opens the photo.
  preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
  badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont badgeFont = badge_->font();
  badgeFont.setBold(true);
  badge_->setFont(badgeFont);
  setThemedColor(badge_, QPalette::WindowText, &ColorScheme::onPhoto);
}

// Gives the preview's side from the height of the tab, within fixed limits. At a tab height of 300
// the wide form computes 236 and is held to 190, while the narrow form gives 152.
double ExactGroupView::previewSide(double width, double tabHeight) {
  if (width >= kWideFrom) return std::clamp(tabHeight - 64, 96.0, 190.0);
  return std::clamp(tabHeight - 148, 96.0, 210.0);
}

// Predicts the height that relayout() will fill, without needing a view. The narrow form adds
// preview, gap and list, and its 12 + 8 equals the 20 px that relayout() leaves below the preview.
// The wide form takes the taller of the two columns.
double ExactGroupView::heightFor(int photoCount, double width, double tabHeight) {
  const double list = photoCount * ExactCopyRow::kHeight + 2;
  if (width >= kWideFrom) return std::max(previewSide(width, tabHeight) + 12, list + kSummaryHeight);
  return previewSide(width, tabHeight) + 12 + 8 + list + kSummaryHeight;
}

// Picks the first copy suggested for keeping, or else the first of the list. The pointer leads
// into photos_ and holds only until the next bind(); it is null for an empty group.
const PhotoDto* ExactGroupView::shownCopy() const {
  if (photos_.empty()) return nullptr;
  for (const PhotoDto& p : photos_) {
    if (p.suggestedKeep) return &p;
  }
  return &photos_.front();
}

void ExactGroupView::bind(const std::vector<PhotoDto>& photos, const ReviewDecisions& decisions, double tabHeight) {
  photos_ = photos;
  tabHeight_ = tabHeight;
  // Rows are added but not removed: after a group of five, a group of two reuses the first two
  // rows and the line below the loop hides the other three.
  while (rows_.size() < photos_.size()) {
    auto* row = new ExactCopyRow(list_);
    // The photo is read from the row when the signal fires, not when it is connected, so a reused
    // row reports the photo it shows now.
    connect(row, &ExactCopyRow::actionRequested, this,
            [this, row](PhotoAction action) { emit actionRequested(row->photo(), action); });
    connect(row, &ExactCopyRow::keepOnlyThisRequested, this, [this, row] { emit keepOnlyThisRequested(row->photo()); });
    connect(row, &ExactCopyRow::openRequested, this, [this, row] { emit openRequested(row->photo()); });
    rows_.push_back(row);
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setVisible(i < photos_.size());
  if (const PhotoDto* shown = shownCopy()) preview_->setPath(thumbOf(*shown), QString::fromStdString(shown->path));
  badge_->setText(AppLocalizationsX::l10n().reviewScreenExactIdenticalBadge(static_cast<qint64>(photos_.size())));
  badge_->adjustSize();
  // Runs before relayout() with whatever width the view has at this point; relayout() then
  // corrects the rows' wide state.
  refreshDecisions(decisions);
  relayout();
}

// Can run alone after a decision changed, as long as bind() has already made a row for each photo.
// With three copies, one kept and two marked, the summary shows 1 and 2 and the warning stays
// hidden; it appears when all three are marked.
void ExactGroupView::refreshDecisions(const ReviewDecisions& decisions) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const bool wide = width() >= kWideFrom;
  int keep = 0;
  int marked = 0;
  qint64 markedBytes = 0;
  for (std::size_t i = 0; i < photos_.size(); ++i) {
    const auto decision = decisions.decisionOf(photos_[i].id);
    rows_[i]->bind(photos_[i], decision, wide);
    if (decision == PhotoAction::keep) ++keep;
    if (decision == PhotoAction::remove) {
      ++marked;
      markedBytes += photos_[i].sizeBytes;
    }
  }
  // With no decision in the group there is nothing to sum up, so the line is hidden.
  summary_->setVisible(keep + marked > 0);
  summary_->setText(l10n.reviewScreenExactSummary(keep, marked, formatBytes(markedBytes)));
  const bool allMarked = !photos_.empty() && marked == static_cast<int>(photos_.size());
  warning_->setVisible(allMarked);
  warning_->setText(l10n.reviewScreenExactAllMarked());
  update();
}

// The area of the whole stack, including the edges of the cards behind. Painting, layout and the
// click test all start from it.
QRectF ExactGroupView::previewRect() const {
  const double side = previewSide(width(), tabHeight_);
  if (width() >= kWideFrom) return QRectF(0, 0, side, side);
  return QRectF(0, 0, width() - 12, side);
}

void ExactGroupView::resizeEvent(QResizeEvent*) { relayout(); }

void ExactGroupView::relayout() {
  const bool wide = width() >= kWideFrom;
  const QRectF preview = previewRect();
  const int n = static_cast<int>(photos_.size());
  const int listHeight = n * ExactCopyRow::kHeight + 2;
  QRect listBox;
  if (wide) {
    const int left = static_cast<int>(preview.width()) + 24;
    const int right = std::min(width(), kMaxWideWidth);
    // With a preview side of 190 the list starts at 214 and ends at the view's edge or at
    // kMaxWideWidth, whichever comes first, but is never narrower than 100.
    listBox = QRect(left, 0, std::max(100, right - left), listHeight);
  } else {
    listBox = QRect(0, static_cast<int>(preview.height()) + 20, width(), listHeight);
  }
  list_->setGeometry(listBox);
  for (int i = 0; i < n; ++i) {
    ExactCopyRow* row = rows_[static_cast<std::size_t>(i)];
    // The inset of 1 px on each side leaves room for the card's outline, and it accounts for the 2
    // added to the list height.
    row->setGeometry(1, 1 + i * ExactCopyRow::kHeight, listBox.width() - 2, ExactCopyRow::kHeight);
    // Bound before the layout gave the width: the details follow it.
    row->setWide(wide);
  }
  // Takes 10 px off the right and bottom, where the two cards behind show through. paintEvent uses
  // the same inset, so the photo lies exactly on the painted front card.
  const QRectF front = preview.adjusted(0, 0, -10, -10);
  preview_->setGeometry(front.toRect());
  QPainterPath shape;
  // The clip is in the preview's own coordinates and therefore starts at 0, 0.
  shape.addRoundedRect(QRectF(0, 0, front.width(), front.height()), 10, 10);
  preview_->setClipShape(shape);
  badge_->move(static_cast<int>(front.left()) + 6, static_cast<int>(front.top()) + 6);
  badge_->raise();
  // The summary and the warning are each 20 px high and start 6 and 26 px below the list, so the
  // warning follows directly. Both lie in the space that heightFor reserves as kSummaryHeight.
  summary_->setGeometry(listBox.x() + 4, listBox.bottom() + 6, listBox.width() - 4, 20);
  warning_->setGeometry(listBox.x() + 4, listBox.bottom() + 26, listBox.width() - 4, 20);
  update();
}

void ExactGroupView::paintEvent(QPaintEvent*) {
  if (photos_.empty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const QColor outline = pal.color(QPalette::Mid);
  // The copies' list card with lines between rows.
  const QRectF list = QRectF(list_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The list rectangle is drawn in by half a pixel, so that the 1 px outline falls on whole pixels
  // and stays sharp with antialiasing on.
  p.setPen(QPen(outline, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(list, 10, 10);
  // Starts at 1, because lines belong between rows: three copies get two lines.
  for (std::size_t i = 1; i < photos_.size(); ++i) {
    const double y = list.top() + 1 + static_cast<double>(i) * ExactCopyRow::kHeight;
    p.drawLine(QPointF(list.left() + 8, y), QPointF(list.right() - 8, y));
  }
  // The stack: two empty cards behind the front one.
  const QRectF front = previewRect().adjusted(0, 0, -10, -10);
  // The farthest card is painted first, so each nearer one covers part of it; the front card is
  // filled last.
  for (const double offset : {10.0, 5.0}) {
    p.setBrush(pal.color(QPalette::Base));
    p.drawRoundedRect(front.translated(offset, offset), 10, 10);
  }
  QPainterPath clip;
  clip.addRoundedRect(front, 10, 10);
  p.fillPath(clip, pal.color(QPalette::AlternateBase));
  p.setPen(QPen(outline, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(front.adjusted(-0.5, -0.5, 0.5, 0.5), 10, 10);
}

void ExactGroupView::mouseReleaseEvent(QMouseEvent* event) {
  // The empty test also protects the dereference below, since shownCopy() returns null only for an
  // empty group.
  if (event->button() != Qt::LeftButton || photos_.empty()) return;
  if (previewRect().contains(event->position())) emit openRequested(*shownCopy());
}

}  // namespace zandel
