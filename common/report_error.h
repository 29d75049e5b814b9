// Error reporting: the library's twelve error messages on standard error, and the trace point
// that the tools' code is sprinkled with, which discards its text.
#pragma once

inline constexpr int kMessageBufferSize = 1025;  // a composed path or message argument

// Prints the message of code 1 to 12 on standard error (pszText fills it where the message has
// a place for it; it is cut to 1,024 characters) and returns the code unchanged. Other codes
// print nothing.
unsigned ReportError(unsigned nCode, const char* pszText);

// Trace point: formats nothing, writes nothing, returns 0.
int Trace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
