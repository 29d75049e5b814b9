// The label tool's command line: option pairs into a PaperToolArgs record, and the choice
// between adding, deleting and the usage text.
#include <cstring>

#include "label_tool.h"

namespace {

constexpr int64_t kInt32Max = 2147483647;

// Which options have been accepted with a valid value.
struct OptionFlags {
  int nPrinter = 0;
  int nName = 0;
  int nDelete = 0;
  int nWidth = 0;
  int nHeight = 0;
};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A printer name: 1 character up to one less than its buffer.
bool AcceptPrinter(const char* pszValue, PaperToolArgs* pArgs) {
  const size_t length = strnlen(pszValue, kPathBufferSize);
  if (length == 0 || length >= kPathBufferSize) return false;
  std::memcpy(pArgs->szPrinter, pszValue, length + 1);
  return true;
}

// A label name: 1 to 32 characters. A newline would split its entry across two lines of every
// file the name is written to.
bool AcceptLabelName(const char* pszValue, PaperToolArgs* pArgs) {
  const size_t length = strnlen(pszValue, kCustomNameMax + 1);
  if (length == 0 || length > kCustomNameMax) return false;
  if (std::memchr(pszValue, '\n', length)) return false;
  std::memcpy(pArgs->szLabelName, pszValue, length + 1);
  return true;
}

// The identifier holds the width in two hex digits.
bool AcceptWidth(const char* pszValue, PaperToolArgs* pArgs) {
  int64_t value = 0;
  if (!ParseLabelMillimetres(pszValue, &value) || value > kMaxLabelWidth) return false;
  pArgs->lWidth = value;
  return true;
}

// The paper table holds the height in dots as a 32-bit number.
bool AcceptHeight(const char* pszValue, PaperToolArgs* pArgs) {
  int64_t value = 0;
  if (!ParseLabelMillimetres(pszValue, &value)) return false;
  const double dots = static_cast<double>(value - 6) / 25.43859649 * 300;
  if (dots >= 2147483648.0) return false;
  pArgs->lHeight = value;
  return true;
}

// Applies one option pair; false when the option is unknown or its value fails its rule.
// Options are told apart by their first two characters only ("-Pxyz" is "-P").
bool AcceptPair(const char* pszOption, const char* pszValue, PaperToolArgs* pArgs,
                OptionFlags* pFlags) {
  if (pszOption[0] != '-') return false;
  int* flag = nullptr;
  bool accepted = false;
  switch (pszOption[1]) {
    case 'P':
      accepted = AcceptPrinter(pszValue, pArgs);
      flag = &pFlags->nPrinter;
      break;
    case 'n':
      accepted = AcceptLabelName(pszValue, pArgs);
      flag = &pFlags->nName;
      break;
    case 'd':
      accepted = AcceptLabelName(pszValue, pArgs);
      flag = &pFlags->nDelete;
      break;
    case 'w':
      accepted = AcceptWidth(pszValue, pArgs);
      flag = &pFlags->nWidth;
      break;
    case 'h':
      accepted = AcceptHeight(pszValue, pArgs);
      flag = &pFlags->nHeight;
      break;
    default:
      return false;
  }
  if (accepted) *flag = 1;
  return accepted;
}

}  // namespace

bool ParseLabelMillimetres(const char* pszText, int64_t* plValue) {
  const size_t length = strnlen(pszText, kMaxNumberText + 1);
  if (length == 0 || length > kMaxNumberText) return false;
  const char* p = pszText;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > kInt32Max) return false;  // no 32-bit number, whatever its sign
  }
  if (negative || value <= 0) return false;
  *plValue = value;
  return true;
}

PaperToolAction ParsePaperToolArgs(int argc, char** argv, PaperToolArgs* pArgs) {
  if (argc % 2 == 0 || argc == 1) return PaperToolAction::kUsage;
  OptionFlags flags;
  for (int i = 1; i + 1 < argc; i += 2)
    if (!AcceptPair(argv[i], argv[i + 1], pArgs, &flags)) return PaperToolAction::kUsage;

  if (!flags.nPrinter) return PaperToolAction::kUsage;
  if (flags.nName && flags.nDelete) return PaperToolAction::kUsage;
  if (flags.nName)
    return flags.nWidth && flags.nHeight ? PaperToolAction::kAdd : PaperToolAction::kUsage;
  if (flags.nDelete) return PaperToolAction::kDelete;
  return PaperToolAction::kUsage;
}
