// Reading a model file as runs of whole lines, for the label tool's lookups and rewrites.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// Reads a file in large blocks and hands out, at each call, all the whole lines (each with its
// newline; the last line of the file may lack one) that the block holds. A table of a hundred
// thousand lines is then searched with memchr/memmem over the blocks and copied in a few large
// writes, instead of being read and written a line at a time. Memory stays at one block whatever
// the file's length; only a line longer than the block makes the block grow to hold it whole.
class LineBlockReader {
 public:
  explicit LineBlockReader(int fd) : fd_(fd) {}
  LineBlockReader(const LineBlockReader&) = delete;
  LineBlockReader& operator=(const LineBlockReader&) = delete;

  // The next run of whole lines: 1 with *pLines set (valid until the next call), 0 at the end of
  // the file, -1 when a read failed (errno set). A read error is never taken for the end.
  int Next(std::string_view* pLines);

 private:
  static constexpr size_t kBlockSize = size_t{64} * 1024;

  int fd_;
  bool end_of_file_ = false;
  std::unique_ptr<char[]> block_;
  size_t capacity_ = 0;
  size_t begin_ = 0;  // first byte not yet handed out
  size_t end_ = 0;    // end of the bytes read
};
