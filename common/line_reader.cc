// Reading a settings or capability file line by line.
#include "line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <new>

char* ReadLine(char* pszBuf, int nSize, FILE* fp) {
  if (!std::fgets(pszBuf, nSize, fp)) return nullptr;
  if (char* newline = std::strchr(pszBuf, '\n')) *newline = '\0';
  return pszBuf;
}

LineReader::~LineReader() {
  if (fd_ >= 0) close(fd_);
}

bool LineReader::Open(const char* pszPath) {
  block_.reset(new (std::nothrow) char[kBlockSize]);  // not initialised: untouched until read into
  if (!block_) {
    errno = ENOMEM;
    return false;
  }
  fd_ = open(pszPath, O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

bool LineReader::Size(uint64_t* pnBytes) const {
  struct stat status;
  if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  *pnBytes = static_cast<uint64_t>(status.st_size);
  return true;
}

int LineReader::Next(std::string_view* pLine) {
  for (;;) {
    const char* start = block_.get() + begin_;
    const size_t available = end_ - begin_;
    const size_t window = available < kPieceMax ? available : kPieceMax;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', window));
    // A piece is complete at a newline, at the length limit, or at the end of the file.
    if (newline || available >= kPieceMax || (end_of_file_ && available > 0)) {
      size_t length = newline ? static_cast<size_t>(newline - start) : window;
      begin_ += newline ? length + 1 : length;
      // As a C string the line ends at its first NUL.
      if (const void* nul = std::memchr(start, '\0', length))
        length = static_cast<size_t>(static_cast<const char*>(nul) - start);
      *pLine = std::string_view(start, length);
      return 1;
    }
    if (end_of_file_) return 0;
    // Less than a piece is left: move it to the front and read behind it.
    std::memmove(block_.get(), start, available);
    begin_ = 0;
    end_ = available;
    const int got = ReadBehind(fd_, block_.get(), kBlockSize, &end_);
    if (got < 0) return -1;
    end_of_file_ = got == 0;
  }
}

int ReadBehind(int fd, char* pBlock, size_t nCapacity, size_t* pnEnd) {
  for (;;) {
    const ssize_t got = read(fd, pBlock + *pnEnd, nCapacity - *pnEnd);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? -1 : 0;
    *pnEnd += static_cast<size_t>(got);
    return 1;
  }
}
