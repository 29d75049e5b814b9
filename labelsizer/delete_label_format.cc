// Deleting a custom label format: removal through the companion program, then out of the
// capability file, the paper table and the imaging-area table, and out of the settings file's
// media size.
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "label_tool.h"
#include "models.h"

namespace {

constexpr char kMediaFallbackLine[] = "MediaSize=29x90\n";

}  // namespace

int DeleteLabelFormat(PaperToolArgs args) {
  const std::string companion = ModelPath(kCompanionPathTemplate, args.szModel);
  const char* const arguments[] = {"-P", args.szPrinter, "-d", args.szLabelName, "-show", "1"};
  if (!RunCompanionProgram(companion.c_str(), arguments)) return kLabelCompanionFailed;

  char identifier[kIdentifierLength + 1];
  if (!BuildModelFilePath(&args, kCapabilityPathTemplate) ||
      !FindCustomEntry(args.szPath, args.szLabelName, identifier))
    return kLabelNotFound;
  if (RewriteFile(args.szPath, {.match = std::string_view(identifier, kIdentifierLength),
                                .edit = RewriteEdit::kDrop}) != 0)
    return kLabelFileFailed;

  // The paper table's entry decides what the remaining files lose.
  if (!BuildModelFilePath(&args, kPaperTablePathTemplate) ||
      !FindCustomEntry(args.szPath, args.szLabelName, identifier))
    return kLabelNotFound;
  const std::string_view found(identifier, kIdentifierLength);
  if (RewriteFile(args.szPath, {.match = found, .edit = RewriteEdit::kDrop}) != 0)
    return kLabelFileFailed;
  if (RewriteModelFile(&args, kSettingsPathTemplate,
                       {.match = found, .edit = RewriteEdit::kReplace, .text = kMediaFallbackLine}) != 0)
    return kLabelFileFailed;
  if (RewriteModelFile(&args, kImagingAreaPathTemplate,
                       {.match = found, .edit = RewriteEdit::kDrop}) != 0)
    return kLabelFileFailed;
  return kLabelDone;
}
