// A test double for the companion program that the label format tool starts from a model's lpd
// folder: a recording script that fails on demand, for tests where the print system is beside
// the point.
#pragma once

#include <filesystem>
#include <string>

#include "sandbox.h"

// Where the double records its calls: each argument on a line of its own in brackets, and a line
// "--" after each call.
inline std::string CompanionCallsPath(const ModelFiles& files) {
  return files.Folder() + "/lpd/mediareg.calls";
}

// While this file exists the double exits with status 1 on every call.
inline std::string CompanionFailMarker(const ModelFiles& files) {
  return files.Folder() + "/lpd/mediareg.fail";
}

// While this file exists the double exits with status 1 on adding calls (those with "-specid").
inline std::string CompanionAddFailMarker(const ModelFiles& files) {
  return files.Folder() + "/lpd/mediareg.fail-add";
}

// Writes the recording double to the model's companion path. It says one line on standard error
// per call, so tests can see that it shares the tool's streams.
inline void WriteCompanionDouble(const ModelFiles& files) {
  WriteFileOrDie(files.Companion(),
                 "#!/bin/sh\n"
                 "dir=$(dirname \"$0\")\n"
                 "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> \"$dir/mediareg.calls\"\n"
                 "echo -- >> \"$dir/mediareg.calls\"\n"
                 "echo 'mediareg double' >&2\n"
                 "if [ -e \"$dir/mediareg.fail\" ]; then exit 1; fi\n"
                 "case \" $* \" in *' -specid '*)\n"
                 "  if [ -e \"$dir/mediareg.fail-add\" ]; then exit 1; fi;;\n"
                 "esac\n"
                 "exit 0\n");
  std::filesystem::permissions(files.Companion(), std::filesystem::perms::owner_all |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::group_exec);
}

// The calls the double has recorded so far ("" when none).
inline std::string CompanionCalls(const ModelFiles& files) {
  return FileExists(CompanionCallsPath(files)) ? ReadFileOrDie(CompanionCallsPath(files)) : "";
}
