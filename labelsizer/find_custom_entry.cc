// Looks up a custom label format's identifier by its name in one of the model's files.
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "label_tool.h"
#include "line_blocks.h"

namespace {

constexpr size_t kEntryName = kIdentifierLength + 1;  // the name follows the identifier and "/"

// True when the line's first custom label entry carries exactly the wanted name.
bool EntryNamed(std::string_view line, std::string_view name, size_t* pnMarker) {
  const size_t marker = line.find(kIdentifierMarker);
  if (marker == std::string_view::npos || line.size() - marker < kIdentifierLength) return false;
  // The 15 characters of an identifier are there, so positions 3 and 4 lie within the line.
  const int nameLength = ReadEntryNameLength(line.data() + marker);
  if (nameLength < 0) return false;
  const std::string_view rest = line.substr(std::min(marker + kEntryName, line.size()));
  *pnMarker = marker;
  return rest.substr(0, static_cast<size_t>(nameLength)) == name;
}

}  // namespace

int FindCustomEntry(const char* pszPath, const char* pszName, char* pszIdentifier) {
  const int fd = open(pszPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const std::string_view name(pszName);
  LineBlockReader reader(fd);
  std::string_view lines;
  int got = 0;
  int found = 0;
  // Line by line over whole blocks: a memchr for each line's end and a look at its entry in place,
  // with no copy of the line, so that a long table costs little more than reading it.
  while (!found && (got = reader.Next(&lines)) > 0) {
    while (!lines.empty()) {
      const size_t newline = lines.find('\n');
      const size_t length = newline == std::string_view::npos ? lines.size() : newline + 1;
      const std::string_view line = lines.substr(0, length);
      lines.remove_prefix(length);
      size_t marker = 0;
      if (!EntryNamed(line, name, &marker)) continue;
      std::memcpy(pszIdentifier, line.data() + marker, kIdentifierLength);
      pszIdentifier[kIdentifierLength] = '\0';
      found = 1;
      break;
    }
  }
  // A read that fails is no end of file: "not found" would be a wrong answer.
  const int readError = got < 0 ? errno : 0;
  close(fd);
  if (readError != 0) {
    errno = readError;
    return -1;
  }
  return found;
}
