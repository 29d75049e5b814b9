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

// The message of a file that cannot be opened, read or written.
inline std::string CannotOpen(const std::string& path) {
  return "Error: " + path + " :cannot open file !!\n";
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

// The full usage listing's fixed part, from "-cutend" through "62X4": every listed option with
// its keywords, whatever the capability file enables.
inline const char kListingItems[] =
    " -cutend : CutAtEnd\n   OFF       : OFF\n   ON        : ON\n"
    " -trimtape : Trimtape\n   OFF       : OFF\n   ON        : ON\n"
    " -compress : Compress\n"
    "   OFF       : Immediately after starting to receive data.\n"
    "   ON        : After one page of data is received\n"
    " -brit  : Brightness\n   numerical value\n"
    " -cont  : Contrast\n   numerical value\n"
    " -half  : Halftone\n   ERROR     : Error Diffusion\n   BINARY    : Binary\n"
    "   DITHER    : Dither\n"
    " -mirro : MirrorPrinting\n   OFF       : OFF\n   ON        : ON\n"
    " -quality : Quality\n   SPEED     : Give priority to print speed\n"
    "   QUALITY   : Give priority to print quality\n"
    " -reso  : Resolution\n   300       : Normal(300 x 300 dpi)\n"
    " -feed  : Feed\n   numerical value\n"
    " -media : MediaSize\n"
    "   17x54     : 17mmx54mm\n   17x87     : 17mmx87mm\n   23x23     : 23mmx23mm\n"
    "   29x42     : 29mmx42mm\n   29x90     : 29mmx90mm\n   38x90     : 38mmx90mm\n"
    "   39x48     : 39mmx48mm\n   52x29     : 52mmx29mm\n   54x29     : 54mmx29mm\n"
    "   60x86     : 60mmx86mm\n   62x29     : 62mmx29mm\n   62x100    : 62mmx100mm\n"
    "   12Dia     : 12mmDia\n   24Dia     : 24mmDia\n   58Dia     : 58mmDia\n"
    "   12X1      : 12mm\n   29X1      : 29mm\n   38X1      : 38mm\n   50X1      : 50mm\n"
    "   54X1      : 54mm\n   62X1      : 62mm\n"
    "   12X2      : 12mmx2\n   29X2      : 29mmx2\n   38X2      : 38mmx2\n"
    "   50X2      : 50mmx2\n   54X2      : 54mmx2\n   62X2      : 62mmx2\n"
    "   12X3      : 12mmx3\n   29X3      : 29mmx3\n   38X3      : 38mmx3\n"
    "   50X3      : 50mmx3\n   54X3      : 54mmx3\n   62X3      : 62mmx3\n"
    "   12X4      : 12mmx4\n   29X4      : 29mmx4\n   38X4      : 38mmx4\n"
    "   50X4      : 50mmx4\n   54X4      : 54mmx4\n   62X4      : 62mmx4\n"
    " -collate : Collate\n   OFF       : OFF\n   ON        : ON\n";
inline const char kListingEnd[] = " -rcfile \n   The rc file full path\n";

// The full usage listing as the program shows it for a printer: the call line, the fixed part,
// the custom label lines given (in the listing's own format), and "-rcfile".
inline std::string FullListing(const std::string& program, const std::string& printer,
                               const std::string& customLines) {
  std::string listing = "Usage on " + printer + ":\n";
  listing += program + " -P " + printer + " <[option command] [setting]>...\n\n";
  listing += kListingItems;
  listing += customLines;
  listing += kListingEnd;
  return listing;
}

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
