// Where a custom label format can be printed: the printable area that the driver's imaging-area
// table and the print system's page size both describe, so the two always agree.
#pragma once

#include <cstdint>

// A label's printable area in points (1/72 inch): its left, lower, right and upper edges, measured
// from the label's lower left corner.
struct LabelImagingArea {
  double left;
  double lower;
  double right;
  double upper;
};

// The printable area of a label lWidth by lHeight millimetres. The margins are fixed (4.32 points
// left, 5.76 for the 54 mm label; 8.4 below); the right and upper edges come from the size
// converted at the driver's 25.43859649 mm per inch, less those margins. A very small label gives
// edges that cross (right below left): the caller decides whether it can use such an area.
LabelImagingArea ImagingAreaOf(int64_t lWidth, int64_t lHeight);

// A length in millimetres as points, at exactly 25.4 mm per inch: the size of the paper itself.
double MillimetresToPoints(int64_t millimetres);
