// cvsettool-complete: prints the shell completion candidates of the driver's tools, one a line.
// The bash completion script runs it; the candidates come from the model's capability file as
// the settings tool itself reads it, so the two can never disagree.
//
//   cvsettool-complete cvsettool|labelsizer PROGRAM [OPTION]
//
// PROGRAM is the command name being completed; it names the model exactly as the tool's own
// argv[0] would. Without OPTION the tool's options are printed; with OPTION the values that the
// model accepts after it. Exit status: 0; 1 when the capability file cannot be read (the settings
// library has said so on standard error); 2 for a malformed call.
#include <cstdio>
#include <cstring>
#include <span>

#include "cvfiletool.h"
#include "models.h"
#include "settings_tool.h"

namespace {

constexpr char kDeleteOption[] = "-d";
// The label tool's options. It tells them apart by their first two characters.
constexpr const char* kLabelToolOptions[] = {"-P", "-n", "-d", "-w", "-h"};
constexpr size_t kLabelToolOptionLength = 2;

enum class Tool { kSettings, kLabel };

// Loads the model's capability file into the catalogue and the custom media list.
bool LoadModel(const char* pszModelId) {
  return LoadFuncFile(ModelPath(kCapabilityPathTemplate, pszModelId).c_str()) == 0;
}

bool IsMediaKeyword(const char* pszName) {
  const SettingItem& media = g_RcInfo.pItems[kItemMediaSize];
  for (int i = 0; i < media.nChoiceCount; ++i)
    if (std::strcmp(media.ppszKeyword[i], pszName) == 0) return true;
  return false;
}

// Custom label names; for "-media" only those that a keyword does not shadow (the settings tool
// tries the keywords first and never reaches a custom label of the same name).
void PrintCustomNames(bool skipKeywords) {
  for (int32_t row = 0; row < g_CustomMediaList.nCount; ++row) {
    const char* name = g_CustomMediaList.pMedia[row].szName;
    if (skipKeywords && IsMediaKeyword(name)) continue;
    std::printf("%s\n", name);
  }
}

void PrintSettingsToolOptions() {
  for (int i = 0; i < g_RcInfo.nItemCount; ++i)
    if (const char* option = g_RcInfo.pItems[i].pszOption) std::printf("%s\n", option);
  std::printf("%s\n", kRcFileOption);
}

// The keywords of the option's item that the model enables; for "-media" also the model's custom
// label names. Numeric items and unknown options have nothing to offer.
int PrintSettingsToolValues(const char* pszModelId, const char* pszOption) {
  const int index = FindItemByOption(pszOption);
  if (GetParamType(index, &g_RcInfo) != kTypeChoice) return 0;
  if (!LoadModel(pszModelId)) return 1;
  const SettingItem& item = g_RcInfo.pItems[index];
  for (int i = 0; i < item.nChoiceCount; ++i)
    if (item.nEnabled[i]) std::printf("%s\n", item.ppszKeyword[i]);
  if (index == kItemMediaSize) PrintCustomNames(true);
  return 0;
}

void PrintLabelToolOptions() {
  for (const char* option : kLabelToolOptions) std::printf("%s\n", option);
}

// After "-d": the custom label formats the model has.
int PrintLabelToolValues(const char* pszModelId, const char* pszOption) {
  if (std::strncmp(pszOption, kDeleteOption, kLabelToolOptionLength) != 0) return 0;
  if (!LoadModel(pszModelId)) return 1;
  PrintCustomNames(false);
  return 0;
}

int Run(Tool tool, const char* pszProgram, const char* pszOption) {
  if (!pszOption) {
    tool == Tool::kSettings ? PrintSettingsToolOptions() : PrintLabelToolOptions();
    return 0;
  }
  const std::span<const char* const> order =
      tool == Tool::kSettings ? std::span<const char* const>(kSettingsToolTrialOrder)
                              : std::span<const char* const>(kLabelToolTrialOrder);
  const char* modelId = FindModelId(pszProgram, order);
  if (!modelId) return 0;  // the tool would refuse to run under this name
  return tool == Tool::kSettings ? PrintSettingsToolValues(modelId, pszOption)
                                 : PrintLabelToolValues(modelId, pszOption);
}

}  // namespace

int main(int argc, char** argv) {
  const bool shapeOk = argc == 3 || argc == 4;
  const bool settings = shapeOk && std::strcmp(argv[1], "cvsettool") == 0;
  const bool label = shapeOk && std::strcmp(argv[1], "labelsizer") == 0;
  if (!settings && !label) {
    std::fprintf(stderr, "usage: cvsettool-complete cvsettool|labelsizer PROGRAM [OPTION]\n");
    return 2;
  }
  const int status =
      Run(settings ? Tool::kSettings : Tool::kLabel, argv[2], argc == 4 ? argv[3] : nullptr);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
  return status;
}
