// Reading a PPD held in memory with libcups's own PPD parser.
#include "ppd_check.h"

#include <cups/ppd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "memory_file.h"

PpdCheckResult CheckPageSize(std::string_view ppd, std::string_view keyword,
                             PageSizeFigures* pFigures, std::string* pError) {
  const int fd = MemoryFileWith(ppd);
  if (fd < 0) {
    *pError = std::string("cannot make a memory file: ") + std::strerror(errno);
    return PpdCheckResult::kUnreadable;
  }
  // ppdOpenFd closes the descriptor it is given: it gets a duplicate.
  const int duplicate = dup(fd);
  close(fd);
  if (duplicate < 0) {
    *pError = std::string("cannot hand the PPD over: ") + std::strerror(errno);
    return PpdCheckResult::kUnreadable;
  }
  ppd_file_t* file = ppdOpenFd(duplicate);
  if (!file) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    *pError = std::string(ppdErrorString(status)) + " on line " + std::to_string(line);
    return PpdCheckResult::kUnreadable;
  }
  const std::string name(keyword);
  const ppd_size_t* size = name.empty() ? nullptr : ppdPageSize(file, name.c_str());
  PpdCheckResult result = PpdCheckResult::kAbsent;
  // ppdPageSize also answers for "Custom..." names it makes up; only a named size counts.
  if (size && name == size->name) {
    *pFigures = {size->width, size->length, size->left, size->bottom, size->right, size->top};
    result = PpdCheckResult::kFound;
  }
  ppdClose(file);
  return result;
}
