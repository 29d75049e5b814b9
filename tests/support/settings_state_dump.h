// The whole state the settings readers change, as text: the catalogue (model name, every item's
// allowed choices, range, value and current choice, the custom MediaSize value) and the custom
// media list with its selected row. Two states are equal exactly when their dumps are, and a
// difference shows up readably in a test's failure message. Header-only, for tests and fuzz
// targets alike.
#pragma once

#include <string>

#include "cvfiletool.h"

inline std::string DumpSettingsState(const RcInfo& info = g_RcInfo,
                                     const CustomMediaList& list = g_CustomMediaList) {
  std::string out = "model [" + std::string(info.szModelName) + "]\n";
  out += "custom media [" + std::string(info.szCustomMedia) + "]\n";
  for (int i = 0; i < info.nItemCount; ++i) {
    const SettingItem& item = info.pItems[i];
    out += std::string(item.pszKeyName) + ": value " + std::to_string(item.nValue) + " index " +
           std::to_string(item.nIndex) + " range " + std::to_string(item.nMin) + ".." +
           std::to_string(item.nMax) + " enabled ";
    for (int c = 0; c < kMaxChoices; ++c)
      out += item.nEnabled[c] == 0 ? '0' : item.nEnabled[c] == 1 ? '1' : '?';
    out += '\n';
  }
  for (int32_t row = 0; row < list.nCount; ++row)
    out += "label [" + std::string(list.pMedia[row].szIdentifier) + "] [" +
           std::string(list.pMedia[row].szName) + "]\n";
  out += "selected " + std::to_string(list.nSelected) + "\n";
  return out;
}
