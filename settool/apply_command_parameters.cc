// Option handling: applies the command line's option pairs to the catalogue, all or nothing.
#include <cstring>

#include "settings_tool.h"

namespace {

// Error code for a setter's result of -3, -2 and -1.
constexpr unsigned kResultCodes[] = {12, 11, 2};

// "-media" with a name that is no keyword: the custom label format of that name, if any.
// Names are unique in the list, so its index finds the one row there can be.
int SelectCustomMediaByName(const char* pszName) {
  const int32_t row = FindCustomMediaByName(&g_CustomMediaList, pszName);
  if (row < 0) return -1;
  g_CustomMediaList.nSelected = row;
  return 0;
}

int ApplyPair(int index, const char* pszValue) {
  switch (GetParamType(index, &g_RcInfo)) {
    case kTypeNumeric:
      return SetNumericValue(index, pszValue, &g_RcInfo, 1);
    case kTypeChoice: {
      int result = SelectChoice(index, pszValue, &g_RcInfo);
      if (index == kItemMediaSize) {
        if (result == -1)
          result = SelectCustomMediaByName(pszValue);
        else
          g_CustomMediaList.nSelected = -1;
      }
      return result;
    }
    default:
      return -1;  // no such option
  }
}

}  // namespace

void ApplyMediaFallback() {
  g_CustomMediaList.nSelected = -1;
  SettingItem& media = g_RcInfo.pItems[kItemMediaSize];
  if (media.nIndex != -1) return;
  // Identifiers are unique in the list: its index finds the one row there can be.
  const int32_t row = FindCustomMediaByIdentifier(&g_CustomMediaList, g_RcInfo.szCustomMedia);
  if (row >= 0)
    g_CustomMediaList.nSelected = row;
  else
    media.nIndex = kMediaFallbackIndex;
}

int ApplyCommandParameters(int argc, char** argv) {
  for (int j = 3; j + 1 < argc; j += 2) {
    if (std::strcmp(argv[j], kRcFileOption) == 0) continue;
    const int index = FindItemByOption(argv[j]);
    const int result = ApplyPair(index, argv[j + 1]);
    Trace("ApplyCommandParameters: index(%d) nRet(%d)\n", index, result);
    if (result == 0) continue;
    char message[kMessageBufferSize];
    std::snprintf(message, sizeof message, "%s %s", argv[j], argv[j + 1]);
    return static_cast<int>(ReportError(kResultCodes[result + 3], message));
  }
  return 0;
}
