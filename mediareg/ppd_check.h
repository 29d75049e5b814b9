// What libcups itself makes of a PPD: whether it reads it, and the page size it finds for a
// keyword. The print dialogs and the scheduler read PPDs with the same code.
#pragma once

#include <string>
#include <string_view>

struct PageSizeFigures {
  double width = 0;  // points, as *PaperDimension gives them
  double length = 0;
  double left = 0;  // points, as *ImageableArea gives them
  double bottom = 0;
  double right = 0;
  double top = 0;
};

enum class PpdCheckResult {
  kFound,       // libcups reads the PPD and has the size (its figures in *pFigures)
  kAbsent,      // libcups reads the PPD and has no size of that keyword
  kUnreadable,  // libcups refuses the PPD (*pError says why), or it cannot be handed over
};

// Opens the PPD text with libcups (from a memory file) and looks the page size keyword up.
PpdCheckResult CheckPageSize(std::string_view ppd, std::string_view keyword,
                             PageSizeFigures* pFigures, std::string* pError);
