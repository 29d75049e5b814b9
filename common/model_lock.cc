// The per-model lock on the inf folder.
#include "model_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

#include "models.h"

ModelLock::ModelLock(const char* pszModelId) {
  const std::string folder = ModelPath(kInfFolderTemplate, pszModelId);
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    close(fd_);  // a folder that cannot be locked: go on unlocked
    fd_ = -1;
    return;
  }
}

ModelLock::~ModelLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}
