// The layout of the catalogue's static tables, which the build generates from
// the data files in l10n/data, and the routines that turn an entry into text.
// Every text is stored split into literal pieces and parameters, so showing
// one is a concatenation: nothing is parsed at run time.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <span>
#include <variant>

namespace zandel::l10n {

enum class PieceKind : quint8 { Literal, Argument, Constant };

struct Piece {
  PieceKind kind;
  int index;  // the parameter (Argument) or build constant (Constant)
  const char16_t* text;
  qsizetype length;
};

// The forms a message can define, in slot order. Zero is the form for exactly
// 0; a message without parameters has only Other.
enum class PluralForm { Zero, One, Few, Many, Other };
inline constexpr int kPluralFormCount = 5;

struct Form {
  const Piece* pieces;  // null when the message does not define the form
  qsizetype count;
};

struct MessageEntry {
  Form forms[kPluralFormCount];
};

struct LocaleTable {
  const char16_t* name;
  qsizetype nameLength;
  const LocaleTable* parent;           // a regional table inherits what it does not replace
  const MessageEntry* const* entries;  // by message index; null = take the parent's
  const char* const* constants;        // deployment settings some texts hold (UTF-8)

  QStringView localeName() const { return QStringView(name, nameLength); }
};

// One argument of a message: a count (written in plain decimal digits) or a
// text inserted unchanged.
class MessageArg {
 public:
  MessageArg(qint64 number) : value_(number) {}                   // NOLINT: implicit by design
  MessageArg(const QString& text) : value_(QStringView(text)) {}  // NOLINT: implicit by design
  void appendTo(QString& out) const;

 private:
  std::variant<qint64, QStringView> value_;
};

struct MessageInfo {
  const char* key;
  const char* parameterTypes;  // one letter per parameter: 'i' count, 's' text
  bool plural;
};

// Generated: the twelve tables in their declared order, and every message.
std::span<const LocaleTable* const> catalogueTables();
std::span<const MessageInfo> catalogueMessages();

// The entry a table shows for a message, looked up through its parents.
const MessageEntry& resolveEntry(const LocaleTable* table, int message);

// Which form a plural message shows for a count: the exact-0 and exact-1
// forms when defined, then the form of the language's plural category,
// else Other.
PluralForm selectPluralForm(QStringView localeName, qint64 count, const MessageEntry& entry);

QString renderForm(const LocaleTable* table, const Form& form, std::span<const MessageArg> args);

QString fixedText(const LocaleTable* table, int message);
QString formatMessage(const LocaleTable* table, int message, std::span<const MessageArg> args);
QString formatPluralMessage(const LocaleTable* table, int message, qint64 count, std::span<const MessageArg> args);

}  // namespace zandel::l10n
