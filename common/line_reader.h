// Reading a settings or capability file line by line from large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "cvfiletool.h"

// Reads once into the free end of a block, pBlock[*pnEnd, nCapacity), retrying a read that a
// signal interrupted: 1 with *pnEnd moved past the bytes read, 0 at the end of the file, -1 when
// the read failed (errno set). The refill step of both tools' block readers.
int ReadBehind(int fd, char* pBlock, size_t nCapacity, size_t* pnEnd);

// Gives a file's lines exactly as ReadLine would: pieces of at most kLineBufferSize - 1
// characters, each ending after a newline or where the limit cuts a longer line, the newline
// dropped and the text ending at its first NUL. It reads the file in large blocks and hands out
// views into them, so that a file of a hundred thousand lines costs a few dozen reads rather than
// a stream call and a copy per line.
class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the file for reading. False, with errno set, when it cannot be opened.
  bool Open(const char* pszPath);

  // The file's size in bytes, so that a caller can size its tables once without reading the file
  // twice. False when it is no regular file (a pipe or a device has no size to go by) or its
  // status cannot be had.
  bool Size(uint64_t* pnBytes) const;

  // The next line: 1 with *pLine set (valid until the next call), 0 at the end of the file, -1
  // when a read failed (errno set). A read error is never taken for the end of the file.
  int Next(std::string_view* pLine);

 private:
  static constexpr size_t kPieceMax = kLineBufferSize - 1;
  static constexpr size_t kBlockSize = 64 * 1024;
  static_assert(kBlockSize > kPieceMax);

  int fd_ = -1;
  bool end_of_file_ = false;
  size_t begin_ = 0;  // first byte not yet handed out
  size_t end_ = 0;    // end of the bytes read
  // On the heap, not the stack: a short file then touches one page of it, where a stack frame this
  // large is probed page by page (stack clash protection), and fresh pages are what a short run
  // pays most for.
  std::unique_ptr<char[]> block_;
};
