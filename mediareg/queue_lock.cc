// The per-queue lock that serialises mediareg runs on one queue.
#include "queue_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr std::string_view kLockFolders[] = {"/run/lock", "/tmp"};
constexpr int kLockWaitSeconds = 60;  // a run holds the lock for milliseconds
constexpr long kLockPollNanoseconds = 5'000'000;

uint64_t Fnv1a(uint64_t hash, std::string_view text, bool foldCase) {
  for (char c : text) {
    if (foldCase && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Opens the lock file, making it readable for every user when it is new. An existing file is
// opened without O_CREAT: in a sticky world-writable folder the kernel may refuse O_CREAT on a
// file that another user made. Never through a symbolic link.
int OpenLockFile(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      fchmod(fd, 0644);  // whatever the umask: other users must be able to take the lock too
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

std::string QueueLockPath(std::string_view folder, std::string_view server,
                          std::string_view queue) {
  uint64_t hash = Fnv1a(0xcbf29ce484222325ULL, server, false);
  hash = Fnv1a(hash, std::string_view("\n", 1), false);
  hash = Fnv1a(hash, queue, true);
  char name[40];
  std::snprintf(name, sizeof name, "/mediareg-%016llx.lock", static_cast<unsigned long long>(hash));
  return std::string(folder) + name;
}

QueueLock::~QueueLock() {
  if (fd_ < 0) return;
  // Still the lock's file: only a holder removes it, and this run holds it.
  unlink(path_.c_str());
  close(fd_);
}

bool QueueLock::Lock(std::string_view server, std::string_view queue, std::string* pReason) {
  std::string folder;
  for (std::string_view candidate : kLockFolders) {
    struct stat info {};
    if (stat(std::string(candidate).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      folder = candidate;
      break;
    }
  }
  if (folder.empty()) {
    *pReason = "no folder for the queue's lock file (/run/lock, /tmp)";
    return false;
  }
  const std::string path = QueueLockPath(folder, server, queue);
  // Polled, so that a run that hangs while it holds the lock cannot hang every later one.
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    const int fd = OpenLockFile(path);
    if (fd < 0) {
      *pReason = "cannot open the queue's lock file " + path + ": " + std::strerror(errno);
      return false;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      if ((errno != EWOULDBLOCK && errno != EINTR) ||
          now.tv_sec - start.tv_sec >= kLockWaitSeconds) {
        *pReason = errno == EWOULDBLOCK ? "another mediareg run kept the queue locked for " +
                                              std::to_string(kLockWaitSeconds) + " s (" + path + ")"
                                        : "cannot lock " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
      }
      const timespec pause{0, kLockPollNanoseconds};
      nanosleep(&pause, nullptr);
    }
    // The holder before may have removed the file after this run opened it: the lock counts only
    // on the file that stands at the path now.
    struct stat held {};
    struct stat current {};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &current) == 0 &&
        held.st_dev == current.st_dev && held.st_ino == current.st_ino) {
      fd_ = fd;
      path_ = path;
      return true;
    }
    close(fd);
  }
}
