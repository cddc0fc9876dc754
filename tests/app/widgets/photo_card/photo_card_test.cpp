/*
 * Builds real photo cards in a small window, clicks their buttons and thumbnail, and checks what
 * the card shows and which callbacks it makes. The callbacks only record into shared counters, and
 * nothing feeds an action back into the card, so its decision and selection change only when a
 * test sets them. Child widgets are found by object name, which makes those names part of what the
 * tests rely on. Pictures load in the background, so tests about them wait for the thumbnail's
 * state first.
 */
#include "widgets/photo_card/photo_card.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "app/screens/screen_test_support.h"
#include "app/support/photo_fixtures.h"
#include "l10n/app_localizations_ext.h"
#include "services/image_loader/image_loader.h"
#include "widgets/coach_marks/coach_mark_anchor.h"
#include "widgets/photo_card/photo_action_buttons.h"
#include "widgets/photo_card/photo_card_image_area.h"
#include "widgets/widget_colors.h"

namespace zandel {
namespace {

using testing::writeTestImage;

// What the card has reported so far. The counters add up over a test, so later checks include
// earlier clicks.
struct Calls {
  QList<PhotoAction> actions;
  QList<bool> selects;
  int opens = 0;
  int shiftTaps = 0;
  int keepOnly = 0;
};

class PhotoCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useEnglish();
    window.resize(300, 320);
  }

  // The window owns the card, and the callbacks write to the fixture, which outlives both. A
  // second call puts another card on top of the first at the same place.
  PhotoCard* makeCard(PhotoDto photo, std::optional<PhotoAction> decision, bool selected = false,
                      bool withKeepOnly = false, PhotoCardOptions options = {}) {
    PhotoCardCallbacks callbacks;
    callbacks.onSelect = [this](bool on) { calls.selects.append(on); };
    // A QCoro task runs at once until it first suspends. This one does not suspend, so the action
    // is recorded as soon as the card calls it.
    callbacks.onAction = [this](PhotoAction action) -> QCoro::Task<> {
      calls.actions.append(action);
      co_return;
    };
    callbacks.onOpen = [this]() -> QCoro::Task<> {
      ++calls.opens;
      co_return;
    };
    callbacks.onShiftTap = [this] { ++calls.shiftTaps; };
    // Left empty unless asked for, so most tests build a card without this callback.
    if (withKeepOnly) callbacks.onKeepOnlyThis = [this] { ++calls.keepOnly; };
    auto* card = new PhotoCard(std::move(photo), decision, selected, false, callbacks, options, &window);
    card->setGeometry(0, 0, 240, 300);
    card->show();
    // The window is shown here because a child becomes visible only with its parent, and simulated
    // clicks need a visible widget.
    window.show();
    return card;
  }

  // Writes a real 64x48 picture, so the thumbnail has something to load. The name's extension also
  // decides the format badge.
  PhotoDto photo(const QString& name = "p.jpg") {
    return PhotoDto{.id = 7, .path = writeTestImage(dir.filePath(name), {64, 48}).toStdString(), .sizeBytes = 1};
  }

  template <class T>
  T* find(QWidget* card, const char* name) {
    return card->findChild<T*>(QString::fromLatin1(name));
  }

  QTemporaryDir dir;
  QWidget window;
  Calls calls;
};

TEST_F(PhotoCardTest, AKeptPhotoIsDimmedFramedGreenAndItsDeleteIsLocked) {
  PhotoCard* card = makeCard(photo(), PhotoAction::keep);
  EXPECT_DOUBLE_EQ(card->thumbnail()->imageOpacity(), 0.55);
  EXPECT_EQ(card->borderColor(), QColor::fromRgba(zandelColorScheme().keep));
  EXPECT_DOUBLE_EQ(card->borderWidth(), 2.0);
  auto* remove = find<QAbstractButton>(card, "photoCard.delete");
  ASSERT_TRUE(remove);
  EXPECT_FALSE(remove->isEnabled());
  EXPECT_EQ(remove->toolTip(), AppLocalizationsX::l10n().photoCardDeleteTooltipMarkedKeep());
  auto* anchor = remove->findChild<CoachMarkAnchor*>();
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->id(), CoachMarkId::deleteAfterKeep);
  // A disabled button ignores the click, so the lock holds for behaviour as well as looks.
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_TRUE(calls.actions.isEmpty());

  // Undecided again: unlocked, no anchor, full opacity.
  card->setDecision(std::nullopt);
  EXPECT_TRUE(remove->isEnabled());
  // The anchor must be gone at once: one merely scheduled with deleteLater would still be found,
  // as no event loop runs in between.
  EXPECT_FALSE(remove->findChild<CoachMarkAnchor*>());
  EXPECT_DOUBLE_EQ(card->thumbnail()->imageOpacity(), 1.0);
  EXPECT_DOUBLE_EQ(card->borderWidth(), 1.0);
}

