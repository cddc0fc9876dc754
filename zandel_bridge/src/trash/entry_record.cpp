/*
 * Turns a trash entry into a small text record and back, one key=value line per field under a
 * fixed first line. Values are escaped on writing so that a line break in a path cannot split a
 * line, and unescaped on reading. Decoding refuses the whole text when a required field is missing
 * or malformed, while unknown keys are ignored.
 */
#include "trash/entry_record.h"

#include <charconv>
#include <map>

namespace zandel::engine::trash {
namespace {

constexpr std::string_view kFirstLine = "zandel trash entry 1";

// Values are one line each: "%", line breaks and other control bytes are escaped.
std::string escaped(const std::string& value) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : value) {
    if (c == '%' || c < 0x20 || c == 0x7F) {
      text.push_back('%');
      // The high half comes first, so a line feed (0x0A) becomes %0A and a percent sign becomes
      // %25.
      text.push_back(hex[c >> 4]);
      text.push_back(hex[c & 0xF]);
    } else {
      text.push_back(static_cast<char>(c));
    }
  }
  return text;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      value.push_back(text[i]);
      continue;
    }
    // Two digits must follow the percent sign: %41 gives A, while a value ending in %4 is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    value.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return value;
}

std::optional<std::int64_t> number(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text, so an empty value, 12x and one too large for 64 bits are
  // all refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string storedNameFor(const std::string& photoName) {
  return isRecordName(photoName) ? "_" + photoName : photoName;
}

bool isRecordName(const std::filesystem::path& name) {
  return name == kEntryRecordName || name == kEntryRecordUpdateName;
}

std::string encodeEntryRecord(const TrashEntry& entry) {
  std::string text(kFirstLine);
  text += "\n";
  auto line = [&text](const char* key, const std::string& value) {
    text += key;
    text += "=";
    text += escaped(value);
    text += "\n";
  };
  line("original", entry.originalPath);
  line("volume", entry.originalVolume);
  line("trashed_at", std::to_string(entry.trashedAt));
  line("size", std::to_string(entry.sizeBytes));
  line("modified_ns", std::to_string(entry.modifiedNs));
  line("system_trash", entry.systemTrash ? "1" : "0");
  // info_path stays the last line because decodeEntryRecord takes its presence as the sign that
  // the earlier lines were written.
  line("trash_path", entry.trashPath);
  line("info_path", entry.infoPath);
  return text;
}

std::optional<TrashEntry> decodeEntryRecord(std::string_view text) {
  if (text.substr(0, kFirstLine.size()) != kFirstLine) return std::nullopt;
  std::map<std::string, std::string, std::less<>> values;
  // Starts at the line break after the first line, so the first round sees an empty line without
  // an equals sign and skips it.
  std::size_t at = kFirstLine.size();
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    auto value = unescaped(line.substr(equals + 1));
    if (!value) return std::nullopt;
    values[std::string(line.substr(0, equals))] = std::move(*value);
  }
  // Indexing the map creates a missing key with an empty value, which number refuses. info_path
  // may rightly be empty, so its presence is tested with count before anything indexes it.
  auto trashedAt = number(values["trashed_at"]);
  auto size = number(values["size"]);
  auto modified = number(values["modified_ns"]);
  const std::string& original = values["original"];
  // A record cut short by a crash lacks its last lines: it is no record.
  if (original.empty() || !trashedAt || !size || !modified || values.count("info_path") == 0) return std::nullopt;
  TrashEntry entry;
  entry.originalPath = original;
  entry.originalVolume = values["volume"];
  entry.trashedAt = *trashedAt;
  entry.sizeBytes = *size;
  entry.modifiedNs = *modified;
  entry.systemTrash = values["system_trash"] == "1";
  entry.trashPath = values["trash_path"];
  entry.infoPath = values["info_path"];
  return entry;
}

}  // namespace zandel::engine::trash
