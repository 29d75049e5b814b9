// mediareg: a stand-in for the print system's program that registers custom label formats.
//
// It keeps the formats it was given in "mediareg.list" beside its own executable, one a line:
// identifier, name, width, height and printer, separated by tabs (a tab, newline or backslash
// inside a field is written as \t, \n or \\). The list is replaced through a synced new file
// renamed over it, under an exclusive lock on the folder, so concurrent runs lose nothing.
//
//   mediareg -P printer -n name -w width -h height -specid identifier -show 0|1   (register)
//   mediareg -P printer -d name -show 0|1                                          (remove)
//
// Exit status: 0 done (also when nothing of that name was registered), 1 the list cannot be
// read or replaced, 2 a malformed command line. With "-show 1" one line on standard error says
// what was done; standard output is never written.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "durable_file.h"

namespace {

constexpr char kListName[] = "mediareg.list";
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr size_t kIdentifierLength = 15;
constexpr size_t kMaxNumberDigits = 9;

struct Request {
  bool bAdd = false;
  const char* pszPrinter = nullptr;
  const char* pszName = nullptr;
  const char* pszWidth = nullptr;
  const char* pszHeight = nullptr;
  const char* pszIdentifier = nullptr;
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
bool IsMillimetres(const char* pszText) {
  const size_t length = std::strlen(pszText);
  if (length == 0 || length > kMaxNumberDigits) return false;
  for (size_t i = 0; i < length; ++i)
    if (pszText[i] < '0' || pszText[i] > '9') return false;
  return std::strtol(pszText, nullptr, 10) > 0;
}

// "CvL" and twelve upper-case hexadecimal digits.
bool IsIdentifier(const char* pszText) {
  if (std::strlen(pszText) != kIdentifierLength || std::strncmp(pszText, "CvL", 3) != 0)
    return false;
  for (size_t i = 3; i < kIdentifierLength; ++i) {
    const char c = pszText[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

bool IsShowFlag(const char* pszText) {
  return std::strcmp(pszText, "0") == 0 || std::strcmp(pszText, "1") == 0;
}

// Accepts exactly the two argument lists of the label format tool.
bool ParseRequest(int argc, char** argv, Request* pRequest) {
  auto is = [&](int i, const char* pszWord) { return std::strcmp(argv[i], pszWord) == 0; };
  if (argc == 13 && is(1, "-P") && is(3, "-n") && is(5, "-w") && is(7, "-h") && is(9, "-specid") &&
      is(11, "-show")) {
    *pRequest = {true, argv[2], argv[4], argv[6], argv[8], argv[10], is(12, "1")};
    return argv[2][0] && argv[4][0] && IsMillimetres(argv[6]) && IsMillimetres(argv[8]) &&
           IsIdentifier(argv[10]) && IsShowFlag(argv[12]);
  }
  if (argc == 7 && is(1, "-P") && is(3, "-d") && is(5, "-show")) {
    *pRequest = {false, argv[2], argv[4], nullptr, nullptr, nullptr, is(6, "1")};
    return argv[2][0] && argv[4][0] && IsShowFlag(argv[6]);
  }
  return false;
}

std::string Escape(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\')
      escaped += "\\\\";
    else if (c == '\t')
      escaped += "\\t";
    else if (c == '\n')
      escaped += "\\n";
    else
      escaped += c;
  }
  return escaped;
}

// The folder of this executable, where the list lives.
std::string OwnFolder(const char* pszArgv0) {
  std::string path;
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0)
    path.assign(buffer, static_cast<size_t>(length));
  else if (pszArgv0 && std::strchr(pszArgv0, '/'))
    path = pszArgv0;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads the list's lines (without their newlines); a missing list is an empty one.
bool ReadList(const std::string& path, std::vector<std::string>* pLines) {
  FILE* in = std::fopen(path.c_str(), "re");
  if (!in) return errno == ENOENT;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, in)) > 0) {
    std::string text(line, static_cast<size_t>(length));
    if (text.back() == '\n') text.pop_back();
    pLines->push_back(std::move(text));
  }
  const bool ok = !ferror(in);
  std::free(line);
  std::fclose(in);
  return ok;
}

bool WriteList(const std::string& folder, const std::string& path,
               const std::vector<std::string>& lines) {
  NewFile list;
  if (!list.CreateUnique(folder + "/." + kListName + ".")) return false;
  for (const std::string& line : lines)
    if (!list.Write(line) || !list.Write("\n")) break;
  return list.CommitTo(path);
}

// The name field of a list line (its second field), escaped as stored.
std::string_view NameField(std::string_view line) {
  const size_t start = line.find('\t');
  if (start == std::string_view::npos) return {};
  const size_t end = line.find('\t', start + 1);
  return line.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  if (!ParseRequest(argc, argv, &request)) return Usage();

  const std::string folder = OwnFolder(argc > 0 ? argv[0] : nullptr);
  if (folder.empty()) {
    std::fputs("mediareg: cannot find the folder of the program\n", stderr);
    return kExitFailed;
  }
  const std::string listPath = folder + "/" + kListName;

  // Serialises runs of this program; the lock goes with the process.
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0)
    while (flock(folderFd, LOCK_EX) != 0 && errno == EINTR) {
    }

  std::vector<std::string> lines;
  if (!ReadList(listPath, &lines)) {
    std::fprintf(stderr, "mediareg: cannot read %s: %s\n", listPath.c_str(), std::strerror(errno));
    return kExitFailed;
  }

  const std::string name = Escape(request.pszName);
  const std::string printer = Escape(request.pszPrinter);
  size_t removed = 0;
  if (request.bAdd) {
    lines.push_back(std::string(request.pszIdentifier) + '\t' + name + '\t' + request.pszWidth +
                    '\t' + request.pszHeight + '\t' + printer);
  } else {
    std::vector<std::string> kept;
    for (std::string& line : lines) {
      if (NameField(line) == name)
        ++removed;
      else
        kept.push_back(std::move(line));
    }
    lines.swap(kept);
  }

  if ((request.bAdd || removed > 0) && !WriteList(folder, listPath, lines)) {
    std::fprintf(stderr, "mediareg: cannot update %s: %s\n", listPath.c_str(),
                 std::strerror(errno));
    return kExitFailed;
  }
  if (request.bShow) {
    if (request.bAdd)
      std::fprintf(stderr, "mediareg: registered %s \"%s\" (%s x %s mm) for printer %s\n",
                   request.pszIdentifier, name.c_str(), request.pszWidth, request.pszHeight,
                   printer.c_str());
    else
      std::fprintf(stderr, "mediareg: removed %zu format(s) named \"%s\" for printer %s\n", removed,
                   name.c_str(), printer.c_str());
  }
  return 0;
}
