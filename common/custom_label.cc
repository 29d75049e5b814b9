// Custom label identifiers: building one for a new label format, and reading an entry
// (identifier "/" name) back from a line.
#include "custom_label.h"

#include <cstdio>
#include <cstring>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr int kEntrySlash = 15;  // position of "/" after the identifier
constexpr int kEntryName = 16;   // where the name starts

}  // namespace

void BuildCustomLabelIdentifier(char* pszIdentifier, long lNameLength, long lWidth, long lHeight,
                                long lSeconds, long lMicroseconds) {
  // Callers bound the name length and the width to two hex digits; the masks keep every field
  // at its width whatever they are given.
  std::snprintf(
      pszIdentifier, kIdentifierLength + 1, "%s%02lX%02lX%03lX%01lX%04lX", kIdentifierMarker,
      static_cast<unsigned long>(lNameLength) & 0xFFUL, static_cast<unsigned long>(lWidth) & 0xFFUL,
      static_cast<unsigned long>(lHeight) & 0xFFFUL, static_cast<unsigned long>(lSeconds) & 0xFUL,
      static_cast<unsigned long>(lMicroseconds) & 0xFFFFUL);
}

int ReadEntryNameLength(const char* pszMarker) {
  // Positions 3 and 4 exist to be read: a terminator there is simply no hex digit.
  const int high = HexDigit(pszMarker[3]);
  if (high < 0) return -1;
  const int low = HexDigit(pszMarker[4]);
  if (low < 0) return -1;
  const int length = high * 16 + low;
  return length < kEntryNameBufferSize ? length : -1;
}

int ParseCustomLabelEntry(const char* pszLine, char* pszName, char* pszIdentifier) {
  if (pszLine[0] == '\0') return -1;
  // Callers that found the marker themselves pass the line from there: that needs no search.
  const char* marker = std::strncmp(pszLine, kIdentifierMarker, sizeof kIdentifierMarker - 1) == 0
                           ? pszLine
                           : std::strstr(pszLine, kIdentifierMarker);
  if (!marker) return 0;
  const int nameLength = ReadEntryNameLength(marker);
  if (nameLength < 0) return 0;
  // The 15 identifier characters must all be there, then the "/". The settings file is read with
  // its blanks removed, so an identifier holding one could be selected but never read back: such
  // an entry is none. (One pass that stops at a terminator: a capability file is mostly entries.)
  for (int i = 0; i < kIdentifierLength; ++i)
    if (marker[i] == '\0' || marker[i] == ' ' || marker[i] == '\t') return 0;
  if (marker[kEntrySlash] != '/') return 0;
  const size_t taken = strnlen(marker + kEntryName, static_cast<size_t>(nameLength));
  std::memcpy(pszName, marker + kEntryName, taken);
  pszName[taken] = '\0';
  std::memcpy(pszIdentifier, marker, kIdentifierLength);
  pszIdentifier[kIdentifierLength] = '\0';
  return 1;
}
