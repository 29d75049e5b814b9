// The settings file reader, and the two line operations (blank removal, key and value) that the
// capability file loader uses as well.
#include "settings_file_reader.h"

#include <cstring>

#include "line_reader.h"
#include "report_error.h"

char* StripBlanks(char* pszLine) {
  char* out = pszLine;
  for (const char* in = pszLine; *in; ++in)
    if (*in != ' ' && *in != '\t') *out++ = *in;
  *out = '\0';
  return pszLine;
}

int SplitKeyValue(const char* pszLine, char* pszValue) {
  const char* equals = std::strchr(pszLine, '=');
  if (!equals) return -2;
  std::strcpy(pszValue, equals + 1);
  const size_t keyLength = static_cast<size_t>(equals - pszLine);
  if (keyLength == 0) return -1;
  for (int i = 0; i < g_RcInfo.nItemCount; ++i) {
    const char* key = g_RcInfo.pItems[i].pszKeyName;
    if (std::strlen(key) == keyLength && std::memcmp(key, pszLine, keyLength) == 0) return i;
  }
  return -1;
}

namespace {

// A settings line after the header: sets the item it names, passes everything else over.
void ApplySettingLine(const char* pszLine, RcInfo* pRcInfo) {
  char value[kMessageBufferSize];
  const int index = SplitKeyValue(pszLine, value);
  if (index < 0) return;
  switch (GetParamType(index, pRcInfo)) {
    case kTypeNumeric:
      SetNumericValue(index, value, pRcInfo, 0);
      break;
    case kTypeChoice:
      if (SetChoice(index, value, pRcInfo, 0) == -1 && index == kItemMediaSize) {
        // No keyword: the identifier of a custom label format. Cut to the field.
        pRcInfo->pItems[index].nIndex = -1;
        const size_t length = strnlen(value, kCustomMediaMax);
        std::memcpy(pRcInfo->szCustomMedia, value, length);
        pRcInfo->szCustomMedia[length] = '\0';
      }
      break;
    default:
      break;  // Language is never read from this file
  }
}

// Takes the section name of a header line into the catalogue; false when the header is malformed.
bool TakeSectionName(const char* pszLine, RcInfo* pRcInfo) {
  const char* name = pszLine + 1;
  const char* close = std::strchr(name, ']');
  const size_t length = close ? static_cast<size_t>(close - name) : std::strlen(name);
  if (length == 0 || length > kModelNameMax) return false;
  std::memcpy(pRcInfo->szModelName, name, length);
  pRcInfo->szModelName[length] = '\0';
  return true;
}

}  // namespace

int ReadRcFile(const char* pszPath, RcInfo* pRcInfo) {
  LineReader reader;
  if (!reader.Open(pszPath)) return static_cast<int>(ReportError(1, pszPath));

  char line[kLineBufferSize];
  std::string_view piece;
  int got = 0;
  bool afterHeader = false;
  bool malformed = false;
  while (!malformed && (got = reader.Next(&piece)) > 0) {
    std::memcpy(line, piece.data(), piece.size());
    line[piece.size()] = '\0';
    StripBlanks(line);
    if (line[0] == '\0' || line[0] == '#') continue;
    if (line[0] == '[') {
      malformed = afterHeader || !TakeSectionName(line, pRcInfo);
      afterHeader = true;
    } else if (!afterHeader) {
      malformed = true;
    } else {
      ApplySettingLine(line, pRcInfo);
    }
  }
  // A read that fails midway is no end of file: the settings after it would be lost at the next
  // write. The file counts as one that cannot be read.
  if (got < 0) return static_cast<int>(ReportError(1, pszPath));
  return malformed ? static_cast<int>(ReportError(5, nullptr)) : 0;
}
