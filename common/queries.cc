// Read-only queries on the settings catalogue: an item's current value as text or as a number,
// and whether a value is one of the entries of a brace list such as "{OFF,ON}" or "{1~10,15}".
#undef NDEBUG  // programming-error checks stay in every build
#include "queries.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "decimal.h"
#include "report_error.h"

namespace {

// A list entry or value as a number: its low 16 bits, read as a signed value.
int16_t ReadInt16(const char* pszText) { return Low16(ReadDecimal32(pszText)); }

}  // namespace

int GetParamItemValue(int nIndex, const RcInfo* pRcInfo, char* pszBuf, int nSize) {
  assert(pRcInfo);
  assert(pszBuf);
  assert(nSize);

  const int type = GetParamType(nIndex, pRcInfo);
  if (type == kTypeNone) return -1;

  const SettingItem& item = pRcInfo->pItems[nIndex];
  char number[8];  // "%d" of a 16-bit value: at most "-32768"
  const char* text;
  if (type == kTypeNumeric) {
    if (item.nMin > item.nMax || item.nValue < item.nMin || item.nValue > item.nMax) return -1;
    std::snprintf(number, sizeof number, "%d", item.nValue);
    text = number;
  } else {
    // Choice and fixed items answer with the description, not the keyword.
    if (!item.ppszDisplay || item.nIndex < 0 || item.nIndex >= item.nChoiceCount) return -1;
    text = item.ppszDisplay[item.nIndex];
  }

  // The buffer must hold the text and two more bytes; a size of 1 or less (or a negative one)
  // holds nothing.
  const size_t length = std::strlen(text);
  if (static_cast<int64_t>(length) >= static_cast<int64_t>(nSize) - 1) {
    Trace("ERROR: Insufficient buffer size.\n");
    return -1;
  }
  std::memcpy(pszBuf, text, length + 1);
  return 0;
}

int GetParamValueById(int nId, const RcInfo* pRcInfo) {
  const int type = GetParamType(nId, pRcInfo);
  if (type != kTypeChoice && type != kTypeNumeric) return -1;

  for (int i = 0; i < pRcInfo->nItemCount; ++i) {
    const SettingItem& item = pRcInfo->pItems[i];
    if (item.nId != nId) continue;
    if (type == kTypeNumeric) return static_cast<uint16_t>(item.nValue);
    // An item without a valid current choice is passed by; a later one may still answer.
    if (item.pnChoiceValue && item.nIndex >= 0 && item.nIndex < item.nChoiceCount)
      return item.pnChoiceValue[item.nIndex];
  }
  return -1;
}

int IsValueInList(int nType, const char* pszValue, char* pszList) {
  if (!pszValue || !pszList) return 0;
  if (nType != kTypeChoice && nType != kTypeFixed && nType != kTypeNumeric) return 0;

  char* const open = std::strchr(pszList, '{');
  char* const close = std::strchr(pszList, '}');
  if (!open || !close || open > close) return 0;

  const bool numeric = nType == kTypeNumeric;
  const size_t valueLength = std::strlen(pszValue);
  const int16_t value = numeric ? ReadInt16(pszValue) : int16_t{0};

  // Each entry runs from its start to the next "," anywhere in the text, or to the "}" when no
  // "," follows; the entry that reaches the "}" or beyond is the last one.
  char* start = open + 1;
  for (;;) {
    char* end = std::strchr(start, ',');
    if (!end) end = close;
    const bool last = end >= close;

    if (numeric) {
      *end = '\0';  // the entry is now a string of its own
      int16_t low;
      int16_t high;
      if (char* tilde = std::strchr(start, '~')) {
        *tilde = '\0';
        low = ReadInt16(start);
        high = tilde[1] != '\0' ? ReadInt16(tilde + 1) : low;  // "5~" is just 5
        if (low > high) std::swap(low, high);
      } else {
        low = high = ReadInt16(start);
      }
      if (value >= low && value <= high) return 1;
    } else if (static_cast<size_t>(end - start) == valueLength &&
               std::memcmp(start, pszValue, valueLength) == 0) {
      return 1;
    }

    if (last) return 0;
    start = end + 1;
  }
}
