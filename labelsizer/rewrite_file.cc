// The rewrite procedure by which every edit of a model file is made: the file is streamed into a
// fresh copy beside it, the lines that hold the match edited on the way, and the finished copy
// replaces the file in one rename.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "durable_file.h"
#include "label_tool.h"
#include "line_blocks.h"

namespace {

constexpr char kCopySuffix[] = ".$$$";

// Hands the rewrite's error back through errno (EIO when none was recorded) and fails.
int Fail(int error) {
  errno = error != 0 ? error : EIO;
  return kLabelFileFailed;
}

// Writes a run of whole lines to the copy with the rule applied. The lines that hold the match are
// found with memmem over the whole run, and each unchanged span between them goes out in one
// write. False when a write failed.
bool EditLines(std::string_view lines, const RewriteRule& rule, NewFile* pCopy) {
  size_t copied = 0;  // lines before this offset are written (or dropped)
  while (copied < lines.size()) {
    const auto* hit = static_cast<const char*>(
        memmem(lines.data() + copied, lines.size() - copied, rule.match.data(), rule.match.size()));
    if (!hit) break;
    const size_t at = static_cast<size_t>(hit - lines.data());
    const auto* before =
        static_cast<const char*>(memrchr(lines.data() + copied, '\n', at - copied));
    const size_t start = before ? static_cast<size_t>(before - lines.data()) + 1 : copied;
    const size_t newline = lines.find('\n', at);  // the match's own last character, or after it
    const size_t end = newline == std::string_view::npos ? lines.size() : newline + 1;

    if (!pCopy->Write(lines.substr(copied, start - copied))) return false;
    if (rule.edit == RewriteEdit::kInsertAfter && !pCopy->Write(lines.substr(start, end - start)))
      return false;
    if (rule.edit != RewriteEdit::kDrop && !pCopy->Write(rule.text)) return false;
    copied = end;
  }
  return pCopy->Write(lines.substr(copied));
}

}  // namespace

RawLine::~RawLine() { std::free(pszText); }

int64_t ReadRawLine(RawLine* pLine, FILE* fp) {
  errno = 0;
  const ssize_t length = getline(&pLine->pszText, &pLine->nCapacity, fp);
  if (length >= 0) return length;
  if (feof(fp) && !ferror(fp)) return 0;
  if (errno == 0) errno = EIO;
  return -1;
}

int64_t WriteAll(const char* pBuf, int64_t nLength, NewFile* pFile) {
  if (!pFile->Write(std::string_view(pBuf, static_cast<size_t>(nLength)))) return -1;
  return nLength;
}

int RewriteFile(const char* pszPath, const RewriteRule& rule) {
  const int in = open(pszPath, O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(errno);

  // A leftover copy, or a link planted under the copy's name, goes first: the copy is then
  // created exclusively, so nothing is ever written through a link.
  NewFile copy;
  if (!copy.CreateReplacing(std::string(pszPath) + kCopySuffix)) {
    const int error = copy.Error();
    close(in);
    return Fail(error);
  }

  // A rule whose match no line can hold (none, or one with a newline before its last character)
  // leaves every line as it is: the file is copied in bulk and the appended text follows.
  int readError = 0;
  bool written = true;
  const size_t newline = rule.match.find('\n');
  if (rule.match.empty() ||
      (newline != std::string_view::npos && newline + 1 < rule.match.size())) {
    written = copy.CopyFrom(in);
  } else {
    LineBlockReader reader(in);
    std::string_view lines;
    int got = 0;
    while (written && (got = reader.Next(&lines)) > 0) written = EditLines(lines, rule, &copy);
    if (got < 0) readError = errno;
  }
  if (written && readError == 0 && !rule.append.empty())
    written = WriteAll(rule.append.data(), static_cast<int64_t>(rule.append.size()), &copy) >= 0;
  close(in);

  if (readError != 0 || !written) {
    const int error = readError != 0 ? readError : copy.Error();
    copy.Discard();
    return Fail(error);
  }
  if (!copy.CommitTo(pszPath)) return Fail(copy.Error());
  return kLabelDone;
}
