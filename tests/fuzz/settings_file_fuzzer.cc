// Fuzz target: the settings file reader (ReadRcFile) on any file content.
// Besides crashes and sanitizer reports it checks what the reader may change, and that a last
// line without a newline reads like a complete line.
#include <cstring>
#include <string>
#include <string_view>

#include "cvfiletool.h"
#include "fuzz_support.h"
#include "settings_state_dump.h"

namespace {

struct Reading {
  int result;
  std::string state;
};

Reading ReadSettings(const std::string& path, std::string_view content) {
  fuzz::WriteWholeFile(path, content);
  ResetSettings();
  const int result = ReadRcFile(path.c_str(), &g_RcInfo);
  return {result, DumpSettingsState()};
}

// The reader changes the model name, nValue and nIndex of items and the custom MediaSize value:
// never the allowed choices or the ranges, never the custom media list.
void CheckWhatTheReaderChanged(const std::string& startingState, int result) {
  fuzz::Check(std::memchr(g_RcInfo.szModelName, '\0', sizeof g_RcInfo.szModelName),
              "model name not terminated within its field");
  fuzz::Check(std::memchr(g_RcInfo.szCustomMedia, '\0', sizeof g_RcInfo.szCustomMedia),
              "custom media value not terminated within its field");
  fuzz::Check(g_CustomMediaList.nCount == 0, "the reader added custom labels");
  for (int i = 0; i < g_RcInfo.nItemCount; ++i) {
    const SettingItem& item = g_RcInfo.pItems[i];
    if (GetParamType(i, &g_RcInfo) != kTypeChoice) continue;
    // Only MediaSize can lose its choice (to a custom label identifier).
    const int lowest = i == kItemMediaSize ? -1 : 0;
    fuzz::Check(item.nIndex >= lowest && item.nIndex < item.nChoiceCount,
                "choice index out of its item's range");
  }
  // Every change needs a header first, and a header names the section.
  if (result == 0 && DumpSettingsState() != startingState)
    fuzz::Check(g_RcInfo.szModelName[0] != '\0', "settings taken without a section name");
}

// The dump without the fields the reader may change, for comparing with the starting state.
std::string FixedPart() {
  std::string out;
  for (int i = 0; i < g_RcInfo.nItemCount; ++i) {
    const SettingItem& item = g_RcInfo.pItems[i];
    out += std::to_string(item.nMin) + "~" + std::to_string(item.nMax) + ":";
    for (int c = 0; c < kMaxChoices; ++c) out += std::to_string(item.nEnabled[c]);
    out += '\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchPath("cvkx230rc");
  static const std::string startingState = (ResetSettings(), DumpSettingsState());
  static const std::string startingFixed = (ResetSettings(), FixedPart());
  const size_t descriptors = fuzz::OpenDescriptorCount();

  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const Reading reading = ReadSettings(path, content);
  fuzz::Check(reading.result == 0 || reading.result == 5, "unexpected result");
  CheckWhatTheReaderChanged(startingState, reading.result);
  fuzz::Check(FixedPart() == startingFixed, "the reader changed allowed choices or ranges");

  if (!content.empty() && content.back() != '\n') {
    const Reading terminated = ReadSettings(path, std::string(content) + "\n");
    fuzz::Check(terminated.result == reading.result && terminated.state == reading.state,
                "a last line without newline reads differently from a complete one");
  }
  fuzz::Check(fuzz::OpenDescriptorCount() == descriptors, "a descriptor was left open");
  return 0;
}
