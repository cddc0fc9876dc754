/*
 * Shows a message without making the caller wait: the text is packed into a MessageSetup and a
 * detached coroutine awaits the bar. Without a message area the call does nothing.
 */
#include "widgets/screen_message.h"

#include "services/core/async.h"
#include "shell/message_area.h"

namespace zandel {
namespace {

QCoro::Task<> showOn(MessageArea* area, MessageSetup setup) {
  auto showing = area->show(std::move(setup));
  co_await std::move(showing);
}

}  // namespace

void showScreenMessage(QWidget* context, const QString& text, const QString& id, int durationMs) {
  if (!context) return;
  MessageArea* area = MessageArea::of(context);
  if (!area) return;
  MessageSetup setup;
  setup.text = text;
  setup.objectName = id;
  setup.durationMs = durationMs;
  spawnDetached(showOn(area, std::move(setup)), QStringLiteral("screen_message"));
}

}  // namespace zandel
