// Deleting a custom label format: removal through the companion program, then out of the
// capability file, the paper table and the imaging-area table, and out of the settings file's
// media size.
#include <cerrno>
#include <string>
#include <string_view>

#include "label_tool.h"
#include "models.h"

namespace {

constexpr char kMediaFallbackLine[] = "MediaSize=29x90\n";

// Looks the name up in one of the model's files: 1 found, 0 not found (or no such file), -1 when
// the file could not be read to its end (*pnError says why).
int LookUp(PaperToolArgs* pArgs, const char* pszTemplate, char* pszIdentifier, int* pnError) {
  if (!BuildModelFilePath(pArgs, pszTemplate)) return 0;
  const int found = FindCustomEntry(pArgs->szPath, pArgs->szLabelName, pszIdentifier);
  if (found < 0) *pnError = errno;
  return found;
}

// Drops from, or replaces in, one model file the lines that hold the identifier.
bool Rewrite(PaperToolArgs* pArgs, const char* pszTemplate, const RewriteRule& rule, int* pnError) {
  if (RewriteModelFile(pArgs, pszTemplate, rule) == 0) return true;
  *pnError = errno;
  return false;
}

}  // namespace

int DeleteLabelFormat(PaperToolArgs args, int* pnError) {
  const std::string companion = ModelPath(kCompanionPathTemplate, args.szModel);
  const char* const arguments[] = {"-P", args.szPrinter, "-d", args.szLabelName, "-show", "1"};
  if (!RunCompanionProgram(companion.c_str(), arguments)) return kLabelCompanionFailed;

  // The capability file's entry is the format's record; the paper table's identifier decides
  // what the other files lose.
  char capabilityId[kIdentifierLength + 1];
  const int inCapability = LookUp(&args, kCapabilityPathTemplate, capabilityId, pnError);
  if (inCapability <= 0) return inCapability < 0 ? kLabelFileFailed : kLabelNotFound;
  const RewriteRule dropFromCapability = {
      .match = std::string_view(capabilityId, kIdentifierLength), .edit = RewriteEdit::kDrop};
  char paperId[kIdentifierLength + 1];
  const int inPaper = LookUp(&args, kPaperTablePathTemplate, paperId, pnError);
  if (inPaper < 0) return kLabelFileFailed;
  if (inPaper == 0) {
    if (!Rewrite(&args, kCapabilityPathTemplate, dropFromCapability, pnError))
      return kLabelFileFailed;
    return kLabelNotFound;
  }

  // The capability file goes last: until it is rewritten the format can still be found, so a
  // delete cut short by a failure or a crash is completed by running it again.
  const std::string_view found(paperId, kIdentifierLength);
  if (!Rewrite(&args, kSettingsPathTemplate,
               {.match = found, .edit = RewriteEdit::kReplace, .text = kMediaFallbackLine},
               pnError) ||
      !Rewrite(&args, kImagingAreaPathTemplate, {.match = found, .edit = RewriteEdit::kDrop},
               pnError) ||
      !Rewrite(&args, kPaperTablePathTemplate, {.match = found, .edit = RewriteEdit::kDrop},
               pnError) ||
      !Rewrite(&args, kCapabilityPathTemplate, dropFromCapability, pnError))
    return kLabelFileFailed;
  return kLabelDone;
}
