// One mediareg at a time per print queue: an exclusive flock on a lock file named after the
// scheduler and the queue, in /run/lock (world-writable on Debian), or in /tmp where that folder
// is missing. The holder removes the file when it is done, so lock files do not pile up; a run
// that got the lock on a file removed meanwhile notices and locks the new one instead.
#pragma once

#include <string>
#include <string_view>

// The lock file's path for a queue of a scheduler ("/run/lock/mediareg-<hash>.lock"); queue names
// are compared without regard to case, as the scheduler compares them.
std::string QueueLockPath(std::string_view folder, std::string_view server, std::string_view queue);

class QueueLock {
 public:
  QueueLock() = default;
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;
  // Removes the lock file (where this user may) and lets the lock go.
  ~QueueLock();

  // Waits for the queue's lock (60 s at most) and takes it; false with *pReason set when no lock
  // file can be opened or the lock stays taken. The process's end lets the lock go too.
  bool Lock(std::string_view server, std::string_view queue, std::string* pReason);

 private:
  int fd_ = -1;
  std::string path_;
};
