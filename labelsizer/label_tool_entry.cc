// The label tool's entry: finds the model from the program name, reads the option pairs,
// runs the delete or the delete-then-add, and turns the result into output and exit status.
#include <cstring>

#include "label_tool.h"
#include "model_lock.h"
#include "models.h"

namespace {

constexpr int kExitFailed = -1;

// Reports a delete's result as the tool's output; returns the exit status.
int FinishDelete(int nResult, int nError, const PaperToolArgs& args) {
  switch (nResult) {
    case kLabelDone:
      return 0;
    case kLabelNotFound:
      std::printf("Not found '%s'\n", args.szLabelName);
      return 0;
    case kLabelFileFailed:
      std::printf("%s\n", std::strerror(nError));
      return kExitFailed;
    default:
      return kExitFailed;
  }
}

}  // namespace

int RunLabelTool(int argc, char** argv) {
  const char* programName = argc > 0 && argv[0] ? argv[0] : "";
  const char* modelId = FindModelId(programName, kLabelToolTrialOrder);
  if (!modelId) {
    std::printf("%s is invalid.\n\n", programName);
    return 0;
  }

  PaperToolArgs args{};
  std::snprintf(args.szModel, sizeof args.szModel, "%s", modelId);
  const PaperToolAction action = ParsePaperToolArgs(argc, argv, &args);
  if (action == PaperToolAction::kUsage) {
    ShowPaperToolUsage(args);
    return 0;
  }

  // Held from before the first companion call until the last file is in place, so that runs on
  // one model cannot lose each other's formats.
  const ModelLock lock(args.szModel);

  // An add first removes a format of the same name; it goes on unless that failed.
  int deleteError = 0;
  const int deleted = DeleteLabelFormat(args, &deleteError);
  if (action == PaperToolAction::kDelete || deleted == kLabelFileFailed ||
      deleted == kLabelCompanionFailed)
    return FinishDelete(deleted, deleteError, args);
  // A refused registration is a failure too: nothing was added, and the delete step may already
  // have removed the user's old format of that name.
  return AddLabelFormat(args) == kLabelDone ? 0 : kExitFailed;
}
