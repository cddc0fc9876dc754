// On Linux the catalogue says what is true on Linux: the desktop trash and the
// file manager, never the Windows Recycle Bin, File Explorer, the Microsoft
// Store or a share sheet, in every language.
#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "l10n/message_table.h"

namespace zandel::l10n {
namespace {

// Names of Windows and its parts as the Windows texts write them, per table.
QStringList windowsNames(QStringView locale) {
  static const QHash<QString, QStringList> byLanguage{
      {QStringLiteral("en"), {QStringLiteral("share sheet")}},
      {QStringLiteral("de"), {QStringLiteral("Teilen-Menü")}},
      {QStringLiteral("es"), {QStringLiteral("Papelera de reciclaje"), QStringLiteral("menú de compartir")}},
      {QStringLiteral("fr"), {QStringLiteral("Explorateur"), QStringLiteral("menu de partage")}},
      {QStringLiteral("it"), {QStringLiteral("Esplora file"), QStringLiteral("menu di condivisione")}},
      {QStringLiteral("ja"), {QStringLiteral("エクスプローラー"), QStringLiteral("共有シート")}},
      {QStringLiteral("ko"), {QStringLiteral("탐색기"), QStringLiteral("공유 시트")}},
      {QStringLiteral("pt"),
       {QStringLiteral("Reciclagem"), QStringLiteral("Explorador"), QStringLiteral("menu de partilha"),
        QStringLiteral("menu de compartilhamento")}},
      {QStringLiteral("ru"), {QStringLiteral("Проводник"), QStringLiteral("меню «Поделиться»")}},
      {QStringLiteral("zh"), {QStringLiteral("资源管理器"), QStringLiteral("共享面板")}},
  };
  QStringList names{QStringLiteral("Windows"), QStringLiteral("Microsoft"), QStringLiteral("Explorer"),
                    QStringLiteral("Recycle Bin")};
  names += byLanguage.value(locale.left(2).toString());
  return names;
}

// The literal pieces of every form a table shows for a message.
QString shownText(const LocaleTable* table, int message) {
  QString text;
  for (const Form& form : resolveEntry(table, message).forms) {
    for (qsizetype i = 0; i < form.count; ++i) {
      const Piece& piece = form.pieces[i];
      if (piece.kind == PieceKind::Literal) text += QStringView(piece.text, piece.length).toString() + u'\n';
    }
  }
  return text;
}

TEST(LinuxTexts, NameNothingOfWindowsInAnyLanguage) {
  // The store's add-ons for HEIC: only a system that needs them shows these.
  const QStringList windowsOnly{QStringLiteral("scanSummaryScreenHeicExtensionsNote"),
                                QStringLiteral("scanSummaryScreenHeifExtensionLink"),
                                QStringLiteral("scanSummaryScreenHevcExtensionLink")};
  static const QRegularExpression pc(QStringLiteral("\\b(PCs?|ПК)\\b"));
  const auto messages = catalogueMessages();
  for (const LocaleTable* table : catalogueTables()) {
    const QStringList names = windowsNames(table->localeName());
    for (int i = 0; i < static_cast<int>(messages.size()); ++i) {
      if (windowsOnly.contains(QLatin1String(messages[i].key))) continue;
      const QString text = shownText(table, i);
      for (const QString& name : names) {
        EXPECT_FALSE(text.contains(name, Qt::CaseInsensitive))
            << table->localeName().toString().toStdString() << " " << messages[i].key << ": " << text.toStdString();
      }
      EXPECT_FALSE(pc.match(text).hasMatch())
          << table->localeName().toString().toStdString() << " " << messages[i].key << ": " << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace zandel::l10n
