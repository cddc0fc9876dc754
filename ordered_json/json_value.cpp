/*
 * Turns UTF-8 JSON text into a tree of JsonValue and writes a tree back as compact JSON. Object
 * members stay in the order they were read or inserted, and integers stay apart from doubles, so a
 * stored document can be read, changed and written without disturbing the rest. Parsing is strict
 * recursive descent over one shared position: the first error makes the whole document fail, with
 * no partial result. Writing walks the tree recursively and appends to a single buffer.
 */
#include "ordered_json/json_value.h"

#include <QHash>
#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace zandel {
namespace {

// Bounds the parser's recursion, so deep nesting fails cleanly instead of using up the stack. The
// root is depth 0, so 513 nested empty arrays parse and 514 do not.
constexpr int kMaxDepth = 512;

// Copies text in runs between the characters that need an escape: a"b is written as the run a,
// then \", then the run b. Other text, non-ASCII included, goes out as plain UTF-8. Runs break
// only at ASCII characters, so a surrogate pair is never split between two conversions.
void writeString(QByteArray& out, const QString& text) {
  out.append('"');
  qsizetype runStart = 0;
  auto flushRun = [&](qsizetype end) {
    if (end > runStart) out.append(QStringView(text).mid(runStart, end - runStart).toUtf8());
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const char* escape = nullptr;
    switch (c) {
      case u'"':
        escape = "\\\"";
        break;
      case u'\\':
        escape = "\\\\";
        break;
      case u'\b':
        escape = "\\b";
        break;
      case u'\f':
        escape = "\\f";
        break;
      case u'\n':
        escape = "\\n";
        break;
      case u'\r':
        escape = "\\r";
        break;
      case u'\t':
        escape = "\\t";
        break;
      default:
        break;
    }
    if (!escape && c >= 0x20) continue;
    flushRun(i);
    runStart = i + 1;
    if (escape) {
      out.append(escape);
    } else {
      out.append("\\u00");
      out.append("0123456789abcdef"[c >> 4]);
      out.append("0123456789abcdef"[c & 0xf]);
    }
  }
  flushRun(text.size());
  out.append('"');
}

// JSON has no infinity or NaN, so these are written as null and read back as null.
void writeDouble(QByteArray& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
  // Keeps the type through a round trip: 3.0 prints as "3", which would be read back as an
  // integer, so it is written "3.0". A form such as 1e+22 is already read as a double.
  if (!text.contains('.') && !text.contains('e')) text.append(".0");
  out.append(text);
}

// Each value's parse function starts with pos_ on the first character of its value and on success
// leaves it just past the last. On failure pos_ is not put back, since the whole parse is given
// up. The text is only viewed, so it must outlive the parser.
class Parser {
 public:
  explicit Parser(QByteArrayView text) : text_(text) {}

