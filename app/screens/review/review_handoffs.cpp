#include "screens/review/review_handoffs.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "shell/app_navigator.h"

namespace zandel {
namespace {

QWidget* placeholderPage(const QString& name, const QString& text) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* column = new QVBoxLayout(page);
  auto* label = new QLabel(text, page);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  auto* done = new QPushButton(AppLocalizationsX::l10n().commonDone(), page);
  done->setObjectName(name + QStringLiteral(".done"));
  column->addStretch(1);
  column->addWidget(label);
  column->addWidget(done, 0, Qt::AlignCenter);
  column->addStretch(1);
  QObject::connect(done, &QPushButton::clicked, page, [page] {
    if (AppNavigator* nav = AppNavigator::of(page)) {
      nav->popPage(page);
    } else {
      page->deleteLater();
    }
  });
  return page;
}

}  // namespace

QCoro::Task<> pushReviewPage(QWidget* context, QWidget* page) {
  AppNavigator* nav = AppNavigator::of(context);
  if (nav == nullptr) {
    delete page;
    co_return;
  }
  auto shown = nav->pushPage(page);
  co_await std::move(shown);
}

QCoro::Task<std::optional<SwipeReviewResult>> pushSwipeReview(QWidget* context, SwipeReviewInput input) {
  AppNavigator* nav = AppNavigator::of(context);
  if (nav == nullptr) co_return std::nullopt;
  auto shown = nav->pushPage(new SwipeReviewScreen(std::move(input)));
  const AppNavigator::PageResult result = co_await std::move(shown);
  if (!result || !result->canConvert<SwipeReviewResult>()) co_return std::nullopt;
  co_return result->value<SwipeReviewResult>();
}

SwipeReviewOpener swipeReviewPageOpener() { return pushSwipeReview; }

CommitScreenOpener placeholderCommitScreenOpener() {
  return [](QWidget* context, CommitScreenRequest request) -> QCoro::Task<> {
    QWidget* page = placeholderPage(
        QStringLiteral("commit.placeholder"),
        AppLocalizationsX::l10n().reviewScreenPendingDeleteSummary(static_cast<qint64>(request.pending.size())));
    auto wait = pushReviewPage(context, page);
    co_await std::move(wait);
  };
}

}  // namespace zandel
