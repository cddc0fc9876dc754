#include "screens/commit/modal_dialog.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <memory>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

// Turns "finished" and "destroyed" into one answer.
class DialogAnswer : public QObject {
  Q_OBJECT

 public:
  explicit DialogAnswer(QDialog* dialog) {
    connect(dialog, &QDialog::finished, this, &DialogAnswer::answer);
    connect(dialog, &QObject::destroyed, this, [this] { answer(QDialog::Rejected); });
  }

 signals:
  void answered(int result);

 private:
  void answer(int result) {
    if (done_) return;
    done_ = true;
    emit answered(result);
  }
  bool done_ = false;
};

}  // namespace

QCoro::Task<int> showModalDialog(QDialog* dialog) {
  auto answer = std::make_unique<DialogAnswer>(dialog);
  QPointer<QDialog> guard(dialog);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  const int result = co_await qCoro(answer.get(), &DialogAnswer::answered);
  co_return result;
}

const ColorScheme& colorSchemeOf(const QWidget* widget) {
  const bool dark = widget && widget->palette().color(QPalette::Window).lightness() < 128;
  return dark ? zandelDarkColorScheme() : zandelColorScheme();
}

}  // namespace zandel

#include "modal_dialog.moc"
