// mediareg: registers a custom label format as a named page size of a CUPS queue, or removes it.
//
//   mediareg -P queue -n name -w width -h height -specid identifier -show 0|1   (register)
//   mediareg -P queue -d name -show 0|1                                          (remove)
//
// The exit statuses are in exit_status.h. A refusal prints one line on standard error naming the
// queue and the reason; with "-show 1" a success prints one line there saying what was done.
// Standard output is never written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "exit_status.h"
#include "ppd_sizes.h"
#include "registration.h"

namespace {

constexpr size_t kMaxNumberDigits = 9;

struct Arguments {
  MediaRequest request;
  bool bShow = false;
};

int Usage() {
  std::fputs(
      "usage: mediareg -P printer -n name -w width -h height -specid identifier -show 0|1\n"
      "       mediareg -P printer -d name -show 0|1\n",
      stderr);
  return kExitUsage;
}

// A size in millimetres: 1 to 9 decimal digits, not all zero.
bool ReadMillimetres(const char* pszText, int64_t* pValue) {
  const size_t length = std::strlen(pszText);
  if (length == 0 || length > kMaxNumberDigits) return false;
  for (size_t i = 0; i < length; ++i)
    if (pszText[i] < '0' || pszText[i] > '9') return false;
  *pValue = std::strtol(pszText, nullptr, 10);
  return *pValue > 0;
}

bool IsShowFlag(const char* pszText) {
  return std::strcmp(pszText, "0") == 0 || std::strcmp(pszText, "1") == 0;
}

// Accepts exactly the two argument lists of the label format tool.
bool ParseArguments(int argc, char** argv, Arguments* pArguments) {
  auto is = [&](int i, const char* pszWord) { return std::strcmp(argv[i], pszWord) == 0; };
  MediaRequest& request = pArguments->request;
  if (argc == 13 && is(1, "-P") && is(3, "-n") && is(5, "-w") && is(7, "-h") && is(9, "-specid") &&
      is(11, "-show")) {
    request.bAdd = true;
    request.printer = argv[2];
    request.name = argv[4];
    request.identifier = argv[10];
    pArguments->bShow = is(12, "1");
    return argv[2][0] && argv[4][0] && ReadMillimetres(argv[6], &request.lWidth) &&
           ReadMillimetres(argv[8], &request.lHeight) && IsLabelIdentifier(argv[10]) &&
           IsShowFlag(argv[12]);
  }
  if (argc == 7 && is(1, "-P") && is(3, "-d") && is(5, "-show")) {
    request.printer = argv[2];
    request.name = argv[4];
    pArguments->bShow = is(6, "1");
    return argv[2][0] && argv[4][0] && IsShowFlag(argv[6]);
  }
  return false;
}

// A text as one line of a message: a backslash, tab, newline or other control byte escaped.
std::string OneLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    if (c == '\\') {
      line += "\\\\";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c == '\n') {
      line += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      line += escaped;
    } else {
      line += c;
    }
  }
  return line;
}

void ReportDone(const MediaRequest& request, const MediaReport& report) {
  const std::string name = OneLine(request.name);
  const std::string printer = OneLine(request.printer);
  if (!request.bAdd)
    std::fprintf(stderr, "mediareg: removed %zu format(s) named \"%s\" for printer %s\n",
                 report.nRemoved, name.c_str(), printer.c_str());
  else if (report.bChanged)
    std::fprintf(stderr, "mediareg: registered %s \"%s\" (%lld x %lld mm) for printer %s\n",
                 request.identifier.c_str(), name.c_str(), static_cast<long long>(request.lWidth),
                 static_cast<long long>(request.lHeight), printer.c_str());
  else
    std::fprintf(stderr,
                 "mediareg: %s \"%s\" (%lld x %lld mm) was already registered for printer %s\n",
                 request.identifier.c_str(), name.c_str(), static_cast<long long>(request.lWidth),
                 static_cast<long long>(request.lHeight), printer.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!ParseArguments(argc, argv, &arguments)) return Usage();

  MediaReport report;
  std::string reason;
  const ExitStatus status = CarryOut(arguments.request, &report, &reason);
  if (status != kExitDone) {
    std::fprintf(stderr, "mediareg: printer %s: %s\n", OneLine(arguments.request.printer).c_str(),
                 OneLine(reason).c_str());
    return status;
  }
  if (arguments.bShow) ReportDone(arguments.request, report);
  return kExitDone;
}
