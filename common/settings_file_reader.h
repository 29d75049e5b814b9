// The settings file reader: a "[section]" header naming the model, then "Key=value" lines, read
// into the catalogue; and the two line operations it shares with the capability file loader.
#pragma once

#include "catalogue.h"

// Removes every space and tab from the line, in place. Returns pszLine.
char* StripBlanks(char* pszLine);

// Splits a stripped line at its first "=": copies the text after it into pszValue (which must
// hold strlen(pszLine) + 1 bytes) and returns the index of the item whose key is the text before
// it; -1 when no item has that key; -2 when there is no "=" (pszValue untouched).
int SplitKeyValue(const char* pszLine, char* pszValue);

// Reads the settings file into the catalogue. Returns 0 when read, 1 when it cannot be opened or
// a read fails before its end, 5 when its section header is wrong; errors are reported on
// standard error. Changes made before an error stay.
int ReadRcFile(const char* pszPath, RcInfo* pRcInfo);