TEST_F(PhotoCardTest, KeepCallsTheActionOncePerClick) {
  PhotoCard* card = makeCard(photo(), PhotoAction::keep);
  auto* keep = find<QAbstractButton>(card, "photoCard.keep");
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->toolTip(), AppLocalizationsX::l10n().photoCardUndoKeep());
  QTest::mouseClick(keep, Qt::LeftButton);
  // The photo is already kept, so this click means undo, yet the card reports the same keep
  // action. Telling setting from undoing is left to the receiver.
  EXPECT_EQ(calls.actions, QList<PhotoAction>{PhotoAction::keep});
  QTest::mouseClick(keep, Qt::LeftButton);
  // The card did not change its own decision after the first click, so the second reports again.
  EXPECT_EQ(calls.actions.size(), 2);
}

TEST_F(PhotoCardTest, DeleteStateAndSelectionDecideTheFrame) {
  PhotoCard* card = makeCard(photo(), PhotoAction::remove, false, true);
  EXPECT_EQ(card->borderColor(), QColor::fromRgba(zandelColorScheme().deleteAccent));
  auto* remove = find<QAbstractButton>(card, "photoCard.delete");
  EXPECT_EQ(remove->toolTip(), AppLocalizationsX::l10n().photoCardDeleteTooltipPendingUnlocked());
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(calls.actions, QList<PhotoAction>{PhotoAction::remove});
  EXPECT_EQ(card->elevation(), 1);
  // Selection takes over the frame while the decision stays remove, and raises the card from
  // elevation 1 to 4.
  card->setSelected(true);
  EXPECT_EQ(card->borderColor(), schemeColor(colorSchemeOf(card).primary));
  EXPECT_EQ(card->elevation(), 4);
  auto* keepOnly = find<QAbstractButton>(card, "photoCard.keepOnly");
  ASSERT_TRUE(keepOnly);
  QTest::mouseClick(keepOnly, Qt::LeftButton);
  EXPECT_EQ(calls.keepOnly, 1);
  EXPECT_EQ(keepOnly->findChild<CoachMarkAnchor*>()->id(), CoachMarkId::keepOnlyThis);
}

TEST_F(PhotoCardTest, ClicksOnTheThumbnailFollowTheModifiers) {
  PhotoCard* card = makeCard(photo(), std::nullopt);
  QWidget* open = find<QWidget>(card, "photoCard.open");
  ASSERT_TRUE(open);
  const QPoint centre = open->rect().center();
  QTest::mouseClick(open, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_EQ(calls.opens, 1);
  QTest::mouseClick(open, Qt::LeftButton, Qt::ControlModifier, centre);
  // The card is not selected, so a Ctrl click asks for true, the opposite of its present state.
  EXPECT_EQ(calls.selects, QList<bool>{true});
  // Shift wins over Ctrl.
  QTest::mouseClick(open, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, centre);
  EXPECT_EQ(calls.shiftTaps, 1);
  EXPECT_EQ(calls.selects.size(), 1);
  EXPECT_EQ(calls.opens, 1);
}

TEST_F(PhotoCardTest, ALongPressSelects) {
  // With a zero delay the press counts as long on the next turn of the event loop, so the test
  // needs no real waiting. The setting is static and shared by all cards, which is why it is put
  // back at the end.
  PhotoCardImageArea::setLongPressMsForTesting(0);
  PhotoCard* card = makeCard(photo(), std::nullopt);
  QWidget* open = find<QWidget>(card, "photoCard.open");
  QTest::mousePress(open, Qt::LeftButton, Qt::NoModifier, open->rect().center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return calls.selects == QList<bool>{true}; }));
  QTest::mouseRelease(open, Qt::LeftButton, Qt::NoModifier, open->rect().center());
  // The release that ends a long press must not count as a click as well, or selecting would also
  // open the photo.
  EXPECT_EQ(calls.opens, 0);
  PhotoCardImageArea::setLongPressMsForTesting(-1);
}

