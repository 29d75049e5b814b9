// The usage listing: the call line, and in full form every option with its keywords, the
// model's custom label formats and "-rcfile".
#include "settings_tool.h"

namespace {

constexpr char kPrinterPlaceholder[] = "[printer name]";
constexpr int kFirstListedItem = 3;  // Copies, Language and CutLabel are not listed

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
  for (int32_t row = 0; row < g_CustomMediaList.nCount; ++row) {
    const char* name = g_CustomMediaList.pMedia[row].szName;
    std::fprintf(out, "   %-9s : %s\n", name, name);
  }
  std::fprintf(out, " %-6s \n", kRcFileOption);
  std::fprintf(out, "   %-9s\n", "The rc file full path");
  return 0;
}
