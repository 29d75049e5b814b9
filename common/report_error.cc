// Error messages of the settings library, and the trace point that discards its text.
#include "report_error.h"

#include <cstdio>
#include <iterator>

namespace {

struct ErrorMessage {
  const char*
      pszAfterText;      // follows "Error: " and the caller's text; null when the code takes none
  const char* pszFixed;  // printed when there is no text, or the code takes none
};

// Indexed by code - 1. Codes 6 to 8 always want a text; without one their text and its blank
// are dropped.
constexpr ErrorMessage kMessages[] = {
    {" :cannot open file !!\n", "Error: cannot open file !!\n"},
    {" :invalid option !!\n", "Error: invalid option !!\n"},
    {nullptr, "Error: exception handling !!\n"},
    {nullptr, "Error: section not found !!\n"},
    {nullptr, "Error: invalid printer name at rc-file !!\n"},
    {" :invalid format found in paperinf !!\n", "Error: invalid format found in paperinf !!\n"},
    {": paper info not found in paperinf !!\n", "Error: paper info not found in paperinf !!\n"},
    {": this model is not supported !!\n", "Error: this model is not supported !!\n"},
    {nullptr, "Error: memory allocation failed !!\n"},
    {nullptr, "Error: error occurred at print phase !!\n"},
    {" :prohibited item is selected !!\n", "Error: prohibited item is selected !!\n"},
    {" :out of setting range !!\n", "Error: out of setting range !!\n"},
};

}  // namespace

unsigned ReportError(unsigned nCode, const char* pszText) {
  if (nCode == 0 || nCode > std::size(kMessages)) return nCode;
  const ErrorMessage& message = kMessages[nCode - 1];
  if (message.pszAfterText && pszText)
    std::fprintf(stderr, "Error: %.1024s%s", pszText, message.pszAfterText);
  else
    std::fputs(message.pszFixed, stderr);
  return nCode;
}

int Trace(const char* /*pszFormat*/, ...) { return 0; }
