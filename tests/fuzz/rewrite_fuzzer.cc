// Fuzz target: the label tool's file rewrite (RewriteFile, each RewriteEdit) and its entry
// lookup (FindCustomEntry), each against a plain reference written here.
// Input: one control byte, then the match text, the inserted or replacing text, the appended
// text, the label name to look up, and the file content, separated by NUL bytes (the content is
// the rest of the input, NULs included). The control byte picks the edit (value modulo 3) and
// what stands under the copy's name beforehand (value / 3 modulo 3: nothing, a stale file, or a
// link to another file, which must not be written through).
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "label_tool.h"

namespace {

// The file cut into lines after each '\n'; a last line without one is a line as it stands.
std::vector<std::string_view> Lines(std::string_view content) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t newline = content.find('\n', start);
    const size_t end = newline == std::string_view::npos ? content.size() : newline + 1;
    lines.push_back(content.substr(start, end - start));
    start = end;
  }
  return lines;
}

// What the rewrite must leave in the file.
std::string ExpectedRewrite(std::string_view content, const RewriteRule& rule) {
  std::string out;
  for (std::string_view line : Lines(content)) {
    const bool hit = !rule.match.empty() && line.find(rule.match) != std::string_view::npos;
    if (!hit) {
      out += line;
      continue;
    }
    switch (rule.edit) {
      case RewriteEdit::kInsertAfter:
        out += line;
        out += rule.text;
        break;
      case RewriteEdit::kDrop:
        break;
      case RewriteEdit::kReplace:
        out += rule.text;
        break;
    }
  }
  out += rule.append;
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The identifier FindCustomEntry must answer. A line counts when its first marker starts a whole
// 15-character identifier whose positions 3 and 4 are two hex digits giving at most 99; its
// candidate name is that many characters from the one after the "/" position on (the newline
// included, cut at the line's end). The first line whose candidate is exactly the name answers.
std::optional<std::string> ExpectedLookup(std::string_view content, std::string_view name) {
  for (std::string_view line : Lines(content)) {
    const size_t marker = line.find("CvL");
    if (marker == std::string_view::npos || line.size() - marker < kIdentifierLength) continue;
    const int high = HexValue(line[marker + 3]);
    const int low = HexValue(line[marker + 4]);
    if (high < 0 || low < 0 || high * 16 + low > 99) continue;
    const size_t nameStart = std::min(marker + kIdentifierLength + 1, line.size());
    if (line.substr(nameStart, static_cast<size_t>(high) * 16 + static_cast<size_t>(low)) == name)
      return std::string(line.substr(marker, kIdentifierLength));
  }
  return std::nullopt;
}

void CheckLookup(const std::string& path, std::string_view content, const std::string& name) {
  char identifier[kIdentifierLength + 1];
  std::memset(identifier, 0x5A, sizeof identifier);
  const int found = FindCustomEntry(path.c_str(), name.c_str(), identifier);
  const std::optional<std::string> expected = ExpectedLookup(content, name);
  fuzz::Check(found == (expected ? 1 : 0), "lookup found a different answer");
  // The 15 bytes are compared as bytes: a file may hold a NUL inside an identifier.
  if (expected)
    fuzz::Check(std::memcmp(identifier, expected->data(), kIdentifierLength) == 0 &&
                    identifier[kIdentifierLength] == '\0',
                "lookup gave another identifier");
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchPath("paperinfkx230");
  static const std::string copyPath = path + ".$$$";
  static const std::string victimPath = fuzz::ScratchPath("victim");
  static const std::string victimContent = "not to be written through a link\n";
  static const std::vector<std::string> expectedNames = {"paperinfkx230", "victim"};
  if (size == 0) return 0;
  const size_t descriptors = fuzz::OpenDescriptorCount();

  std::vector<std::string> fields = fuzz::SplitFields(data + 1, size - 1, 5);
  fields.resize(5);
  RewriteRule rule;
  const RewriteEdit edits[] = {RewriteEdit::kInsertAfter, RewriteEdit::kDrop,
                               RewriteEdit::kReplace};
  rule.edit = edits[data[0] % 3];
  rule.match = fields[0];
  rule.text = fields[1];
  rule.append = fields[2];
  const std::string& name = fields[3];
  const std::string& content = fields[4];

  fuzz::WriteWholeFile(path, content);
  fuzz::WriteWholeFile(victimPath, victimContent);
  switch (data[0] / 3 % 3) {
    case 1:
      fuzz::WriteWholeFile(copyPath, "stale copy\n");
      break;
    case 2:
      fuzz::Check(symlink(victimPath.c_str(), copyPath.c_str()) == 0, "cannot plant a link");
      break;
    default:
      break;
  }

  CheckLookup(path, content, name);

  fuzz::Check(RewriteFile(path.c_str(), rule) == kLabelDone, "rewrite failed");
  const std::string rewritten = fuzz::ReadWholeFile(path);
  fuzz::Check(rewritten == ExpectedRewrite(content, rule), "rewritten file differs from the edit");
  struct stat status = {};
  fuzz::Check(lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                  (status.st_mode & 07777) == 0666,
              "rewritten file is no plain file of mode 0666");
  fuzz::Check(FolderNames(fuzz::ScratchFolder::Path()) == expectedNames,
              "a copy or another file was left");
  fuzz::Check(fuzz::ReadWholeFile(victimPath) == victimContent, "written through a planted link");

  CheckLookup(path, rewritten, name);
  fuzz::Check(fuzz::OpenDescriptorCount() == descriptors, "a descriptor was left open");
  return 0;
}
