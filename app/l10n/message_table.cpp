/*
 * Turns a message index into text using static tables. An entry is first sought in the table and
 * then in its parents, a plural form is chosen if the message has a count, and renderForm joins
 * the pieces. The original table is passed along throughout, so a text inherited from a parent
 * still uses the regional table's constants and plural rule.
 */
#include "l10n/message_table.h"

#include "l10n/plural_rules.h"

namespace zandel::l10n {

namespace {

bool defines(const MessageEntry& entry, PluralForm form) {
  return entry.forms[static_cast<int>(form)].pieces != nullptr;
}

// The Zero category maps to Other because the Zero slot is reserved for a count of exactly 0,
// which selectPluralForm tests itself.
PluralForm formOf(PluralCategory category) {
  switch (category) {
    case PluralCategory::One:
      return PluralForm::One;
    case PluralCategory::Few:
      return PluralForm::Few;
    case PluralCategory::Many:
      return PluralForm::Many;
    case PluralCategory::Zero:
    case PluralCategory::Two:
    case PluralCategory::Other:
      break;
  }
  return PluralForm::Other;
}

}  // namespace

// Text arguments are held as views, so the strings behind them must live until the message is
// rendered.
void MessageArg::appendTo(QString& out) const {
  if (const auto* number = std::get_if<qint64>(&value_)) {
    out += QString::number(*number);
  } else {
    out += std::get<QStringView>(value_);
  }
}

// The index is not range-checked and must come from the generated messages. For pt_BR, a null
// entry leads on to its parent table.
const MessageEntry& resolveEntry(const LocaleTable* table, int message) {
  for (const LocaleTable* t = table; t != nullptr; t = t->parent) {
    if (const MessageEntry* entry = t->entries[message]) {
      return *entry;
    }
  }
  // The generator refuses tables that leave a message without text.
  qFatal("message %d has no text in table %s", message, qPrintable(table->localeName().toString()));
}

PluralForm selectPluralForm(QStringView localeName, qint64 count, const MessageEntry& entry) {
  if (count == 0 && defines(entry, PluralForm::Zero)) {
    return PluralForm::Zero;
  }
  if (count == 1 && defines(entry, PluralForm::One)) {
    return PluralForm::One;
  }
  const PluralForm form = formOf(pluralCategory(localeName, count));
  // A count of 21 in a language that puts it in category One shows the One form if defined,
  // otherwise Other.
  return defines(entry, form) ? form : PluralForm::Other;
}

QString renderForm(const LocaleTable* table, const Form& form, std::span<const MessageArg> args) {
  QString out;
  for (const Piece& piece : std::span(form.pieces, form.count)) {
    switch (piece.kind) {
      case PieceKind::Literal:
        out += QStringView(piece.text, piece.length);
        break;
      case PieceKind::Argument:
        // The caller must supply an argument for every index the form uses; there is no bounds
        // check.
        args[piece.index].appendTo(out);
        break;
      case PieceKind::Constant:
        out += QString::fromUtf8(table->constants[piece.index]);
        break;
    }
  }
  return out;
}

QString fixedText(const LocaleTable* table, int message) {
  const Form& form = resolveEntry(table, message).forms[static_cast<int>(PluralForm::Other)];
  if (form.count == 1 && form.pieces[0].kind == PieceKind::Literal) {
    // Static storage: the string can point at it without a copy.
    return QString::fromRawData(reinterpret_cast<const QChar*>(form.pieces[0].text), form.pieces[0].length);
  }
  // No arguments are passed, so a fixed text may contain constants but no parameters.
  return renderForm(table, form, {});
}

QString formatMessage(const LocaleTable* table, int message, std::span<const MessageArg> args) {
  return renderForm(table, resolveEntry(table, message).forms[static_cast<int>(PluralForm::Other)], args);
}

QString formatPluralMessage(const LocaleTable* table, int message, qint64 count, std::span<const MessageArg> args) {
  const MessageEntry& entry = resolveEntry(table, message);
  const PluralForm form = selectPluralForm(table->localeName(), count, entry);
  return renderForm(table, entry.forms[static_cast<int>(form)], args);
}

}  // namespace zandel::l10n
