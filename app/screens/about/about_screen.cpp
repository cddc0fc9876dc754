/*
 * Builds the about page once, in the constructor, as a fixed header over a scrolling column of
 * brand, version, update check, links and notices. Links whose address comes from the build
 * configuration are left out when that address is empty, so the column's length depends on the
 * build. Sharing and rating run as detached tasks started by a click, while the notices open
 * through the page navigator when there is one.
 */
#include "screens/about/about_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "screens/about/check_for_updates_button.h"
#include "screens/about/notices_page.h"
#include "services/app_info/package_info.h"
#include "services/app_info/rate_store.h"
#include "services/core/async.h"
#include "shell/app_navigator.h"
#include "shell/app_update.h"
#include "widgets/page_header.h"
#include "widgets/share_and_rate.h"
#include "widgets/svg_pixmap_cache.h"
#include "widgets/widget_colors.h"
#include "zandel/build_config.h"
#include "zandel_ui_kit/action_link.h"
#include "zandel_ui_kit/app_version_text.h"
#include "zandel_ui_kit/url_link.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

// Handed to the links as a function, so the text is looked up when a link fails to open and not
// when the page is built.
QString couldNotOpen(const QString& url) { return AppLocalizationsX::l10n().commonCouldNotOpenLink(url); }

// A configured page wins; otherwise the path is appended to the site. With nothing configured, a
// site S and "/privacy" give S/privacy, and with no site either the result is empty, which tells
// the caller to leave the link out.
QString pageOf(const char* configured, const QString& site, const QString& path) {
  const QString page = QString::fromUtf8(configured);
  if (!page.isEmpty()) return page;
  return site.isEmpty() ? QString() : site + path;
}

}  // namespace

AboutScreen::AboutScreen(QWidget* parent, UpdateChecker* checker) : QWidget(parent) {
  setObjectName(QStringLiteral("about.screen"));
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new PageHeader(l10n.aboutScreenTitle(), this));

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("about.scroll"));
  // Its links and buttons take the focus; the page scrolls to them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  // The body follows the width of the viewport, which lets the word-wrapped labels below wrap
  // instead of running out sideways.
  scroll->setWidgetResizable(true);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(14);
  column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  auto* brand = new QHBoxLayout;
  brand->setSpacing(16);
  auto* icon = new QLabel(body);
  icon->setObjectName(QStringLiteral("about.icon"));
  icon->setFixedSize(64, 64);
  // Rendered for this widget's pixel ratio: at a ratio of 2 the 64 by 64 icon needs 128 by 128
  // device pixels to stay sharp.
  icon->setPixmap(svgPixmap(QStringLiteral(":/assets/branding/app_icon.svg"), QSize(64, 64), devicePixelRatioF()));
  brand->addWidget(icon);
  auto* wordmark = new QLabel(kAppName, body);
  wordmark->setObjectName(QStringLiteral("about.wordmark"));
  QFont wordmarkFont = wordmark->font();
  wordmarkFont.setPixelSize(26);
  wordmarkFont.setBold(true);
  wordmark->setFont(wordmarkFont);
  // The scheme's wordmark ink: a near black in the light theme, on-surface in the dark.
  setThemedColor(wordmark, QPalette::WindowText, &ColorScheme::wordmarkInk);
  brand->addWidget(wordmark);
  // The stretch takes the spare width, which keeps icon and wordmark together at the left.
  brand->addStretch(1);
  column->addLayout(brand);

  // The widget supplies the version text and calls back for the label around it, so the label's
  // wording stays with this page.
  auto* version = new AppVersionText(
      [](const QString& text) { return AppLocalizationsX::l10n().aboutScreenVersionLabel(text); }, body);
  version->setObjectName(QStringLiteral("about.version"));
  column->addWidget(version);

  column->addWidget(new CheckForUpdatesButton(checker ? checker : &appUpdateChecker(), body));

  const QString site = QString::fromUtf8(build::kProductSite);
  if (!site.isEmpty()) {
    // Only the host is shown as the label; the whole address is still what opens.
    auto* link = new UrlLink(site, QUrl(site).host(), couldNotOpen, body);
    link->setObjectName(QStringLiteral("about.website"));
    column->addWidget(link);
  }
  const QString supportEmail = QString::fromUtf8(build::kSupportMail);
  if (!supportEmail.isEmpty()) {
    // The scheme prefix makes the address open in a mail program, while the label shows the bare
    // address.
    auto* link = new UrlLink(QStringLiteral("mailto:") + supportEmail, supportEmail, couldNotOpen, body);
    link->setObjectName(QStringLiteral("about.supportEmail"));
    column->addWidget(link);
  }

  auto* share = new ActionLink(l10n.commonShareApp(kAppName), {}, body);
  share->setObjectName(QStringLiteral("about.shareApp"));
  // The action needs the link itself, and that pointer has no value yet while the constructor's
  // arguments are evaluated. It is therefore connected afterwards, with the link as context so
  // that the connection ends with it.
  connect(share, &ActionLink::activated, share,
          [share] { spawnDetached(shareApp(share), QStringLiteral("share_app")); });
  column->addWidget(share);

  auto* rate = new ActionLink(
      l10n.commonRateApp(kAppName),
      [this] { spawnDetached(rateApp(this, currentRateStore()), QStringLiteral("rate_app")); }, body);
  rate->setObjectName(QStringLiteral("about.rateApp"));
  column->addWidget(rate);

  const QString privacy = pageOf(build::kPrivacyPage, site, QStringLiteral("/privacy"));
  if (!privacy.isEmpty()) {
    auto* link = new UrlLink(privacy, l10n.aboutScreenPrivacyPolicy(), couldNotOpen, body);
    link->setObjectName(QStringLiteral("about.privacy"));
    column->addWidget(link);
  }
  const QString terms = pageOf(build::kTermsPage, site, QStringLiteral("/terms"));
  if (!terms.isEmpty()) {
    auto* link = new UrlLink(terms, l10n.aboutScreenTermsOfService(), couldNotOpen, body);
    link->setObjectName(QStringLiteral("about.terms"));
    column->addWidget(link);
  }

  auto* notices = new ActionLink(
      l10n.aboutScreenThirdPartyNotices(), [this] { openNotices(); }, body);
  notices->setObjectName(QStringLiteral("about.notices"));
  column->addWidget(notices);

  auto* onDevice = new QLabel(l10n.aboutScreenOnDeviceNotice(), body);
  onDevice->setWordWrap(true);
  column->addWidget(onDevice);

  auto* attribution = new QLabel(l10n.aboutScreenCompanyAttribution(kAppName + QStringLiteral("™")), body);
  attribution->setObjectName(QStringLiteral("about.attribution"));
  attribution->setWordWrap(true);
  QFont small = attribution->font();
  // Relative to the inherited font, so it follows the user's font size: 10 points become 9.
  small.setPointSizeF(small.pointSizeF() * 0.9);
  attribution->setFont(small);
  column->addWidget(attribution);

  // QScrollArea wants the widget's layout in place before setWidget(), so this comes after the
  // column is set up.
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
}

// The navigator is looked up at each click, because the page may be placed in a stack only after
// it was constructed.
void AboutScreen::openNotices() {
  if (AppNavigator* navigator = AppNavigator::of(this)) {
    navigator->push(new NoticesPage);
    return;
  }
  // Outside the page stack (a test), the page opens as a window of its own.
  auto* page = new NoticesPage;
  // This window has no parent to delete it, so closing it must.
  page->setAttribute(Qt::WA_DeleteOnClose);
  page->resize(800, 600);
  page->show();
}

}  // namespace zandel
