// The durable file writer shared by both tools.
#include "durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace {

constexpr size_t kBufferSize = size_t{64} * 1024;
constexpr size_t kKernelCopyChunk = 1 << 30;
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Writes all `length` bytes to the descriptor, looping over short writes. A write that makes no
// progress fails with EIO rather than looping for ever. False with errno set on failure.
bool WriteFully(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// Syncs the folder that holds `path`, so that a rename in it is on disk. Best effort.
void SyncParentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems refuse to sync a folder; the rename stands all the same
  close(fd);
}

}  // namespace

NewFile::~NewFile() { Discard(); }

bool NewFile::Create(const std::string& path) {
  path_ = path;
  fd_ = open(path.c_str(), kNewFileFlags, 0666);
  if (fd_ < 0) return Fail(errno);
  created_ = true;
  return true;
}

bool NewFile::CreateReplacing(const std::string& path) {
  path_ = path;
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return Fail(errno);
  return Create(path);
}

bool NewFile::CreateUnique(const std::string& prefix) {
  std::string name = prefix + "XXXXXX";
  fd_ = mkostemp(name.data(), O_CLOEXEC);  // O_EXCL: never opens an existing name or a link
  path_ = name;
  if (fd_ < 0) return Fail(errno);
  created_ = true;
  return true;
}

bool NewFile::Fail(int err) {
  if (error_ == 0) error_ = err;
  return false;
}

bool NewFile::Flush() {
  if (error_) return false;
  if (!WriteFully(fd_, buffer_.data(), buffer_.size())) return Fail(errno);
  buffer_.clear();
  return true;
}

bool NewFile::Write(std::string_view data) {
  if (error_ || fd_ < 0) return Fail(error_ ? error_ : EBADF);
  if (buffer_.size() + data.size() > kBufferSize) {
    if (!Flush()) return false;
    if (data.size() > kBufferSize) {
      if (!WriteFully(fd_, data.data(), data.size())) return Fail(errno);
      return true;
    }
  }
  buffer_.append(data);
  return true;
}

bool NewFile::CopyFrom(int fd) {
  if (error_ || fd_ < 0) return Fail(error_ ? error_ : EBADF);
  if (!Flush()) return false;
  bool kernelCopy = true;
  std::unique_ptr<char[]> buffer;  // only for the copy through our memory, made when needed
  for (;;) {
    if (kernelCopy) {
      const ssize_t copied = copy_file_range(fd, nullptr, fd_, nullptr, kKernelCopyChunk, 0);
      if (copied > 0) continue;
      if (copied == 0) return true;
      if (errno == EINTR) continue;
      // Not offered between these two files: the same copy through a buffer.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Fail(errno);
      kernelCopy = false;
      buffer.reset(new (std::nothrow) char[kBufferSize]);
      if (!buffer) return Fail(ENOMEM);
    }
    const ssize_t got = read(fd, buffer.get(), kBufferSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(errno);
    if (got == 0) return true;
    if (!WriteFully(fd_, buffer.get(), static_cast<size_t>(got))) return Fail(errno);
  }
}

bool NewFile::CommitTo(const std::string& target) {
  if (fd_ < 0) return Fail(error_ ? error_ : EBADF);
  bool ok = Flush();
  if (ok && fsync(fd_) != 0) ok = Fail(errno);
  if (ok && fchmod(fd_, 0666) != 0) ok = Fail(errno);
  if (close(fd_) != 0 && ok) ok = Fail(errno);
  fd_ = -1;
  if (ok && rename(path_.c_str(), target.c_str()) != 0) ok = Fail(errno);
  if (!ok) {
    const int saved = error_;
    Discard();
    errno = saved;
    return false;
  }
  created_ = false;
  SyncParentFolder(target);
  return true;
}

void NewFile::Discard() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (created_) {
    const int saved = errno;
    unlink(path_.c_str());
    errno = saved;
    created_ = false;
  }
  buffer_.clear();
}
