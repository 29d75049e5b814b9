// The settings file writer: replaces the settings file by one written from the catalogue.
//
// The previous file stays at "<path>.old" (a hard link, or a copy where no link can be made)
// until the new one is in place. The new content goes to a fresh file "<path>.new" in the same
// folder, is synced to disk and renamed over the settings path, so the path never goes missing
// and never holds a partial file, whatever happens to the run.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

#include "durable_file.h"
#include "settings_tool.h"

namespace {

// Copies `from` to a new file `to`; false (and `to` removed) on any failure.
bool CopyFile(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  NewFile copy;
  const bool ok = copy.Create(to) && copy.CopyFrom(in);
  close(in);
  return ok && copy.CommitTo(to);
}

// Keeps the current settings file under the backup name, replacing an older backup.
bool MakeBackup(const std::string& path, const std::string& backup) {
  if (unlink(backup.c_str()) != 0 && errno != ENOENT) return false;
  if (link(path.c_str(), backup.c_str()) == 0) return true;
  return CopyFile(path, backup);
}

std::string SettingsText() {
  std::string text = "[";
  text += g_RcInfo.szModelName;
  text += "]\n";
  for (int i = 0; i < g_RcInfo.nItemCount; ++i) {
    const SettingItem& item = g_RcInfo.pItems[i];
    const int type = GetParamType(i, &g_RcInfo);
    if (type == kTypeNumeric) {
      text += item.pszKeyName;
      text += '=';
      text += std::to_string(item.nValue);
      text += '\n';
    } else if (type == kTypeChoice) {
      const char* value = "";
      if (i == kItemMediaSize && g_CustomMediaList.nSelected != -1)
        value = g_CustomMediaList.pMedia[g_CustomMediaList.nSelected].szIdentifier;
      else if (item.nIndex >= 0 && item.nIndex < item.nChoiceCount)
        value = item.ppszKeyword[item.nIndex];
      text += item.pszKeyName;
      text += '=';
      text += value;
      text += '\n';
    }
  }
  return text;
}

}  // namespace

int WriteRcFile(const char* pszPath) {
  const std::string path = pszPath;
  const std::string backup = path + kBackupSuffix;
  if (!MakeBackup(path, backup)) return static_cast<int>(ReportError(1, backup.c_str()));

  // A fixed name, so that a run cut short leaves nothing the next run does not clean up.
  NewFile file;
  const bool written = file.CreateReplacing(path + kNewFileSuffix) && file.Write(SettingsText()) &&
                       file.CommitTo(path);
  unlink(backup.c_str());
  if (!written) return static_cast<int>(ReportError(1, pszPath));
  return 0;
}
