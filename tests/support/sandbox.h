// Scratch folders and model file layouts for tests.
#pragma once

#include <map>
#include <string>
#include <vector>

// Whole-file helpers; failures abort the test program (a test cannot go on without its fixture).
std::string ReadFileOrDie(const std::string& path);
void WriteFileOrDie(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
void RemoveTree(const std::string& path);
void MakeFolders(const std::string& path);
// The permission bits of the file at the path (0 when there is none).
unsigned FileMode(const std::string& path);
// The names of the entries of a folder, sorted (none when it cannot be read): for checking that
// nothing was left behind.
std::vector<std::string> FolderEntries(const std::string& folder);

// A model's files under an install root: root/<model>/inf/... and root/<model>/lpd/...
struct ModelFiles {
  std::string root;
  std::string model;

  std::string Folder() const { return root + "/" + model; }
  std::string InfFolder() const { return Folder() + "/inf"; }
  std::string Capability() const { return InfFolder() + "/cv" + model + "func"; }
  std::string Settings() const { return InfFolder() + "/cv" + model + "rc"; }
  std::string PaperTable() const { return InfFolder() + "/paperinf" + model; }
  std::string ImagingArea() const { return InfFolder() + "/ImagingArea"; }
  std::string Companion() const { return Folder() + "/lpd/mediareg"; }

  // Empties the model's folder and lays it out anew with the given files (relative to the
  // model folder, for example "inf/cvkx230rc"). Missing files are simply not written.
  void Lay(const std::map<std::string, std::string>& files) const;
  // Copies the sample files of the model from the samples folder.
  void LaySample(const std::string& samplesDir) const;
};
