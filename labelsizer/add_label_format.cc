// Adding a custom label format: a new identifier, registration through the companion program,
// and one line in each of the capability file, the paper table and the imaging-area table.
#include <sys/time.h>
#include <cstring>
#include <string>

#include "label_geometry.h"
#include "label_tool.h"
#include "models.h"

namespace {

constexpr double kMillimetresPerInch = 25.43859649;
constexpr double kDotsPerInch = 300;
constexpr int64_t kWidthWithOwnNumbers = 54;  // the 54 mm label has its own margins
constexpr int kWidthDots54 = 590;
constexpr char kCustomTapeHeader[] = "[CustomTape]";

}  // namespace

int PaperTableWidthDots(int64_t lWidth) {
  if (lWidth == kWidthWithOwnNumbers) return kWidthDots54;
  return static_cast<int>(static_cast<double>(lWidth - 3) / kMillimetresPerInch * kDotsPerInch);
}

int PaperTableLengthDots(int64_t lHeight) {
  return static_cast<int>(static_cast<double>(lHeight - 6) / kMillimetresPerInch * kDotsPerInch);
}

int FormatPaperTableLine(char* pszBuf, size_t nSize, const char* pszIdentifier, const char* pszName,
                         int64_t lWidth, int64_t lHeight) {
  return std::snprintf(pszBuf, nSize, "%s/%s:\t%d\t%d\n", pszIdentifier, pszName,
                       PaperTableWidthDots(lWidth), PaperTableLengthDots(lHeight));
}

int FormatImagingAreaLine(char* pszBuf, size_t nSize, const char* pszIdentifier, int64_t lWidth,
                          int64_t lHeight) {
  // The same area as the page size that the companion program registers with the print system.
  const LabelImagingArea area = ImagingAreaOf(lWidth, lHeight);
  return std::snprintf(pszBuf, nSize, "%s:\t%.2f\t%.2f\t%.2f\t%.2f\n", pszIdentifier, area.left,
                       area.lower, area.right, area.upper);
}

int AddLabelFormat(PaperToolArgs args) {
  timeval now{};
  gettimeofday(&now, nullptr);
  char identifier[kIdentifierLength + 1];
  BuildCustomLabelIdentifier(identifier, static_cast<long>(std::strlen(args.szLabelName)),
                             static_cast<long>(args.lWidth), static_cast<long>(args.lHeight),
                             static_cast<long>(now.tv_sec), static_cast<long>(now.tv_usec));

  const std::string companion = ModelPath(kCompanionPathTemplate, args.szModel);
  const std::string width = std::to_string(args.lWidth);
  const std::string height = std::to_string(args.lHeight);
  const char* const arguments[] = {"-P",      args.szPrinter, "-n",    args.szLabelName,
                                   "-w",      width.c_str(),  "-h",    height.c_str(),
                                   "-specid", identifier,     "-show", "1"};
  if (!RunCompanionProgram(companion.c_str(), arguments)) return kLabelCompanionFailed;

  // Width is at most 255 and the name 32 characters: every line fits with room to spare, and the
  // height's dots and points were bounded when the command line was read.
  char entry[kPathBufferSize];
  std::snprintf(entry, sizeof entry, "%s/%s\n", identifier, args.szLabelName);
  if (RewriteModelFile(
          &args, kCapabilityPathTemplate,
          {.match = kCustomTapeHeader, .edit = RewriteEdit::kInsertAfter, .text = entry}) != 0)
    return kLabelFileFailed;

  char paperLine[kPathBufferSize];
  FormatPaperTableLine(paperLine, sizeof paperLine, identifier, args.szLabelName, args.lWidth,
                       args.lHeight);
  if (RewriteModelFile(&args, kPaperTablePathTemplate, {.append = paperLine}) != 0)
    return kLabelFileFailed;

  char imagingLine[kPathBufferSize];
  FormatImagingAreaLine(imagingLine, sizeof imagingLine, identifier, args.lWidth, args.lHeight);
  if (RewriteModelFile(&args, kImagingAreaPathTemplate, {.append = imagingLine}) != 0)
    return kLabelFileFailed;
  return kLabelDone;
}
