// The printable area of a custom label format, shared by the imaging-area table and the page size
// registered with the print system.
#include "label_geometry.h"

namespace {

constexpr double kDriverMillimetresPerInch = 25.43859649;  // the driver's own conversion
constexpr double kMillimetresPerInch = 25.4;
constexpr double kPointsPerInch = 72;
constexpr int64_t kWidthWithOwnMargin = 54;  // the 54 mm label has a wider left margin
constexpr double kLeftEdge = 4.32;
constexpr double kLeftEdge54 = 5.76;
constexpr double kLowerEdge = 8.4;

}  // namespace

LabelImagingArea ImagingAreaOf(int64_t lWidth, int64_t lHeight) {
  const double left = lWidth == kWidthWithOwnMargin ? kLeftEdge54 : kLeftEdge;
  return {.left = left,
          .lower = kLowerEdge,
          .right = static_cast<double>(lWidth) / kDriverMillimetresPerInch * kPointsPerInch - left,
          .upper = static_cast<double>(lHeight) / kDriverMillimetresPerInch * kPointsPerInch -
                   kLowerEdge};
}

double MillimetresToPoints(int64_t millimetres) {
  return static_cast<double>(millimetres) * kPointsPerInch / kMillimetresPerInch;
}
