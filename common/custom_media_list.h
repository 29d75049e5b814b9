// The custom media list: the custom label formats that the capability file lists (a name and a
// custom label identifier each), in the order they were added, with the row that is the current
// media size. The settings tool has one, g_CustomMediaList, for the whole run.
//
// Contract:
// - pMedia[0] to pMedia[nCount - 1] are the rows; no name and no identifier occurs twice among
//   them: of the rows offered with one name, or one identifier, the first one offered stays.
// - Rows are never changed or removed, and pMedia[i] keeps its texts for as long as the list holds
//   it (pMedia itself may move when rows are added).
// - Rows offered through AppendCustomMedia are not rows yet: nCount, pMedia and the lookups show
//   them only once CheckCustomMedia (or AddCustomMedia, which checks first) has taken them in.
// - Running out of memory never drops a row silently: the operation that needs the memory says so
//   (AddCustomMedia -1, AppendCustomMedia -1, CheckCustomMedia false) and the list keeps the rows
//   it had; rows appended and not yet checked stay pending, for a later check.
// - How the rows are stored (text blocks, hash indexes) is the business of custom_media_list.cc.
//   Lookups take a probe or a few whatever the list's length, and the hash is seeded per process,
//   so that no capability file can be written to make its rows collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int kCustomNameMax = 32;  // longest name or identifier a row may hold

// A custom label format known to the settings tool. Both texts are NUL-terminated and at most 32
// characters.
struct CustomMedia {
  const char* szName;
  const char* szIdentifier;
};

struct CustomMediaList {
  CustomMedia* pMedia = nullptr;  // nCount rows, owned
  int32_t nCount = 0;             // rows taken in (appended rows count once checked)
  int32_t nSelected = -1;         // row that is the current media size, or -1

  struct Storage;  // defined in custom_media_list.cc only
  Storage* pStorage = nullptr;

  CustomMediaList() = default;
  CustomMediaList(const CustomMediaList&) = delete;
  CustomMediaList& operator=(const CustomMediaList&) = delete;
  ~CustomMediaList();
  void Clear();  // back to the empty list, every row and pending row released
};

// The settings tool's one custom media list.
extern CustomMediaList g_CustomMediaList;

// Adds a row after checking any appended rows (below): returns the new count; the unchanged count
// when the name or the identifier is already there; -1 when either text is longer than 32
// characters, when no memory can be had, or when the list holds 16,777,214 rows (the most it can).
int AddCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier);

// Makes room for nRows more rows whose names and identifiers take at most nTextBytes bytes in
// all, so that adding them moves no row and allocates no text block. Only a hint: false when the
// room cannot be had, and the list then simply grows as rows come.
bool ReserveCustomMedia(CustomMediaList* pList, int32_t nRows, size_t nTextBytes);

// Adding many rows at once, as the capability file's loading does. AppendCustomMedia stores the
// row as pending, without looking for repeats: 1 stored; 0 refused because a text is longer than
// 32 characters (the row could never be added); -1 when no memory can be had or the list is full.
// CheckCustomMedia takes the pending rows in, in order, dropping each whose name or identifier an
// earlier row holds, exactly as AddCustomMedia row by row would have; false when there is no
// memory for the indexes (the pending rows then stay pending and unseen).
int AppendCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier);
bool CheckCustomMedia(CustomMediaList* pList);

// The row whose name, or identifier, is exactly the text; -1 when there is none.
int32_t FindCustomMediaByName(const CustomMediaList* pList, std::string_view name);
int32_t FindCustomMediaByIdentifier(const CustomMediaList* pList, std::string_view identifier);
