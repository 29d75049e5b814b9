// Reading a model file as runs of whole lines.
#include "line_blocks.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "line_reader.h"

int LineBlockReader::Next(std::string_view* pLines) {
  for (;;) {
    const char* start = block_.get() + begin_;
    const size_t available = end_ - begin_;
    if (available > 0) {
      // Everything up to the last newline is whole lines; at the end of the file, so is the rest.
      const auto* last = static_cast<const char*>(memrchr(start, '\n', available));
      if (last || end_of_file_) {
        const size_t length =
            last && !end_of_file_ ? static_cast<size_t>(last - start) + 1 : available;
        begin_ += length;
        *pLines = std::string_view(start, length);
        return 1;
      }
    }
    if (end_of_file_) return 0;

    // Only part of a line is left: move it to the front, and if it fills the block, grow the
    // block so that the line can be read whole.
    if (available == capacity_) {
      const size_t grown = capacity_ ? capacity_ * 2 : kBlockSize;
      std::unique_ptr<char[]> larger(new (std::nothrow) char[grown]);
      if (!larger) {
        errno = ENOMEM;
        return -1;
      }
      if (available) std::memcpy(larger.get(), start, available);
      block_ = std::move(larger);
      capacity_ = grown;
    } else if (begin_ > 0) {
      std::memmove(block_.get(), start, available);
    }
    begin_ = 0;
    end_ = available;
    const int got = ReadBehind(fd_, block_.get(), capacity_, &end_);
    if (got < 0) return -1;
    end_of_file_ = got == 0;
  }
}
