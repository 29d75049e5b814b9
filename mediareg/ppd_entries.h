// A PPD file held in memory, seen as its main keyword entries: where each one lies in the text
// and what its keyword, option keyword, translation string and value are.
#pragma once

#include <string_view>
#include <vector>

// One entry "*Keyword Option/Translation: Value" of a PPD. Views point into the scanned text.
struct PpdEntry {
  size_t begin = 0;  // offset of the '*' that starts the entry
  size_t end = 0;    // offset just past the entry's last line end: a quoted value running over
                     // several lines and the "*End" line after it belong to the entry
  std::string_view keyword;      // main keyword, without the '*'
  std::string_view option;       // option keyword, "" when there is none
  std::string_view translation;  // as written (hex substrings not decoded), "" when none
  std::string_view value;        // the value's text on its first line, without quotes or
                                 // trailing blanks ("*PageSize" of "*CloseUI: *PageSize")
};

// The main keyword entries of a PPD in file order. Comment lines ("*%"), blank lines and lines
// that start no entry are not entries. Lines end with "\n" (a "\r" before it is no part of the
// text); a quoted value ends at its closing quote, whichever line that is on, and a value whose
// closing quote is missing runs to the end of the text.
std::vector<PpdEntry> ScanPpdEntries(std::string_view ppd);

// The line end the PPD uses: "\r\n" when its first line ends so, "\n" otherwise.
std::string_view PpdLineEnd(std::string_view ppd);
