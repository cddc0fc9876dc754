/*
 * Lists the registered licence entries beside a read-only text pane. Each list item carries its
 * finished text in its user data, so changing the current item only copies that text into the
 * pane. The list is filled first, then the change is connected, and selecting the first row last
 * shows its text.
 */
#include "screens/about/notices_page.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "services/app_info/license_registry.h"
#include "widgets/page_header.h"

namespace zandel {

NoticesPage::NoticesPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("notices.page"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new PageHeader(AppLocalizationsX::l10n().aboutScreenThirdPartyNotices(), this));

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  list_ = new QListWidget(splitter);
  list_->setObjectName(QStringLiteral("notices.list"));
  list_->setMinimumWidth(220);
  list_->setAccessibleName(AppLocalizationsX::l10n().aboutScreenThirdPartyNotices());
  text_ = new QPlainTextEdit(splitter);
  text_->setObjectName(QStringLiteral("notices.text"));
  text_->setReadOnly(true);
  // Heard by the component it shows.
  connect(list_, &QListWidget::currentTextChanged, text_, &QPlainTextEdit::setAccessibleName);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Index 1 is the text pane: it takes the extra width when the page grows.
  splitter->setStretchFactor(1, 1);
  auto* body = new QHBoxLayout;
  body->setContentsMargins(16, 8, 16, 16);
  body->addWidget(splitter);
  layout->addLayout(body, 1);

  for (const LicenseEntry& entry : LicenseRegistry::entries()) {
    // Constructing the item with the list as parent also adds it. value(0) gives an empty name for
    // an entry without packages, where first() would be invalid.
    auto* item = new QListWidgetItem(entry.packages.value(0), list_);
    item->setToolTip(entry.packages.join(QStringLiteral(", ")));
    // The first package leads and the others follow in brackets: a, b and c give "a (b, c)" and a
    // blank line, a alone just "a" and the blank line.
    const QString header = entry.packages.size() > 1
                               ? entry.packages.first() + QStringLiteral(" (") +
                                     entry.packages.mid(1).join(QStringLiteral(", ")) + QStringLiteral(")\n\n")
                               : entry.packages.value(0) + QStringLiteral("\n\n");
    item->setData(Qt::UserRole, header + entry.text);
  }
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
    text_->setPlainText(current ? current->data(Qt::UserRole).toString() : QString());
  });
  // Without entries no row becomes current and the pane stays empty.
  if (list_->count() > 0) list_->setCurrentRow(0);
}

}  // namespace zandel
