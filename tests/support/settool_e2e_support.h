// Helpers for the settings tool's end-to-end tests: running the built tool, a kx230 model laid
// out in the sandbox root, settings files in the writer's format, and snapshots of folders to
// prove that a refused run touched nothing. Header-only; needs the e2e compile definitions.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "sandbox.h"

namespace settool_e2e {

inline ProcessResult RunSettool(const std::string& programName,
                                const std::vector<std::string>& args,
                                const ProcessOptions& options = {}) {
  return RunProcess(CV_SETTOOL_EXE, programName, args, options);
}

// What one file looks like: its content and permission bits; folders are listed with "/".
struct FileState {
  std::string content;
  unsigned mode = 0;
  bool operator==(const FileState&) const = default;
};
using Snapshot = std::map<std::string, FileState>;

inline void PrintTo(const FileState& state, std::ostream* os) {
  *os << "mode " << std::oct << state.mode << std::dec << ", content \"" << state.content << '"';
}

// Every file and folder under `folder`, by path relative to it.
inline Snapshot TakeSnapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  Snapshot snapshot;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string path = it->path().string();
    const std::string relative = fs::relative(it->path(), folder).string();
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      snapshot[relative + "/"] = FileState{"", st.st_mode & 07777u};
    else
      snapshot[relative] = FileState{ReadFileOrDie(path), st.st_mode & 07777u};
  }
  return snapshot;
}

using SettingValues = std::map<std::string, std::string>;

// A settings file as the tool writes it: the section line, then the 14 settings in the writer's
// order, each from `values` or else from `defaults`.
inline std::string WrittenSettings(const std::string& section, const SettingValues& values,
                                   const SettingValues& defaults) {
  static const char* const kKeys[] = {
      "Copies",   "CutLabel",       "CutAtEnd", "Trimtape",   "Compress", "Brightness", "Contrast",
      "Halftone", "MirrorPrinting", "Quality",  "Resolution", "Feed",     "MediaSize",  "Collate"};
  std::string text = "[" + section + "]\n";
  for (const char* key : kKeys) {
    const auto it = values.find(key);
    text += std::string(key) + "=" + (it != values.end() ? it->second : defaults.at(key)) + "\n";
  }
  return text;
}

// The settings file the tests start from (the kx230 sample's values), with `values` changed.
inline std::string SettingsText(const std::string& section, const SettingValues& values = {}) {
  static const SettingValues kSample = {
      {"Copies", "1"},        {"CutLabel", "1"},      {"CutAtEnd", "ON"},
      {"Trimtape", "OFF"},    {"Compress", "OFF"},    {"Brightness", "0"},
      {"Contrast", "0"},      {"Halftone", "DITHER"}, {"MirrorPrinting", "OFF"},
      {"Quality", "SPEED"},   {"Resolution", "300"},  {"Feed", "3"},
      {"MediaSize", "62x29"}, {"Collate", "OFF"},
  };
  return WrittenSettings(section, values, kSample);
}

// A settings file written from the catalogue's starting values (nothing read from a file), with
// `values` changed. The media size starts at the first keyword.
inline std::string StartingSettings(const std::string& section, const SettingValues& values = {}) {
  static const SettingValues kStarting = {
      {"Copies", "1"},           {"CutLabel", "0"},    {"CutAtEnd", "OFF"},   {"Trimtape", "OFF"},
      {"Compress", "OFF"},       {"Brightness", "0"},  {"Contrast", "0"},     {"Halftone", "ERROR"},
      {"MirrorPrinting", "OFF"}, {"Quality", "SPEED"}, {"Resolution", "300"}, {"Feed", "0"},
      {"MediaSize", "17x54"},    {"Collate", "OFF"},
  };
  return WrittenSettings(section, values, kStarting);
}

// A capability file with generous ranges and some choices left out, ending with the
// "[CustomTape]" header; tests add the custom label entries they need.
inline const char kCapabilityWithoutLabels[] =
    "# kx230 capability file for the tests\n"
    "[SelectionItem]\n"
    "Copies={\"1~999\"}\n"
    "CutLabel={\"1~99\"}\n"
    "CutAtEnd={OFF,ON}\n"
    "Trimtape={OFF,ON}\n"
    "Compress={OFF,ON}\n"
    "Brightness={\"-5~5\"}\n"
    "Contrast={\"-5~5\"}\n"
    "Halftone={ERROR,BINARY,DITHER}\n"
    "MirrorPrinting={OFF,ON}\n"
    "Quality={SPEED,QUALITY}\n"
    "Resolution={300}\n"
    "Feed={\"3~35\"}\n"
    "MediaSize={17x54,29x90,62x29,62X1}\n"
    "Collate={OFF,ON}\n"
    "[CustomTape]\n";

// The capability file most tests use: the one above with one custom label.
inline const std::string kCapability =
    std::string(kCapabilityWithoutLabels) + "CvL101D0463E240/New Label Format\n";

inline constexpr char kCustomIdentifier[] = "CvL101D0463E240";

// A fixture with the kx230 model laid out in the sandbox root and a scratch folder of its own.
class SettoolTest : public testing::Test {
 protected:
  void SetUp() override {
    LayModel(kCapability, SettingsText("kx230"));
    scratch_ = CV_TEST_SCRATCH "/settool";
    RemoveTree(scratch_);
    MakeFolders(scratch_);
  }
  void TearDown() override { RemoveTree(model_.Folder()); }

  // Lays out the model anew; an empty optional file is written as empty, a missing one skipped.
  void LayModel(const std::string& capability, const std::string& settings) {
    model_.Lay({{"inf/cvkx230func", capability}, {"inf/cvkx230rc", settings}});
  }

  ProcessResult Run(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
    return RunSettool("cvsettool_kx230", args, options);
  }

  std::string Settings() const { return ReadFileOrDie(model_.Settings()); }

  ModelFiles model_{CV_TEST_ROOT, "kx230"};
  std::string scratch_;
};

}  // namespace settool_e2e
