// Reading a settings or capability file line by line: ReadLine on a stream, and LineReader, which
// gives the same lines from large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

// One line of a settings or capability file: a line is read in pieces of kLineBufferSize - 1
// characters at most, so a longer line counts as several.
inline constexpr int kLineBufferSize = 1024;

// Reads one line of at most nSize - 1 characters (stopping after a newline), NUL-terminates it
// and replaces its newline by a NUL. Returns pszBuf, or null at the end of the stream or on error.
char* ReadLine(char* pszBuf, int nSize, FILE* fp);

// Reads once into the free end of a block, pBlock[*pnEnd, nCapacity), retrying a read that a
// signal interrupted: 1 with *pnEnd moved past the bytes read, 0 at the end of the file, -1 when
// the read failed (errno set). The refill step of both tools' block readers.
int ReadBehind(int fd, char* pBlock, size_t nCapacity, size_t* pnEnd);

// Gives a file's lines exactly as ReadLine would: pieces of at most kLineBufferSize - 1
// characters, each ending after a newline or where the limit cuts a longer line, the newline
// dropped and the text ending at its first NUL. It reads the file in large blocks and hands out
// views into them, so that a long file costs a few dozen reads rather than a stream call per
// line; a caller that needs a line as a C string copies the view into its own buffer.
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
  static constexpr size_t kBlockSize = size_t{64} * 1024;
  static_assert(kBlockSize > kPieceMax);

  int fd_ = -1;
  bool end_of_file_ = false;
  size_t begin_ = 0;  // first byte not yet handed out
  size_t end_ = 0;    // end of the bytes read
  // On the heap, not the stack: a short file then touches one page of it, where a stack frame this
  // large is probed page by page (stack clash protection).
  std::unique_ptr<char[]> block_;
};
