// Capability file loading: which choices the model allows, its numeric ranges, and the custom
// label formats it lists.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "decimal.h"
#include "line_reader.h"
#include "settings_tool.h"

namespace {

constexpr char kSelectionHeader[] = "[SelectionItem]";

// Allows each listed keyword of a choice entry such as {OFF,ON}.
void EntrySelectChoices(int nIndex, const char* pszValue) {
  SettingItem& item = g_RcInfo.pItems[nIndex];
  const char* keyword = pszValue + 1;
  for (;;) {
    const char* end = std::strchr(keyword, ',');
    const bool last = end == nullptr;
    if (last) end = std::strchr(keyword, '}');
    if (!end) return;
    const size_t length = static_cast<size_t>(end - keyword);
    for (int i = 0; i < item.nChoiceCount; ++i) {
      const char* candidate = item.ppszKeyword[i];
      if (std::strlen(candidate) == length && std::memcmp(candidate, keyword, length) == 0) {
        item.nEnabled[i] = 1;
        break;
      }
    }
    if (last) return;
    keyword = end + 1;
  }
}

// A number read from the text between begin and end.
int32_t ReadBoundedDecimal(const char* begin, const char* end) {
  char text[kMessageBufferSize];
  const size_t length = static_cast<size_t>(end - begin);
  std::memcpy(text, begin, length);
  text[length] = '\0';
  return ReadDecimal32(text);
}

// The line's first character other than a blank or a tab; NUL when there is none.
char FirstNonBlank(std::string_view line) {
  for (const char c : line)
    if (c != ' ' && c != '\t') return c;
  return '\0';
}

}  // namespace

void EntrySelectRange(int nIndex, const char* pszValue) {
  Trace("EntrySelectRange: index(%d) param(%s)\n", nIndex, pszValue);
  if (pszValue[0] != '{') return;
  const char* tilde = std::strchr(pszValue, '~');
  const char* closing = tilde ? std::strchr(tilde + 1, '"') : nullptr;
  if (pszValue[1] != '"' || !tilde || !closing) {
    Trace("EntrySelectRange error: ([0]=%c) (~=%d) (\"=%d)\n", pszValue[1],
          tilde ? static_cast<int>(tilde - pszValue) : 0,
          closing ? static_cast<int>(closing - pszValue) : 0);
    return;
  }
  // The opening quote stands before the "~" (it is the character after the "{").
  const char* first = pszValue + 2;
  const int32_t a = ReadBoundedDecimal(first, tilde);
  const int32_t b = ReadBoundedDecimal(tilde + 1, closing);
  SettingItem& item = g_RcInfo.pItems[nIndex];
  item.nMin = Low16(a < b ? a : b);
  item.nMax = Low16(a < b ? b : a);
}

int LoadFuncFile(const char* pszPath) {
  LineReader reader;
  if (!reader.Open(pszPath)) return static_cast<int>(ReportError(1, pszPath));
  Trace("LoadFuncFile: file(%s)\n", pszPath);
  // The custom media list's rows and texts are reserved once from the file's size: an entry takes
  // at least its identifier and "/" of the file, and its texts no more room than that plus a NUL.
  // Untouched reserved memory costs nothing. (A file with no size, such as a pipe, is simply read;
  // the list then grows as it goes, as it does when the reservation cannot be had.)
  uint64_t bytes = 0;
  if (reader.Size(&bytes)) {
    const uint64_t rows = bytes / (kIdentifierLength + 1) + 1;
    if (rows < INT32_MAX / 2)
      ReserveCustomMedia(&g_CustomMediaList, static_cast<int32_t>(rows), bytes + rows);
  }

  char line[kLineBufferSize];
  char value[kMessageBufferSize];
  char name[kEntryNameBufferSize];
  char identifier[kIdentifierLength + 1];
  bool inSelection = false;
  std::string_view piece;
  int got = 0;
  while ((got = reader.Next(&piece)) > 0) {
    std::memcpy(line, piece.data(), piece.size());
    line[piece.size()] = '\0';
    // Custom label entries count wherever they stand, blanks and all. They are checked for
    // repeats all together at the end. A label that cannot be kept for want of memory fails the
    // run as a read error would: the list without it could make the settings tool drop a
    // selected custom label and report success.
    const size_t marker = piece.find(kIdentifierMarker);
    if (marker != std::string_view::npos &&
        ParseCustomLabelEntry(line + marker, name, identifier) == 1 &&
        AppendCustomMedia(&g_CustomMediaList, name, identifier) < 0)
      return static_cast<int>(ReportError(1, pszPath));
    // A long file is mostly custom label entries: only a header or a line of the selection section
    // is worth removing the blanks from. (The first other character is the stripped line's first.)
    const char first = FirstNonBlank(piece);
    if (first == '\0' || first == '#' || (first != '[' && !inSelection)) continue;
    StripBlanks(line);
    Trace("get line (%s)\n", line);
    if (line[0] == '[') {
      inSelection = std::strcmp(line, kSelectionHeader) == 0;
      if (inSelection) Trace("Section OK :%s\n", line);
      continue;
    }
    const int index = SplitKeyValue(line, value);
    switch (GetParamType(index, &g_RcInfo)) {
      case kTypeChoice:
        if (value[0] == '{') EntrySelectChoices(index, value);
        break;
      case kTypeNumeric:
        EntrySelectRange(index, value);
        break;
      default:
        break;
    }
  }
  const bool checked = CheckCustomMedia(&g_CustomMediaList);
  // A read that fails midway is no end of file: the model's ranges and custom labels after it
  // would be missing, and a custom label selection would fall back at the next write. Labels
  // that cannot be checked for want of memory are missing in the same way.
  if (got < 0 || !checked) return static_cast<int>(ReportError(1, pszPath));
  return 0;
}
