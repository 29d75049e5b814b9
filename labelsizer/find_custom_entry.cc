// Looks up a custom label format's identifier by its name in one of the model's files.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "label_tool.h"

namespace {

constexpr size_t kEntryName = kIdentifierLength + 1;  // the name follows the identifier and "/"

// True when the line's first custom label entry carries exactly the wanted name.
bool EntryNamed(std::string_view line, std::string_view name, size_t* pnMarker) {
  const size_t marker = line.find(kIdentifierMarker);
  if (marker == std::string_view::npos || line.size() - marker < kIdentifierLength) return false;
  // The line is terminated after its text, so positions 3 and 4 can always be looked at.
  const int nameLength = ReadEntryNameLength(line.data() + marker);
  if (nameLength < 0) return false;
  const std::string_view rest = line.substr(std::min(marker + kEntryName, line.size()));
  *pnMarker = marker;
  return rest.substr(0, static_cast<size_t>(nameLength)) == name;
}

}  // namespace

int FindCustomEntry(const char* pszPath, const char* pszName, char* pszIdentifier) {
  FILE* in = std::fopen(pszPath, "re");
  if (!in) return 0;
  std::vector<char> readBuffer(kReadBufferSize);  // outlives the stream: closed below
  setvbuf(in, readBuffer.data(), _IOFBF, readBuffer.size());
  const std::string_view name(pszName);
  RawLine line;
  int64_t length = 0;
  int found = 0;
  while (!found && (length = ReadRawLine(&line, in)) > 0) {
    size_t marker = 0;
    if (!EntryNamed(std::string_view(line.pszText, static_cast<size_t>(length)), name, &marker))
      continue;
    std::memcpy(pszIdentifier, line.pszText + marker, kIdentifierLength);
    pszIdentifier[kIdentifierLength] = '\0';
    found = 1;
  }
  // A read that fails is no end of file: "not found" would be a wrong answer.
  const int readError = length < 0 ? errno : 0;
  std::fclose(in);
  if (readError != 0) {
    errno = readError;
    return -1;
  }
  return found;
}
