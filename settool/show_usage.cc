// The usage listing: the call line, and in full form every option with its keywords, the
// model's custom label formats and "-rcfile".
#include <cstring>
#include <memory>
#include <new>

#include "settings_tool.h"

namespace {

constexpr char kPrinterPlaceholder[] = "[printer name]";
constexpr int kFirstListedItem = 3;  // Copies, Language and CutLabel are not listed
constexpr size_t kKeywordWidth = 9;  // the "%-9s" of a choice or custom label line

// The custom label lines can number a hundred thousand: they are formatted by hand into one
// large buffer that goes out in a few writes, not through a printf per line. The buffer is on the
// heap, so that a short listing touches only the page or two it fills (a stack frame this large
// would be probed page by page).
class ListingBuffer {
 public:
  explicit ListingBuffer(FILE* out) : out_(out), text_(new (std::nothrow) char[kSize]) {}
  ~ListingBuffer() { Flush(); }
  ListingBuffer(const ListingBuffer&) = delete;
  ListingBuffer& operator=(const ListingBuffer&) = delete;

  // "   %-9s : %s\n" with the name in both places.
  void CustomLabelLine(const char* pszName) {
    const size_t length = strnlen(pszName, kCustomNameMax);  // rows hold at most 32
    if (!text_) {  // no memory for the buffer: the plain way
      const int shown = static_cast<int>(length);
      std::fprintf(out_, "   %-9.*s : %.*s\n", shown, pszName, shown, pszName);
      return;
    }
    if (kSize - used_ < kLineMax) Flush();
    char* p = text_.get() + used_;
    p = Put(p, "   ", 3);
    p = Put(p, pszName, length);
    if (length < kKeywordWidth) {
      std::memset(p, ' ', kKeywordWidth - length);
      p += kKeywordWidth - length;
    }
    p = Put(p, " : ", 3);
    p = Put(p, pszName, length);
    *p++ = '\n';
    used_ = static_cast<size_t>(p - text_.get());
  }

  void Flush() {
    if (used_ > 0) std::fwrite(text_.get(), 1, used_, out_);
    used_ = 0;
  }

 private:
  static constexpr size_t kLineMax = 3 + kCustomNameMax + kKeywordWidth + 3 + kCustomNameMax + 1;
  static char* Put(char* p, const char* text, size_t length) {
    std::memcpy(p, text, length);
    return p + length;
  }

  static constexpr size_t kSize = size_t{64} * 1024;

  FILE* out_;
  std::unique_ptr<char[]> text_;
  size_t used_ = 0;
};

}  // namespace

int ShowUsage(const char* pszProgramName, FILE* out, const char* pszPrinterName, int nShortForm) {
  const char* printer = pszPrinterName ? pszPrinterName : kPrinterPlaceholder;
  if (pszPrinterName)
    std::fprintf(out, "Usage on %s:\n", pszPrinterName);
  else
    std::fputs("Usage:\n", out);
  std::fprintf(out, "%s -P %s <[option command] [setting]>...\n\n", pszProgramName, printer);
  if (nShortForm) return 0;

  for (int i = kFirstListedItem; i < g_RcInfo.nItemCount; ++i) {
    const SettingItem& item = g_RcInfo.pItems[i];
    if (!item.pszOption) continue;
    std::fprintf(out, " %-6s : %s\n", item.pszOption, item.pszKeyName);
    if (item.nChoiceCount == 0) std::fputs("   numerical value\n", out);
    for (int c = 0; c < item.nChoiceCount; ++c)
      std::fprintf(out, "   %-9s : %s\n", item.ppszKeyword[c], item.ppszDisplay[c]);
  }
  {
    ListingBuffer listing(out);
    for (int32_t row = 0; row < g_CustomMediaList.nCount; ++row)
      listing.CustomLabelLine(g_CustomMediaList.pMedia[row].szName);
  }
  std::fprintf(out, " %-6s \n", kRcFileOption);
  std::fprintf(out, "   %-9s\n", "The rc file full path");
  return 0;
}
