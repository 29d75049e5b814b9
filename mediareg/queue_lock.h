// One mediareg at a time per print queue: an exclusive flock on a lock file named after the
// scheduler and the queue, in /run/lock (world-writable on Debian, emptied at boot), or in /tmp
// where that folder is missing. The lock goes with the process.
#pragma once

#include <string>
#include <string_view>

// The lock file's path for a queue of a scheduler ("/run/lock/mediareg-<hash>.lock"); queue names
// are compared without regard to case, as the scheduler compares them.
std::string QueueLockPath(std::string_view folder, std::string_view server, std::string_view queue);

// Waits for and takes the lock of the queue; false with *pReason set when no lock file can be
// opened. The lock is held until the process ends.
bool LockQueue(std::string_view server, std::string_view queue, std::string* pReason);
