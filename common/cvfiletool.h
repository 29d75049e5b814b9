// The settings library: the catalogue of printer settings, the settings-file reader, the custom
// label identifier, error reporting and the read-only queries shared by the driver's tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

// Fixed sizes of the driver's text buffers. They are part of the tools' behaviour: a line is read
// in pieces of kLineBufferSize - 1 characters, a section name may hold kModelNameMax characters.
inline constexpr int kLineBufferSize = 1024;     // one line of a settings or capability file
inline constexpr int kMessageBufferSize = 1025;  // a composed path or message argument
inline constexpr int kModelNameMax = 31;         // section name / model id in RcInfo
inline constexpr int kCustomMediaMax = 511;      // MediaSize value that is no keyword
inline constexpr int kCustomNameMax = 32;        // label format name or identifier
inline constexpr int kMaxChoices = 40;           // choices one item can have
inline constexpr int kItemCount = 15;            // items of the catalogue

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

// A custom label format known to the settings tool. Both texts are NUL-terminated, at most 32
// characters, and live in the list's text store for as long as the list holds the row.
struct CustomMedia {
  const char* szName;
  const char* szIdentifier;
};

// The custom label formats read from the capability file, in the order they were added.
// A capability file may list a hundred thousand formats and the settings tool reads it on every
// run, so the list is built for that: rows and texts can be reserved at a bound of their final
// size taken from the file's size (fresh memory is the dearest thing a short run touches, and
// growing by copies touches twice as much), names and identifiers are copied into shared blocks
// (no allocation per row), and an open-addressing index over each finds a repeated name or
// identifier in a probe or a few. Adding past a reservation grows geometrically. Never copied.
struct CustomMediaList {
  CustomMedia* pMedia = nullptr;  // nCount rows, owned
  int32_t nCount = 0;
  int32_t nSelected = -1;  // row that is the current media size, or -1

  int32_t nCapacity = 0;
  int32_t nChecked = 0;  // rows before it are in the indexes; after it, appended only

  // The storage behind the rows (custom_media_list.cc).
  struct TextBlock;
  TextBlock* pTextBlocks = nullptr;      // newest first; each holds many rows' texts
  char* pTextFree = nullptr;             // first free byte of the newest block
  size_t nTextFree = 0;                  // bytes left there
  uint32_t* pNameIndex = nullptr;        // nIndexSize slots: row + 1 and a hash tag, 0 when free
  uint32_t* pIdentifierIndex = nullptr;  // the nIndexSize slots after the names' (one allocation)
  uint32_t nIndexSize = 0;               // a power of two, at least twice nCount
  void* pArena = nullptr;  // one mapping holding a long list's reserved rows and texts
  size_t nArenaBytes = 0;

  CustomMediaList() = default;
  CustomMediaList(const CustomMediaList&) = delete;
  CustomMediaList& operator=(const CustomMediaList&) = delete;
  ~CustomMediaList();
  void Clear();  // back to the empty list (for reuse in tests)
};

// The settings tool's one catalogue and one custom media list.
extern RcInfo g_RcInfo;
extern CustomMediaList g_CustomMediaList;

// Puts the catalogue back to its starting values and empties the custom media list. A tool run
// never needs it; it lets one process (a test) start over.
void ResetSettings();

// ---- Catalogue operations ----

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

// Adds a row: returns the new count; the unchanged count when the name or the identifier is
// already there; -1 when either is longer than 32 characters, or no memory can be had, or the list
// already holds 16,777,214 rows (the most its index slots can number).
int AddCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier);

// Makes room for nRows more rows whose names and identifiers take at most nTextBytes bytes in
// all, so that adding them moves no row and allocates no text block (the indexes grow as rows come,
// or once in CheckCustomMedia). False when no memory can be had (the list still holds what it held
// and can go on growing row by row).
bool ReserveCustomMedia(CustomMediaList* pList, int32_t nRows, size_t nTextBytes);

