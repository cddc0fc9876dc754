/*
 * showUpdatePromptDialog() opens a modal prompt, suspends until it closes and, if the update was
 * chosen, hands the release's address to the URL opener. The dialog reports its end through
 * closed(), sent by done() or else by the destructor, with closedSent_ limiting it to one
 * emission. PromptClosed turns that signal into an awaitable result and resumes the coroutine
 * through the application object, when the dialog may already be gone.
 */
#include "zandel_ui_kit/update_prompt_dialog.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <coroutine>

#include "zandel_ui_kit/transient_message.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {
namespace {

// The manifest is outside input: only a web address may leave through here,
// never a local file or another program's scheme.
bool openDownloadAddress(const std::optional<QString>& address) {
  if (!address) return false;
  const QUrl url(*address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // A bare "setup.exe" has neither scheme nor host and is refused here.
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
    return false;
  }
  return openExternalUrl(url);
}

// Waits for the prompt to close, also when it is destroyed while open (a
// queued signal would be lost with it). The waiter resumes from the event
// loop, never from inside the dialog's destructor.
class PromptClosed {
 public:
  explicit PromptClosed(UpdatePromptDialog* dialog) : dialog_(dialog) {}
  // Without a dialog there is no suspension, and the result is false, the same as for Later.
  bool await_ready() const noexcept { return !dialog_; }
  void await_suspend(std::coroutine_handle<> waiter) {
    QObject::connect(
        dialog_, &UpdatePromptDialog::closed, dialog_,
        [this, waiter](bool updateChosen) {
          // Stored in the awaiter, which lives in the suspended coroutine's frame and so outlasts
          // the dialog; await_resume() reads it there.
          updateChosen_ = updateChosen;
          QMetaObject::invokeMethod(
              QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
  }
  bool await_resume() const noexcept { return updateChosen_; }

 private:
  QPointer<UpdatePromptDialog> dialog_;
  bool updateChosen_ = false;
};

}  // namespace

UpdatePromptDialog::UpdatePromptDialog(const QString& productName, const UpdateRelease& release,
                                       const UpdateDialogStrings& strings, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("updatePrompt"));
  setWindowTitle(strings.title);
  setModal(true);

  auto* title = new QLabel(strings.title, this);
  title->setObjectName(QStringLiteral("updatePrompt.title"));
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  title->setFont(titleFont);

  // Calling an empty std::function would throw, so a missing message gives an empty text.
  QString content = strings.message ? strings.message(productName, release.latest) : QString();
  if (release.notes) content += QStringLiteral("\n\n") + *release.notes;
  auto* message = new QLabel(content, this);
  message->setObjectName(QStringLiteral("updatePrompt.message"));
  message->setWordWrap(true);
  // The notes come from the manifest; automatic detection could render markup in them as rich
  // text.
  message->setTextFormat(Qt::PlainText);

  auto* later = new QPushButton(strings.later, this);
  later->setObjectName(QStringLiteral("updatePrompt.later"));
  later->setFlat(true);
  // Buttons in a dialog are auto-default and would take over the Enter key on focus; this leaves
  // it with Update now.
  later->setAutoDefault(false);
  auto* updateNow = new QPushButton(strings.updateNow, this);
  updateNow->setObjectName(QStringLiteral("updatePrompt.updateNow"));
  updateNow->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(later);
  buttons->addWidget(updateNow);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(message);
  layout->addLayout(buttons);
  setMinimumWidth(360);

  connect(later, &QPushButton::clicked, this, &QDialog::reject);
  connect(updateNow, &QPushButton::clicked, this, [this] {
    // Must precede accept(), which runs done() and emits closed() with this value at once.
    updateChosen_ = true;
    accept();
  });
}

UpdatePromptDialog::~UpdatePromptDialog() {
  // Reached unsent when the dialog is destroyed while open; without this signal the waiting
  // coroutine would never resume.
  if (!closedSent_) {
    closedSent_ = true;
    emit closed(updateChosen_);
  }
}

void UpdatePromptDialog::done(int result) {
  QDialog::done(result);
  if (!closedSent_) {
    closedSent_ = true;
    emit closed(updateChosen_);
  }
}

QCoro::Task<> showUpdatePromptDialog(QWidget* context, QString productName, UpdateRelease release,
                                     UpdateDialogStrings strings) {
  // The context may be destroyed during the wait; a failure is then not shown.
  QPointer<QWidget> screen(context);
  auto* dialog = new UpdatePromptDialog(productName, release, strings, context);
  // The dialog deletes itself after closing, so the pointer must not be used past the co_await.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  PromptClosed closed(dialog);
  const bool updateChosen = co_await closed;
  if (!updateChosen) co_return;
  if (openDownloadAddress(release.url)) co_return;
  if (screen && screen->isVisible()) showTransientMessage(screen, strings.couldNotOpen);
}

}  // namespace zandel
