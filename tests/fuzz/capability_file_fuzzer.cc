// Fuzz target: the settings tool's run after its command-line checks, on any capability file and
// any option pairs. The input is the capability file, then the option words, separated by NUL
// bytes. The tool's steps run in their order: LoadFuncFile, ReadRcFile of a fixed settings file,
// ApplyMediaFallback, ApplyCommandParameters, and the full usage listing into /dev/null.
// Besides crashes and sanitizer reports it checks the custom media list and that accepted option
// pairs took effect within the limits the capability file set.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "custom_media_reference.h"
#include "decimal.h"
#include "fuzz_support.h"
#include "settings_tool.h"

namespace {

// Selects a custom label by identifier, so that the media fallback has something to find when
// the capability file lists it.
constexpr char kSettingsFile[] =
    "[kx230]\nCopies=1\nCutLabel=1\nCutAtEnd=ON\nTrimtape=OFF\nCompress=OFF\nBrightness=0\n"
    "Contrast=0\nHalftone=DITHER\nMirrorPrinting=OFF\nQuality=SPEED\nResolution=300\nFeed=3\n"
    "MediaSize=CvL0D1D03E73C90\nCollate=OFF\n";

// The custom label entries of a capability file in file order, as the settings tool sees them:
// the file cut into pieces as its line reader cuts it (at each newline, and every 1,023
// characters of a longer line), each piece's entry read from its first marker on.
CustomMediaReference ReferenceOf(const std::string& capability) {
  CustomMediaReference reference;
  constexpr size_t kPieceMax = kLineBufferSize - 1;
  char name[kEntryNameBufferSize];
  char identifier[kIdentifierLength + 1];
  size_t start = 0;
  while (start < capability.size()) {
    const size_t newline = capability.find('\n', start);
    const size_t lineEnd = newline == std::string::npos ? capability.size() : newline;
    // Pieces of at most kPieceMax characters. (A line that fills its last piece exactly leaves
    // its newline for an empty piece, which holds no entry.)
    for (size_t at = start; at < lineEnd; at += kPieceMax) {
      const std::string piece = capability.substr(at, std::min(kPieceMax, lineEnd - at));
      const size_t marker = piece.find(kIdentifierMarker);
      if (marker != std::string::npos &&
          ParseCustomLabelEntry(piece.c_str() + marker, name, identifier) == 1)
        reference.Add(name, identifier);
    }
    start = newline == std::string::npos ? capability.size() : newline + 1;
  }
  return reference;
}

// The list holds what the reference holds: the same rows in the same order, found by name and by
// identifier where the reference finds them.
void CheckCustomMediaList(const CustomMediaReference& reference) {
  const CustomMediaList& list = g_CustomMediaList;
  fuzz::Check(list.nCount >= 0 && list.nSelected >= -1 && list.nSelected < list.nCount,
              "custom media list count or selection out of range");
  fuzz::Check(list.nCount == reference.Count(), "custom media list holds another number of rows");
  for (int32_t row = 0; row < list.nCount; ++row) {
    const CustomMedia& media = list.pMedia[row];
    const auto& [name, identifier] = reference.AllRows()[static_cast<size_t>(row)];
    fuzz::Check(name == media.szName && identifier == media.szIdentifier,
                "custom media list row differs from the reference's");
    fuzz::Check(std::strlen(media.szIdentifier) == kIdentifierLength &&
                    std::strncmp(media.szIdentifier, kIdentifierMarker, 3) == 0,
                "custom label identifier is not 15 characters from the marker on");
    fuzz::Check(!std::strpbrk(media.szIdentifier, " \t"),
                "custom label identifier with a blank, which the settings file cannot name");
    fuzz::Check(FindCustomMediaByName(&list, name) == row &&
                    FindCustomMediaByIdentifier(&list, identifier) == row,
                "custom label not found at its row");
  }
}

// After the fallback MediaSize names a keyword, or the custom label the settings file selected.
void CheckMediaFallback() {
  const SettingItem& media = g_RcInfo.pItems[kItemMediaSize];
  if (media.nIndex != -1) {
    fuzz::Check(media.nIndex >= 0 && media.nIndex < media.nChoiceCount, "media index out of range");
    fuzz::Check(g_CustomMediaList.nSelected == -1, "keyword and custom label both selected");
    return;
  }
  fuzz::Check(g_CustomMediaList.nSelected >= 0, "no media size after the fallback");
  fuzz::Check(std::strcmp(g_CustomMediaList.pMedia[g_CustomMediaList.nSelected].szIdentifier,
                          g_RcInfo.szCustomMedia) == 0,
              "the fallback selected another custom label");
}

// After a run that accepted every pair, each item holds what its last pair asked for, and the
// capability file allows it.
void CheckAcceptedPairs(const std::vector<std::string>& words) {
  std::vector<const std::string*> last(static_cast<size_t>(g_RcInfo.nItemCount), nullptr);
  for (size_t j = 0; j + 1 < words.size(); j += 2) {
    if (words[j] == kRcFileOption) continue;
    const int index = FindItemByOption(words[j].c_str());
    fuzz::Check(index >= 0, "an unknown option was accepted");
    last[static_cast<size_t>(index)] = &words[j + 1];
  }
  for (int i = 0; i < g_RcInfo.nItemCount; ++i) {
    const std::string* value = last[static_cast<size_t>(i)];
    if (!value) continue;
    const SettingItem& item = g_RcInfo.pItems[i];
    if (GetParamType(i, &g_RcInfo) == kTypeNumeric) {
      const int32_t number = ReadDecimal32(value->c_str());
      fuzz::Check(number >= item.nMin && number <= item.nMax && item.nValue == number,
                  "accepted number not stored, or out of range");
      continue;
    }
    const int32_t selected = g_CustomMediaList.nSelected;
    if (i == kItemMediaSize && selected >= 0) {
      fuzz::Check(*value == g_CustomMediaList.pMedia[selected].szName,
                  "another custom label than the one named was selected");
      continue;
    }
    fuzz::Check(item.nIndex >= 0 && item.nIndex < item.nChoiceCount &&
                    *value == item.ppszKeyword[item.nIndex] && item.nEnabled[item.nIndex] == 1,
                "accepted keyword not selected, or not allowed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string capabilityPath = fuzz::ScratchPath("cvkx230func");
  static const std::string settingsPath =
      (fuzz::WriteWholeFile(fuzz::ScratchPath("cvkx230rc"), kSettingsFile),
       fuzz::ScratchPath("cvkx230rc"));
  static FILE* const sink = std::fopen("/dev/null", "we");
  if (!sink) fuzz::Fail("cannot open /dev/null");
  const size_t descriptors = fuzz::OpenDescriptorCount();

  std::vector<std::string> fields = fuzz::SplitFields(data, size);
  fuzz::WriteWholeFile(capabilityPath, fields.empty() ? std::string() : fields[0]);
  std::vector<std::string> words(fields.size() > 1 ? fields.begin() + 1 : fields.end(),
                                 fields.end());

  ResetSettings();
  fuzz::Check(LoadFuncFile(capabilityPath.c_str()) == 0, "capability file not read");
  const CustomMediaReference reference = ReferenceOf(fields.empty() ? std::string() : fields[0]);
  CheckCustomMediaList(reference);
  fuzz::Check(ReadRcFile(settingsPath.c_str(), &g_RcInfo) == 0, "settings file not read");
  ApplyMediaFallback();
  CheckMediaFallback();

  std::vector<std::string> arguments = {"cvsettool_kx230", "-P", "KX230"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<char*> argv = fuzz::ArgumentVector(arguments);
  const int result = ApplyCommandParameters(static_cast<int>(arguments.size()), argv.data());
  fuzz::Check(result == 0 || result == 2 || result == 11 || result == 12, "unexpected result");
  if (result == 0) CheckAcceptedPairs(words);
  CheckCustomMediaList(reference);

  ShowUsage(argv[0], sink, "KX230", 0);
  fuzz::Check(fuzz::OpenDescriptorCount() == descriptors, "a descriptor was left open");
  return 0;
}
