// File helpers for test fixtures.
#include "sandbox.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string ReadFileOrDie(const std::string& path) {
  // Binary mode returns the bytes unchanged, line endings included.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "test fixture: cannot read %s\n", path.c_str());
    std::abort();
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFileOrDie(const std::string& path, const std::string& content) {
  // The parents are created first; this overload throws when it cannot create them.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // The flush is checked so that a failed write aborts here rather than going unnoticed.
  if (!out.flush()) {
    std::fprintf(stderr, "test fixture: cannot write %s\n", path.c_str());
    std::abort();
  }
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling symbolic link counts as existing.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

void MakeFolders(const std::string& path) { fs::create_directories(path); }

unsigned FileMode(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  // 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file-type bits.
  return st.st_mode & 07777u;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void ModelFiles::Lay(const std::map<std::string, std::string>& files) const {
  // The old content is removed, and inf and lpd are created before any file, so both folders exist
  // even for an empty map.
  RemoveTree(Folder());
  MakeFolders(InfFolder());
  MakeFolders(Folder() + "/lpd");
  for (const auto& [relative, content] : files) WriteFileOrDie(Folder() + "/" + relative, content);
}

void ModelFiles::LaySample(const std::string& samplesDir) const {
  RemoveTree(Folder());
  MakeFolders(Folder() + "/lpd");
  // fs::copy creates InfFolder itself, so only lpd is made beforehand; it throws when the sample
  // folder is missing.
  fs::copy(samplesDir + "/" + model + "/inf", InfFolder(), fs::copy_options::recursive);
}
