// Read-only queries on the settings catalogue, part of the library's interface though neither
// tool calls them: an item's current value as text or as a number, and whether a value is one of
// the entries of a brace list such as "{OFF,ON}" or "{1~10,15}".
#pragma once

#include "catalogue.h"

// Item's value as text (description, or "%d") in pszBuf: 0; -1 if none or length >= nSize - 1.
// Stops the program (assertion) on a null catalogue or buffer, or a zero size.
int GetParamItemValue(int nIndex, const RcInfo* pRcInfo, char* pszBuf, int nSize);

// Item nId's choice number (pnChoiceValue) or nValue as unsigned 16-bit; -1 when none or fixed.
int GetParamValueById(int nId, const RcInfo* pRcInfo);

// 1 when pszValue is an entry of pszList's "{...}" list, else 0; type 1 writes NULs into pszList.
int IsValueInList(int nType, const char* pszValue, char* pszList);
