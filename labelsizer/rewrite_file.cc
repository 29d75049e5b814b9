// The rewrite procedure by which every edit of a model file is made: the file is streamed line by
// line into a fresh copy beside it, and the finished copy replaces the file in one rename.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "durable_file.h"
#include "label_tool.h"

namespace {

constexpr char kCopySuffix[] = ".$$$";

// Keeps the first error of the rewrite and hands it back through errno.
int Fail(int error) {
  errno = error != 0 ? error : EIO;
  return kLabelFileFailed;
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
  FILE* in = std::fopen(pszPath, "re");
  if (!in) return Fail(errno);
  std::vector<char> readBuffer(kReadBufferSize);  // outlives the stream: closed below
  setvbuf(in, readBuffer.data(), _IOFBF, readBuffer.size());

  // A leftover copy, or a link planted under the copy's name, goes first: the copy is then
  // created exclusively, so nothing is ever written through a link.
  NewFile copy;
  if (!copy.CreateReplacing(std::string(pszPath) + kCopySuffix)) {
    const int error = copy.Error();
    std::fclose(in);
    return Fail(error);
  }

  RawLine line;
  int64_t length = 0;
  bool written = true;
  while (written && (length = ReadRawLine(&line, in)) > 0) {
    const std::string_view text(line.pszText, static_cast<size_t>(length));
    const bool hit = !rule.match.empty() && text.find(rule.match) != std::string_view::npos;
    if (!hit || rule.edit == RewriteEdit::kInsertAfter)
      written = WriteAll(text.data(), length, &copy) >= 0;
    if (written && hit && rule.edit != RewriteEdit::kDrop)
      written = WriteAll(rule.text.data(), static_cast<int64_t>(rule.text.size()), &copy) >= 0;
  }
  const int readError = length < 0 ? errno : 0;
  if (written && readError == 0 && !rule.append.empty())
    written = WriteAll(rule.append.data(), static_cast<int64_t>(rule.append.size()), &copy) >= 0;
  std::fclose(in);

  if (readError != 0 || !written) {
    const int error = readError != 0 ? readError : copy.Error();
    copy.Discard();
    return Fail(error);
  }
  if (!copy.CommitTo(pszPath)) return Fail(copy.Error());
  return kLabelDone;
}
