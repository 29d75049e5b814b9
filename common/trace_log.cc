// The trace-file writer: appends formatted text to the driver's trace file in /tmp.
#include "trace_log_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "trace_log.h"

namespace {

// The process's trace file, opened by the first WriteTraceLog and never closed.
TraceLog g_TraceLog = {kTraceLogPath, nullptr};

// Opens the trace file for appending as fopen's "a+" would (created with mode 0666 less the
// umask, every write going to its end), except that only a regular file is taken. The name is
// fixed and public: a symbolic link planted there could make us write into any file we can, and a
// FIFO would block the open, or every write once its pipe is full, for ever. The open itself does
// not wait (O_NONBLOCK), and the descriptor is made blocking again once it is known to be a file.
FILE* OpenTraceFile(const char* pszPath) {
  const int fd =
      open(pszPath, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, O_APPEND) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* fp = fdopen(fd, "a+");
  if (!fp) close(fd);
  return fp;
}

}  // namespace

int AppendTraceLog(TraceLog* pLog, const char* pszFormat, va_list args) {
  if (!pLog->fp) {
    pLog->fp = OpenTraceFile(pLog->pszPath);
    if (!pLog->fp) {
      std::printf("\n!!! log file open error.!!! [%s]\n", pLog->pszPath);
      std::exit(1);
    }
  }
  // A buffered write only shows its failure when flushed, so the flush counts as part of it.
  const int written = std::vfprintf(pLog->fp, pszFormat, args);
  if (written < 0 || std::fflush(pLog->fp) != 0) {
    std::printf("\n!!! log file write error.!!! [%s]\n", pLog->pszPath);
    std::exit(1);
  }
  return written;
}

int WriteTraceLog(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  const int written = AppendTraceLog(&g_TraceLog, pszFormat, args);
  va_end(args);
  return written;
}
