// Scanning a PPD held in memory into its main keyword entries.
#include "ppd_entries.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Offset just past the line end of the line holding offset (the text's size on a last line
// without a line end).
size_t EndOfLine(std::string_view text, size_t offset) {
  const size_t newline = text.find('\n', offset);
  return newline == std::string_view::npos ? text.size() : newline + 1;
}

// The line's text from offset up to its line end, without "\r\n" or "\n".
std::string_view RestOfLine(std::string_view text, size_t offset) {
  size_t end = text.find('\n', offset);
  if (end == std::string_view::npos) end = text.size();
  if (end > offset && text[end - 1] == '\r') --end;
  return text.substr(offset, end - offset);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Parses the entry whose line starts at offset (at its '*').
PpdEntry ParseEntry(std::string_view ppd, size_t offset) {
  PpdEntry entry;
  entry.begin = offset;
  const std::string_view line = RestOfLine(ppd, offset);
  size_t i = 1;
  while (i < line.size() && !IsBlank(line[i]) && line[i] != ':') ++i;
  entry.keyword = line.substr(1, i - 1);
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i < line.size() && line[i] != ':') {
    const size_t start = i;
    while (i < line.size() && line[i] != '/' && line[i] != ':') ++i;
    entry.option = TrimTrailingBlanks(line.substr(start, i - start));
    if (i < line.size() && line[i] == '/') {
      const size_t translationStart = ++i;
      while (i < line.size() && line[i] != ':') ++i;
      entry.translation = line.substr(translationStart, i - translationStart);
    }
  }
  entry.end = EndOfLine(ppd, offset);
  if (i >= line.size()) return entry;  // no ':': a keyword alone on its line
  ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    const size_t valueStart = offset + i + 1;
    const size_t close = ppd.find('"', valueStart);
    if (close == std::string_view::npos) {
      entry.value = RestOfLine(ppd, valueStart);
      entry.end = ppd.size();
      return entry;
    }
    const size_t firstLineEnd = entry.end;
    entry.value = ppd.substr(valueStart, std::min(close, offset + line.size()) - valueStart);
    entry.end = EndOfLine(ppd, close);
    // A value that ran over several lines is followed by "*End", which belongs to it.
    if (close >= firstLineEnd && entry.end < ppd.size() &&
        TrimTrailingBlanks(RestOfLine(ppd, entry.end)) == "*End")
      entry.end = EndOfLine(ppd, entry.end);
    return entry;
  }
  entry.value = TrimTrailingBlanks(line.substr(i));
  return entry;
}

}  // namespace

std::vector<PpdEntry> ScanPpdEntries(std::string_view ppd) {
  std::vector<PpdEntry> entries;
  size_t offset = 0;
  while (offset < ppd.size()) {
    if (ppd[offset] == '*' && (offset + 1 >= ppd.size() || ppd[offset + 1] != '%')) {
      entries.push_back(ParseEntry(ppd, offset));
      offset = entries.back().end;
    } else {
      offset = EndOfLine(ppd, offset);
    }
  }
  return entries;
}

std::string_view PpdLineEnd(std::string_view ppd) {
  const size_t newline = ppd.find('\n');
  return newline != std::string_view::npos && newline > 0 && ppd[newline - 1] == '\r' ? "\r\n"
                                                                                      : "\n";
}