  std::optional<JsonValue> parseDocument() {
    skipSpace();
    auto value = parseValue(0);
    if (!value) return std::nullopt;
    skipSpace();
    // Anything but white space after the value refuses the document, so "1 2" fails.
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  // The '\0' at the end matches no token, so callers can test the next character without a bounds
  // check; parseNumber() refuses it too.
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  void skipSpace() {
    while (!atEnd()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool consumeWord(const char* word) {
    const QByteArrayView w(word);
    // The length is tested first because sliced() must not reach past the end.
    if (text_.size() - pos_ < w.size() || text_.sliced(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  std::optional<JsonValue> parseValue(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    switch (peek()) {
      case '{':
        return parseObject(depth);
      case '[':
        return parseArray(depth);
      case '"': {
        auto text = parseString();
        if (!text) return std::nullopt;
        return JsonValue(std::move(*text));
      }
      case 't':
        // Only the word itself is matched. In "truex" the x stays behind and is refused by whoever
        // expects a comma, a bracket or the end.
        if (consumeWord("true")) return JsonValue(true);
        return std::nullopt;
      case 'f':
        if (consumeWord("false")) return JsonValue(false);
        return std::nullopt;
      case 'n':
        if (consumeWord("null")) return JsonValue();
        return std::nullopt;
      default:
        return parseNumber();
    }
  }

  std::optional<JsonValue> parseObject(int depth) {
    ++pos_;  // {
    JsonValue::Object members;
    // Where each key sits, so a document with many keys parses in linear time.
    QHash<QString, std::size_t> positions;
    skipSpace();
    if (peek() == '}') {
      ++pos_;
      return JsonValue(std::move(members));
    }
    for (;;) {
      // A comma leads back here, where a key is required, so {"a":1,} is refused.
      skipSpace();
      if (peek() != '"') return std::nullopt;
      auto key = parseString();
      if (!key) return std::nullopt;
      skipSpace();
      if (peek() != ':') return std::nullopt;
      ++pos_;
      skipSpace();
      auto value = parseValue(depth + 1);
      if (!value) return std::nullopt;
      // A repeated key keeps its first position and takes the last value.
      if (const auto known = positions.constFind(*key); known != positions.cend()) {
        // {"a":1,"b":2,"a":3} gives a = 3 and then b = 2.
        members[known.value()].second = std::move(*value);
      } else {
        // The size before the append is the new member's index. The key is copied here first,
        // because the next line moves it away.
        positions.insert(*key, members.size());
        members.emplace_back(std::move(*key), std::move(*value));
      }
      skipSpace();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return JsonValue(std::move(members));
      }
      return std::nullopt;
    }
  }

  std::optional<JsonValue> parseArray(int depth) {
    ++pos_;  // [
    JsonValue result = JsonValue::array();
    skipSpace();
    if (peek() == ']') {
      ++pos_;
      return result;
    }
    for (;;) {
      skipSpace();
      // After a comma a value must follow: in [1,] the ']' reaches parseNumber(), which refuses
      // it.
      auto value = parseValue(depth + 1);
      if (!value) return std::nullopt;
      result.append(std::move(*value));
      skipSpace();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        return result;
      }
      return std::nullopt;
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads exactly four hex digits, the highest first: 00e9 gives 14 * 16 + 9 = 233. Four digits
  // reach at most 65535, so the cast loses nothing.
  std::optional<char16_t> parseHex4() {
    if (text_.size() - pos_ < 4) return std::nullopt;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hexDigit(text_[pos_ + i]);
      if (d < 0) return std::nullopt;
      value = value * 16 + d;
    }
    pos_ += 4;
    return static_cast<char16_t>(value);
  }

  // Starts on the opening quote and ends past the closing one. Plain bytes are decoded a run at a
  // time and escapes are appended between the runs, so flushRun() must be called before pos_ moves
  // over a quote or a backslash.
  std::optional<QString> parseString() {
    ++pos_;  // "
    QString result;
    qsizetype runStart = pos_;
    auto flushRun = [&]() -> bool {
      if (pos_ == runStart) return true;
      // Stateless makes a UTF-8 sequence cut off at the end of the run an error, instead of
      // holding it back for a next call that never comes.
      QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString piece = decoder.decode(text_.sliced(runStart, pos_ - runStart));
      if (decoder.hasError()) return false;
      result += piece;
      return true;
    };
    while (!atEnd()) {
      const char c = text_[pos_];
      if (c == '"') {
        if (!flushRun()) return std::nullopt;
        ++pos_;
        return result;
      }
      // Raw control characters must be escaped in JSON. Without the cast, UTF-8 bytes from 0x80 up
      // would be negative where char is signed, and would be refused here.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        ++pos_;
        continue;
      }
      if (!flushRun()) return std::nullopt;
      ++pos_;
      if (atEnd()) return std::nullopt;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          result += u'"';
          break;
        case '\\':
          result += u'\\';
          break;
        case '/':
          result += u'/';
          break;
        case 'b':
          result += u'\b';
          break;
        case 'f':
          result += u'\f';
          break;
        case 'n':
          result += u'\n';
          break;
        case 'r':
          result += u'\r';
          break;
        case 't':
          result += u'\t';
          break;
        case 'u': {
          // A surrogate must come in a pair: a lone half is no text, and
          // rewriting it would make the value differ from what was stored.
          auto unit = parseHex4();
          if (!unit) return std::nullopt;
          if (QChar::isLowSurrogate(*unit)) return std::nullopt;
          result += QChar(*unit);
          if (QChar::isHighSurrogate(*unit)) {
            if (text_.size() - pos_ < 2 || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') return std::nullopt;
            pos_ += 2;
            auto low = parseHex4();
            if (!low || !QChar::isLowSurrogate(*low)) return std::nullopt;
            result += QChar(*low);
          }
          break;
        }
        default:
          return std::nullopt;
      }
      // The next run starts after the whole escape, whose length varies.
      runStart = pos_;
    }
    return std::nullopt;
  }

  std::optional<JsonValue> parseNumber() {
    const qsizetype start = pos_;
    bool integral = true;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      return std::nullopt;
    }
    if (peek() == '.') {
      integral = false;
      ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return std::nullopt;
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      integral = false;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return std::nullopt;
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    const QByteArray literal = text_.sliced(start, pos_ - start).toByteArray();
    bool ok = false;
    if (integral) {
      // 9223372036854775807 still fits; one more clears ok and falls through to the double.
      const qint64 value = literal.toLongLong(&ok);
      if (ok) return JsonValue(value);
      // Beyond 64 bits: kept as a double, as other JSON readers do.
    }
    const double value = literal.toDouble(&ok);
    if (!ok && !std::isinf(value)) return std::nullopt;
    return JsonValue(value);
  }

  QByteArrayView text_;
  qsizetype pos_ = 0;
};

}  // namespace

// Searches from the front, in time linear in the number of members. The pointer leads into this
// object's own storage, so don't hold it across an insert().
const JsonValue* JsonValue::find(QStringView key) const {
  if (type_ != Type::Object) return nullptr;
  for (const auto& member : object_) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

// An existing key keeps its place and gets the new value; a new one goes last. A value that is not
// an object is first replaced by an empty one, and its former content is lost.
void JsonValue::insert(const QString& key, JsonValue value) {
  if (type_ != Type::Object) {
    *this = object();
  }
  for (auto& member : object_) {
    if (member.first == key) {
      member.second = std::move(value);
      return;
    }
  }
  object_.emplace_back(key, std::move(value));
}

QByteArray JsonValue::toJson() const {
  QByteArray out;
  write(out);
  return out;
}

// Appends to the caller's buffer without white space, so nested values need no strings of their
// own to be joined.
void JsonValue::write(QByteArray& out) const {
  switch (type_) {
    case Type::Null:
      out.append("null");
      break;
    case Type::Bool:
      out.append(bool_ ? "true" : "false");
      break;
    case Type::Integer:
      out.append(QByteArray::number(integer_));
      break;
    case Type::Double:
      writeDouble(out, double_);
      break;
    case Type::String:
      writeString(out, string_);
      break;
    case Type::Array: {
      out.append('[');
      bool first = true;
      for (const auto& item : array_) {
        if (!first) out.append(',');
        first = false;
        item.write(out);
      }
      out.append(']');
      break;
    }
    case Type::Object: {
      out.append('{');
      bool first = true;
      for (const auto& [key, value] : object_) {
        if (!first) out.append(',');
        first = false;
        writeString(out, key);
        out.append(':');
        value.write(out);
      }
      out.append('}');
      break;
    }
  }
}

std::optional<JsonValue> JsonValue::parse(QByteArrayView utf8) { return Parser(utf8).parseDocument(); }

bool operator==(const JsonValue& a, const JsonValue& b) {
  if (a.isNumber() && b.isNumber()) {
    // Two integers are compared exactly, since 9007199254740992 and 9007199254740993 would be
    // equal as doubles. An integer and a double are compared as doubles, so 1 equals 1.0.
    if (a.isInteger() && b.isInteger()) return a.integer_ == b.integer_;
    return a.toDouble() == b.toDouble();
  }
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case JsonValue::Type::Null:
      return true;
    case JsonValue::Type::Bool:
      return a.bool_ == b.bool_;
    case JsonValue::Type::String:
      return a.string_ == b.string_;
    case JsonValue::Type::Array:
      return a.array_ == b.array_;
    case JsonValue::Type::Object:
      // The order of members counts: {"a":1,"b":2} differs from {"b":2,"a":1}.
      return a.object_ == b.object_;
    default:
      return false;
  }
}

}  // namespace zandel
