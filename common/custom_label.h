// The custom label identifier and the custom label entry. The identifier is 15 characters: "CvL",
// then in upper-case hexadecimal the name's length (2 digits), the width in mm (2), the height in
// mm modulo 2^12 (3), the clock's seconds modulo 16 (1) and microseconds modulo 2^16 (4). An entry
// is the identifier, "/" at position 15, and the name from position 16 on, as many characters as
// the identifier states. The label tool builds identifiers; both tools read entries.
#pragma once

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
// pszIdentifier (16 bytes) were filled; on -1 and 0 neither buffer is written.
int ParseCustomLabelEntry(const char* pszLine, char* pszName, char* pszIdentifier);