// Adding many rows at once, as the capability file's loading does: AppendCustomMedia only stores
// a row; CheckCustomMedia then goes through the rows appended since the last check, in order, and
// drops each whose name or identifier an earlier row holds, exactly as AddCustomMedia row by row
// would have. With every row known, the indexes are sized once, and the slots of later rows are
// fetched from memory while earlier ones are checked (with a hundred thousand formats, waiting for
// those fetches one after the other was most of the list's cost). Appended rows are not found by
// the lookups below until checked; AddCustomMedia checks them first.
// AppendCustomMedia is false when either text is longer than 32 characters, or no memory can be
// had, or the list holds 16,777,214 rows even when checked. CheckCustomMedia drops every unchecked
// row when there is no memory for the indexes.
bool AppendCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier);
void CheckCustomMedia(CustomMediaList* pList);

// The row whose name, or identifier, is exactly the text; -1 when there is none.
int32_t FindCustomMediaByName(const CustomMediaList* pList, std::string_view name);
int32_t FindCustomMediaByIdentifier(const CustomMediaList* pList, std::string_view identifier);

// ---- Settings file reader ----

// Reads one line of at most nSize - 1 characters (stopping after a newline), NUL-terminates it
// and replaces its newline by a NUL. Returns pszBuf, or null at the end of the stream or on error.
char* ReadLine(char* pszBuf, int nSize, FILE* fp);

// Removes every space and tab from the line, in place. Returns pszLine.
char* StripBlanks(char* pszLine);

// Splits a stripped line at its first "=": copies the text after it into pszValue (which must
// hold strlen(pszLine) + 1 bytes) and returns the index of the item whose key is the text before
// it; -1 when no item has that key; -2 when there is no "=" (pszValue untouched).
int SplitKeyValue(const char* pszLine, char* pszValue);

// Reads the settings file into the catalogue. Returns 0 when read, 1 when it cannot be opened or
// a read fails before its end, 5 when its section header is wrong; errors are reported on
// standard error.
int ReadRcFile(const char* pszPath, RcInfo* pRcInfo);

// ---- Custom label identifier ----

inline constexpr int kIdentifierLength = 15;
inline constexpr int kEntryNameBufferSize = 100;  // longest name an entry can state, and its NUL
inline constexpr char kIdentifierMarker[] = "CvL";

// Formats the 15-character identifier of a label format into pszIdentifier (16 bytes):
// "CvL", name length, width, height mod 2^12, seconds mod 16, microseconds mod 2^16, in hex.
void BuildCustomLabelIdentifier(char* pszIdentifier, long lNameLength, long lWidth, long lHeight,
                                long lSeconds, long lMicroseconds);

// Reads the name length stated at positions 3 and 4 of an entry that starts at pszMarker.
// Returns -1 when those are not two hexadecimal digits or give more than 99.
int ReadEntryNameLength(const char* pszMarker);

// Reads a custom label entry (identifier "/" name) from the line's first "CvL" on. An identifier
// that holds a blank or a tab makes no entry.
// Returns -1 for an empty line, 0 when the line holds no entry, 1 when pszName (100 bytes) and
// pszIdentifier (16 bytes) were filled.
int ParseCustomLabelEntry(const char* pszLine, char* pszName, char* pszIdentifier);

// ---- Error reporting ----

// Prints the message of code 1 to 12 on standard error (pszText fills it where the message has
// a place for it; it is cut to 1,024 characters) and returns the code unchanged. Other codes
// print nothing.
unsigned ReportError(unsigned nCode, const char* pszText);

// Trace point: formats nothing, writes nothing, returns 0.
int Trace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// ---- Queries and trace log (the library's interface; neither tool calls them) ----

// Item's value as text (description, or "%d") in pszBuf: 0; -1 if none or length >= nSize - 1.
int GetParamItemValue(int nIndex, const RcInfo* pRcInfo, char* pszBuf, int nSize);

// Item nId's choice number (pnChoiceValue) or nValue as unsigned 16-bit; -1 when none or fixed.
int GetParamValueById(int nId, const RcInfo* pRcInfo);

// 1 when pszValue is an entry of pszList's "{...}" list, else 0; type 1 writes NULs into pszList.
int IsValueInList(int nType, const char* pszValue, char* pszList);

// Appends the text to /tmp/cvinkjet_lprng_debuglog.txt, flushed; its length; exits 1 on failure.
int WriteTraceLog(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
