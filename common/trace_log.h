// The trace log, part of the library's interface though neither tool calls it: formatted text
// appended to the driver's trace file /tmp/cvinkjet_lprng_debuglog.txt.
#pragma once

// Appends the text to the trace file (opened on the first call, never through a link, and kept
// open), flushed at once; returns its length. When the file cannot be opened or written, prints
// the error with the path on standard output and ends the process with status 1.
int WriteTraceLog(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
