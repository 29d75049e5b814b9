// Adding and removing a custom label format as a named page size of a PPD held in memory. Pure
// text editing: nothing here talks to the print system.
//
// A page size is four entries with the same option keyword: *PageSize inside the PageSize UI
// block, *PageRegion inside the PageRegion block (when the PPD has one), and *ImageableArea and
// *PaperDimension outside them. Only sizes whose keyword is a custom label identifier are ever
// taken out: the driver's own sizes stay whatever they are called.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A custom label format to register.
struct LabelPageSize {
  std::string_view identifier;  // the option keyword: a custom label identifier
  std::string_view name;        // the label name, UTF-8 as given
  int64_t lWidth = 0;           // millimetres
  int64_t lHeight = 0;          // millimetres
};

enum class PpdEditResult {
  kChanged,           // the new text differs from the old
  kUnchanged,         // the PPD already was as asked: nothing to send
  kNoPageSizeBlock,   // no "*OpenUI *PageSize" ... "*CloseUI: *PageSize" block
  kLastSize,          // removing would leave the PageSize block without any size
  kNameTooLong,       // the name's translation string exceeds the PPD's 80 bytes
  kSizeNotPrintable,  // the label's printable area is empty, or the label is too large
};

// Largest label height a page size takes, in millimetres (10 m): the print system keeps sizes in
// single precision and in hundredths of a millimetre.
inline constexpr int64_t kMaxPageSizeHeight = 10000;

// Whether a label of that size has a printable area a PPD can describe (left below right, lower
// below upper) and fits the print system's numbers.
bool IsPrintableLabelSize(int64_t lWidth, int64_t lHeight);

// The PPD with the label as a page size: every custom label size whose keyword is the identifier
// or whose translation string stands for the same name is taken out first, then the four entries
// are written (the *PageSize entry last in its block, *ImageableArea and *PaperDimension after the
// last entries of their kind). Defaults that named a size taken out name the new one. On any
// result but kChanged, *pResult is left as it was.
PpdEditResult AddLabelPageSize(std::string_view ppd, const LabelPageSize& size,
                               std::string* pResult);

// The PPD without the custom label sizes whose translation string stands for the name; their
// number in *pRemoved. Defaults that named one move to "29x90" where the PPD has that size, else
// to the first size left in the PageSize block. Nothing to remove is kUnchanged.
PpdEditResult RemoveLabelPageSizes(std::string_view ppd, std::string_view name,
                                   std::string* pResult, size_t* pRemoved);

// Whether the text is a custom label identifier: "CvL" and twelve upper-case hexadecimal digits.
bool IsLabelIdentifier(std::string_view text);

// The number as the PPD writes it: two decimals, "." as the decimal point whatever the locale.
std::string PpdNumber(double value);
