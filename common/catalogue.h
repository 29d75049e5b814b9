// The settings catalogue: the fifteen printer settings the settings tool handles, each with its
// key, option, choices, allowed choices, numeric range and current value, and the operations that
// classify, look up and change them.
//
// Contract: the settings tool has one catalogue, g_RcInfo, from start to exit. Its records, texts
// and choice arrays are constant; only nEnabled, nMin, nMax, nValue and nIndex change (and the
// model name and the custom MediaSize value). None of these operations prints anything; they
// answer with small numbers, and the callers report.
#pragma once

#include <cstdint>

inline constexpr int kModelNameMax = 31;     // section name / model id in RcInfo
inline constexpr int kCustomMediaMax = 511;  // MediaSize value that is no keyword
inline constexpr int kMaxChoices = 40;       // choices one item can have
inline constexpr int kItemCount = 15;        // items of the catalogue

// Item numbers of the catalogue that other code names directly.
inline constexpr int kItemMediaSize = 13;
inline constexpr int kMediaFallbackIndex = 10;  // "62x29"

// Types reported by GetParamType.
inline constexpr int kTypeChoice = 0;
inline constexpr int kTypeNumeric = 1;
inline constexpr int kTypeFixed = 2;
inline constexpr int kTypeNone = 3;

// One setting of the catalogue. The texts and choice arrays are constant; the flags and the four
// current-state fields change while the tool runs.
struct SettingItem {
  int16_t nId;                     // equals the item's position in the table
  const char* pszKeyName;          // key in the capability and settings files
  const char* pszOption;           // command-line option, or null (Language)
  int16_t nChoiceCount;            // 0 for a numeric item
  const char* const* ppszDisplay;  // description of each choice
  const char* const* ppszKeyword;  // keyword of each choice (exact, case-sensitive)
  const uint16_t* pnChoiceValue;   // number of each choice
  int16_t nEnabled[kMaxChoices];   // 1 when the model allows choice i
  int16_t nMax;                    // numeric range, inclusive
  int16_t nMin;
  int16_t nValue;  // current number of a numeric item
  int16_t nIndex;  // current choice, -1 when none
};

// The catalogue: the model name, the fifteen items and a custom MediaSize value.
struct RcInfo {
  char szModelName[kModelNameMax + 1];
  int32_t nItemCount;
  SettingItem* pItems;
  char szCustomMedia[kCustomMediaMax + 1];
};

// The settings tool's one catalogue.
extern RcInfo g_RcInfo;

// Puts the catalogue back to its starting values and empties the custom media list. A tool run
// never needs it; it lets one process (a test) start over.
void ResetSettings();

// The item's type: 0 choice, 1 numeric, 2 fixed, 3 when the index is no item.
// Stops the program (assertion) without a catalogue.
int GetParamType(int nIndex, const RcInfo* pRcInfo);

// Reads pszValue as a base-10 number (like strtol; no digits give 0) and stores its low 16 bits in
// the item's nValue. With nCheckRange non-zero, a number outside nMin..nMax gives -3 and nothing
// is stored. Returns 0 when stored.
int SetNumericValue(int nIndex, const char* pszValue, RcInfo* pRcInfo, int nCheckRange);

// Selects the choice named by the keyword: 0 selected; -1 no such keyword (nIndex unchanged);
// -2 the model does not allow it (nIndex becomes -1).
int SelectChoice(int nIndex, const char* pszKeyword, RcInfo* pRcInfo);

// As SelectChoice, but the allowed test is made only when nCheckEnabled is non-zero.
int SetChoice(int nIndex, const char* pszKeyword, RcInfo* pRcInfo, int nCheckEnabled);

// Index of the item whose option is exactly pszOption, or -1.
int FindItemByOption(const char* pszOption);
