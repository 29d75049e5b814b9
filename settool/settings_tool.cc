// The settings tool's entry: finds the model from the program name, checks the command line and
// runs the steps in their fixed order. Every failing step has reported its error; its code is
// the exit status.
#include <cstring>
#include <string>

#include "model_lock.h"
#include "models.h"
#include "settings_tool.h"

namespace {

constexpr char kPrinterOption[] = "-P";
// A settings path must leave room for the ".old" of its backup in a 1,025-byte buffer.
constexpr size_t kMaxSettingsPath = kMessageBufferSize - 1 - (sizeof kBackupSuffix - 1);

// Reports a wrong first option with the two arguments that stood there.
int ReportWrongFirstOption(char** argv) {
  char message[kMessageBufferSize];
  std::snprintf(message, sizeof message, "%s %s", argv[1], argv[2]);
  return static_cast<int>(ReportError(2, message));
}

// The settings path: the model's, or the last "-rcfile" value. Null when a "-rcfile" value is
// too long to take the backup suffix (a shortened path would name another file).
const char* ChooseSettingsPath(int argc, char** argv, const std::string& modelPath) {
  const char* path = modelPath.c_str();
  for (int i = 3; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], kRcFileOption) != 0) continue;
    if (std::strlen(argv[i + 1]) > kMaxSettingsPath) return nullptr;
    path = argv[i + 1];
  }
  return path;
}

}  // namespace

int RunSettingsTool(int argc, char** argv) {
  const char* programName = argv[0] ? argv[0] : "";
  if (!HasModelToken(programName)) {
    std::printf("%s is invalid.\n\n", programName);
    return 0;
  }
  if (argc <= 1) return ShowUsage(programName, stdout, nullptr, 1);
  if (argc == 2) return static_cast<int>(ReportError(2, nullptr));
  if (std::strcmp(argv[1], kPrinterOption) != 0) return ReportWrongFirstOption(argv);

  const char* modelId = FindModelId(programName, kSettingsToolTrialOrder);
  std::snprintf(g_RcInfo.szModelName, sizeof g_RcInfo.szModelName, "%s", modelId);

  // Held until the process ends, after the last write.
  const ModelLock lock(modelId);

  const std::string capabilityPath = ModelPath(kCapabilityPathTemplate, modelId);
  if (int result = LoadFuncFile(capabilityPath.c_str())) return result;

  const std::string modelSettingsPath = ModelPath(kSettingsPathTemplate, modelId);
  const char* settingsPath = ChooseSettingsPath(argc, argv, modelSettingsPath);
  if (!settingsPath) return static_cast<int>(ReportError(2, nullptr));

  const int readResult = ReadRcFile(settingsPath, &g_RcInfo);
  ApplyMediaFallback();
  if (readResult != 0) return readResult;

  if (argc == 3) return ShowUsage(programName, stdout, argv[2], 0);
  if (argc % 2 == 0) return static_cast<int>(ReportError(2, nullptr));
  if (int result = ApplyCommandParameters(argc, argv)) return result;
  return WriteRcFile(settingsPath);
}
