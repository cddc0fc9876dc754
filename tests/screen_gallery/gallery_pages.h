// Every page of the application with made-up contents, shown in the root
// window: for looking at them (the screen gallery) and for the tests that
// check all of them at once (theme switches, icons).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace zandel {

class ZandelApp;

namespace gallery {

enum class Photos {
  fixtures,  // the fixture photos, when they are there
  missing,   // paths that do not exist: every photo shows its placeholder at once
};

// scan-idle, scan-running, scan-dialog, summary, review, review-similar, swipe, commit,
// commit-changed, trash-empty, trash-mixed, trash-dialog, settings, settings-open, about,
// notices.
QStringList pageNames();

// Stores the settings the pages show (recent folders, the appearance, the
// language when given); call before the window is made.
void prepareSettings(bool dark, std::optional<QString> language = std::nullopt);

// Shows the page in `window`: pushed on its navigator, or as a dialog over the
// home page. Returns the widget that holds it (the page, or the dialog once it
// is open; the home page until then).
QWidget* showPage(const QString& name, ZandelApp* window, Photos photos);

}  // namespace gallery
}  // namespace zandel
