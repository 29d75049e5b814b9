// Helpers for end-to-end tests of the label tool: running it in the sandbox, the texts it
// prints, what the companion double should have been called with, and the model's files.
#pragma once

#include <sys/stat.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "companion_double.h"
#include "process.h"
#include "sandbox.h"

// A paper table and an imaging-area table holding two custom label formats, "Cable Flag"
// (CvL0A170280D41E) and "Address Small" (CvL0D1D03E73C90), beside built-in sizes.
inline const std::string kPaperTable =
    "# Paper sizes\n"
    "29x90:\t306\t990\n"
    "62x29:\t695\t271\n"
    "CvL0A170280D41E/Cable Flag:\t235\t400\n"
    "CvL0D1D03E73C90/Address Small:\t306\t660\n";
inline const std::string kImagingArea =
    "# Imaging area\n"
    "29x90:\t4.32\t8.40\t77.76\t246.33\n"
    "CvL0A170280D41E:\t4.32\t8.40\t60.78\t104.81\n"
    "CvL0D1D03E73C90:\t4.32\t8.40\t77.76\t167.08\n";

// The four files the label tool edits, as they stand ("<missing>" for an absent file).
struct ModelSnapshot {
  std::string capability = {}, settings = {}, paper = {}, imaging = {};
  bool operator==(const ModelSnapshot&) const = default;
};

inline std::string ContentOrMissing(const std::string& path) {
  return FileExists(path) ? ReadFileOrDie(path) : "<missing>";
}

inline ModelSnapshot Snapshot(const ModelFiles& files) {
  return {ContentOrMissing(files.Capability()), ContentOrMissing(files.Settings()),
          ContentOrMissing(files.PaperTable()), ContentOrMissing(files.ImagingArea())};
}

inline std::ostream& operator<<(std::ostream& out, const ModelSnapshot& s) {
  return out << "\n--- capability\n"
             << s.capability << "--- settings\n"
             << s.settings << "--- paper\n"
             << s.paper << "--- imaging\n"
             << s.imaging;
}

// Names left in the model's inf folder that end in ".$$$" (copies that were not cleaned up).
inline std::vector<std::string> LeftoverCopies(const ModelFiles& files) {
  std::vector<std::string> leftovers;
  for (const auto& entry : std::filesystem::directory_iterator(files.InfFolder())) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".$$$") == 0)
      leftovers.push_back(name);
  }
  return leftovers;
}

// The inode now at the path: a rewrite replaces the file, so a changed inode shows a rewrite.
inline ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

inline ProcessResult RunLabelSizer(const std::vector<std::string>& args,
                                   const std::string& programName = "labelsizer_kx230",
                                   const ProcessOptions& options = {}) {
  return RunProcess(CV_LABELSIZER_EXE, programName, args, options);
}

// The usage text for a model, with the example printer name its example lines carry.
inline std::string LabelToolUsage(const std::string& modelId, const std::string& printer) {
  return "===========================\n"
         " LPRng Paper Size Tool (v 1.0)\tAdds and removes custom label formats of this driver.\n"
         " Usage: labelsizer_xxxx -P KX-xxxx Printer Name [-n add a Lable Format Name (<=32 "
         "bytes) -w Media Width(unit:mm) -h Media Height(unit:mm)]/[-d delete Lable Format Name]\n"
         " For example:\n"
         " 1. Add a new Label Format with \"New Label Format\" name and 29mm width and 70mm "
         "length:\n"
         "\t\"labelsizer_" +
         modelId + " -P " + printer +
         " -n New\\ Label\\ Format -w 29 -h 70\" [enter]\n\n"
         " 2. Remove the Label Format with \"New Label Format\" name:\n"
         "\t\"labelsizer_" +
         modelId + " -P " + printer +
         " -d New\\ Label\\ Format\" [enter]\n\n"
         "===========================\n";
}

// What the recording double writes for one deleting and one adding call.
inline std::string DeleteCall(const std::string& printer, const std::string& name) {
  return "[-P]\n[" + printer + "]\n[-d]\n[" + name + "]\n[-show]\n[1]\n--\n";
}

inline std::string AddCall(const std::string& printer, const std::string& name, int width,
                           int height, const std::string& identifier) {
  return "[-P]\n[" + printer + "]\n[-n]\n[" + name + "]\n[-w]\n[" + std::to_string(width) +
         "]\n[-h]\n[" + std::to_string(height) + "]\n[-specid]\n[" + identifier +
         "]\n[-show]\n[1]\n--\n";
}

// The identifier of the first capability entry line that is exactly identifier "/" name.
inline std::string IdentifierOf(const std::string& capability, const std::string& name) {
  std::istringstream lines(capability);
  for (std::string line; std::getline(lines, line);)
    if (line.size() == 16 + name.size() && line[15] == '/' &&
        line.compare(16, name.size(), name) == 0)
      return line.substr(0, 15);
  return "";
}

// The text with the first occurrence of `what` replaced by `with` (the whole text when absent).
inline std::string ReplaceOnce(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// The text without every line that holds `what`.
inline std::string WithoutLinesHolding(const std::string& text, const std::string& what) {
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    if (line.find(what) == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}