TEST_F(PhotoCardTest, BadgesFollowThePhotoAndTheTab) {
  PhotoDto flagged = photo("shot.png");
  flagged.unusable = true;
  flagged.isScreenshot = true;
  flagged.suggestedKeep = true;
  PhotoCard* card = makeCard(flagged, std::nullopt);
  EXPECT_TRUE(find<QWidget>(card, "photoCard.lowQuality"));
  EXPECT_TRUE(find<QWidget>(card, "photoCard.screenshot"));
  EXPECT_EQ(find<QWidget>(card, "photoCard.suggestedKeeper")->toolTip(),
            AppLocalizationsX::l10n().photoCardSuggestedKeeper());
  // The label comes from the extension of shot.png, in capitals.
  EXPECT_EQ(find<FormatBadge>(card, "photoCard.format")->label(), "PNG");

  PhotoDto plain = flagged;
  plain.path = dir.filePath("no_extension").toStdString();
  // The flags are still set on this copy, so the two missing badges are due to the options alone.
  // The format badge is missing for another reason: the name has no extension.
  PhotoCard* tab = makeCard(plain, std::nullopt, false, false, {.hideScreenshotBadge = true, .hideQualityBadge = true});
  EXPECT_FALSE(find<QWidget>(tab, "photoCard.lowQuality"));
  EXPECT_FALSE(find<QWidget>(tab, "photoCard.screenshot"));
  EXPECT_FALSE(find<QWidget>(tab, "photoCard.format"));
}

TEST_F(PhotoCardTest, AnUnreadableThumbnailShowsTheBrokenImage) {
  // No file is written at this path, so the load has to fail.
  PhotoDto missing{.id = 1, .path = dir.filePath("gone.jpg").toStdString()};
  PhotoCard* card = makeCard(missing, std::nullopt);
  EXPECT_TRUE(QTest::qWaitFor([&] { return card->thumbnail()->isBroken(); }));
  // What a person sees: the highest surface colour with the mark in the middle.
  const QImage shown = card->thumbnail()->grab().toImage();
  // Sampled near the left edge at half height, clear of the mark drawn in the centre.
  EXPECT_EQ(shown.pixelColor(8, shown.height() / 2), schemeColor(colorSchemeOf(card).surfaceContainerHighest));
  EXPECT_NE(shown.pixelColor(shown.rect().center()), schemeColor(colorSchemeOf(card).surfaceContainerHighest));
  // A theme change repaints it in the other scheme's colours.
  const bool wasDark = isDarkPalette(card);
  QPalette other = card->palette();
  // Light or dark is read from the palette, so changing the window colour is enough to switch the
  // scheme.
  other.setColor(QPalette::Window, wasDark ? Qt::white : Qt::black);
  card->setPalette(other);
  // Makes sure the switch happened; otherwise the colour check below would pass without testing a
  // change.
  ASSERT_NE(isDarkPalette(card), wasDark);
  const QImage themed = card->thumbnail()->grab().toImage();
  EXPECT_EQ(themed.pixelColor(8, themed.height() / 2), schemeColor(colorSchemeOf(card).surfaceContainerHighest));
  // A photo without a thumbnail path shows its own file at 320 wide.
  PhotoCard* own = makeCard(photo("own.jpg"), std::nullopt);
  EXPECT_EQ(own->thumbnail()->path().toStdString(), own->photo().path);
  EXPECT_TRUE(QTest::qWaitFor([&] { return own->thumbnail()->hasImage(); }));
}

// The card hands its thumbnail the photo it stands for, so a card wider than
// the engine's thumbnail shows the photo at its own size.
TEST_F(PhotoCardTest, ACardWiderThanItsThumbnailShowsThePhotoAtItsSize) {
  PhotoDto shot = photo("wide.jpg");
  // Overwrites the small picture that photo() has just written under this name with one of
  // 3000x1500.
  shot.path = writeTestImage(dir.filePath("wide.jpg"), {3000, 1500}).toStdString();
  shot.thumbnailPath = writeTestImage(dir.filePath("wide_thumb.jpg"), {320, 160}).toStdString();
  PhotoCard* card = makeCard(shot, std::nullopt, false, false, PhotoCardOptions{.imageHeight = 210});
  card->setGeometry(0, 0, 430, 260);  // a panorama in the group grid: 420 wide
  // The 320 wide thumbnail may be shown first, so the test waits until the picture is sharp enough
  // for the card.
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->thumbnail()->isSharp(); }));
  // More than 400 pixels cannot come from the 320 wide thumbnail without enlarging it, so the
  // picture was read from the photo itself.
  EXPECT_GT(card->thumbnail()->shownImage().width(), 400);
}

}  // namespace
}  // namespace zandel
