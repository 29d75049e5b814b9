// Safe replacement of a file: the new content goes to a fresh file beside the target, which is
// flushed to disk, given mode 0666 and renamed over the target in one step. Readers see either
// the old file or the complete new one, never a half-written file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class NewFile {
 public:
  NewFile() = default;
  ~NewFile();  // removes the new file unless it was committed
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Creates the file at exactly `path`, exclusively and never through a link.
  bool Create(const std::string& path);
  // Removes whatever stands at `path` first (a copy left by a run that was cut short, or a planted
  // link), then creates the file there as Create does. Only for names that the tools own and
  // write under the model lock, so that no other run is using the name.
  bool CreateReplacing(const std::string& path);
  // Creates a file named `prefix` followed by six unique characters.
  bool CreateUnique(const std::string& prefix);

  // Buffered write. After the first failure every call fails and Error() keeps its errno.
  bool Write(std::string_view data);

  // Appends everything from the descriptor's position to its end: in the kernel where the file
  // system can copy between the two files (no trip through our memory), by reads and writes
  // otherwise. Fails as Write does; Error() then holds the read's or the write's error.
  bool CopyFrom(int fd);

  // Flushes, syncs, sets mode 0666, closes and renames the file over `target`. On failure the new
  // file is removed, the target is untouched, and Error() tells why.
  bool CommitTo(const std::string& target);

  // Removes the new file (nothing when none was created).
  void Discard();

  int Error() const { return error_; }

 private:
  bool Flush();
  bool Fail(int err);

  int fd_ = -1;
  bool created_ = false;
  int error_ = 0;
  std::string path_;
  std::string buffer_;
};
