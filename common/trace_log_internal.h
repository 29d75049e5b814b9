// The trace-file writer behind WriteTraceLog, with the file named by the caller so that tests can
// point it at a scratch path instead of the real trace file.
#pragma once

#include <cstdarg>
#include <cstdio>

// The one trace file of the driver. It lies in a folder that everyone can write to.
inline constexpr char kTraceLogPath[] = "/tmp/cvinkjet_lprng_debuglog.txt";

// A trace file: its path and, from the first text on, its open stream, kept until the process
// ends.
struct TraceLog {
  const char* pszPath;
  FILE* fp;
};

// Appends the formatted text to the log's file and flushes it, opening the file on first use
// (never through a symbolic link). Returns the number of characters written; when the file cannot
// be opened or written, prints the error message with the path on standard output and ends the
// process with status 1.
int AppendTraceLog(TraceLog* pLog, const char* pszFormat, va_list args)
    __attribute__((format(printf, 2, 0)));
