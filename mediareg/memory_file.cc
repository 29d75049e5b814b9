// Anonymous files in memory for the PPDs that go to and come from libcups.
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

// MFD_CLOEXEC keeps the descriptor out of programs this process starts.
int NewMemoryFile() { return memfd_create("mediareg-ppd", MFD_CLOEXEC); }

int MemoryFileWith(std::string_view text) {
  const int fd = NewMemoryFile();
  if (fd < 0) return -1;
  size_t written = 0;
  // A short write resumes where it stopped and EINTR retries; a zero-byte write counts as EIO so
  // the loop cannot spin.
  while (written < text.size()) {
    const ssize_t count = write(fd, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      const int error = count < 0 ? errno : EIO;
      close(fd);
      errno = error;
      return -1;
    }
    written += static_cast<size_t>(count);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    // errno is kept across close, which could overwrite it.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool ReadWholeFile(int fd, std::string* pText) {
  pText->clear();
  // Rewinding first makes the read start at byte 0 wherever the offset was left.
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  char block[65536];
  for (;;) {
    const ssize_t count = read(fd, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    pText->append(block, static_cast<size_t>(count));
  }
}
