// Files that live only in memory (memfd): a PPD handed to libcups as a file descriptor leaves
// nothing behind on disk, whatever happens to the process.
#pragma once

#include <string>
#include <string_view>

// A new memory file holding the text, its offset back at the start; -1 with errno set when it
// cannot be made or written. The caller closes it.
int MemoryFileWith(std::string_view text);

// A new, empty memory file; -1 with errno set on failure.
int NewMemoryFile();

// Reads the file from its start to its end into *pText; false with errno set on a read error.
bool ReadWholeFile(int fd, std::string* pText);
