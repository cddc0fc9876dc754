/*
 * Clicks a link widget while a fake opener first accepts and then refuses the address, and reads
 * the transient message labels in its window. The last step hides the link and expects silence.
 */
#include "zandel_ui_kit/url_link.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWidget>

#include "zandel_ui_kit/url_opener.h"

namespace zandel {
namespace {

class UrlLinkTest : public ::testing::Test {
 protected:
  // The opener refers to local variables of the test body, so it must not stay installed for later
  // tests.
  void TearDown() override { setUrlOpenerForTesting({}); }
  static QStringList messagesIn(QWidget& window) {
    QStringList texts;
    for (auto* label : window.findChildren<QLabel*>(QStringLiteral("kit.transientMessage"))) texts << label->text();
    return texts;
  }
};

TEST_F(UrlLinkTest, OpensTheAddressAndSaysSoOnlyWhenItCouldNot) {
  QStringList opened;
  bool accept = true;
  setUrlOpenerForTesting([&](const QUrl& url) {
    opened << url.toString();
    return accept;
  });
  QWidget window;
  window.resize(400, 300);
  auto* link = new UrlLink(
      QStringLiteral("https://example.com/privacy"), QStringLiteral("Privacy"),
      [](const QString& url) { return QStringLiteral("Couldn’t open ") + url; }, &window);
  window.show();

  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.com/privacy")});
  EXPECT_TRUE(messagesIn(window).isEmpty());

  // The opener captured this flag by reference, so the installed one refuses from here on.
  accept = false;
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(messagesIn(window), QStringList{QStringLiteral("Couldn’t open https://example.com/privacy")});

  // Gone from the screen: nothing is shown.
  window.hide();
  link->hide();
  // Removes the label left by the refused click, which would otherwise be counted below. The
  // signal is then emitted by hand, with the opener still refusing.
  qDeleteAll(window.findChildren<QLabel*>(QStringLiteral("kit.transientMessage")));
  emit link->activated();
  EXPECT_TRUE(messagesIn(window).isEmpty());
}

}  // namespace
}  // namespace zandel
