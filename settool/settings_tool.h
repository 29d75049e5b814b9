// The settings tool's steps: capability file loading, option handling, the settings file writer,
// the usage listing, and the entry that runs them in order.
#pragma once

#include <cstdio>

#include "cvfiletool.h"

// The option that names another settings file; it is no catalogue option.
inline constexpr char kRcFileOption[] = "-rcfile";

// Appended to the settings path for the backup kept while the file is replaced.
inline constexpr char kBackupSuffix[] = ".old";
// Appended to the settings path for the new file, until it is renamed over the old one. As long
// as the backup's suffix, so that every settings path that takes one takes the other.
inline constexpr char kNewFileSuffix[] = ".new";
static_assert(sizeof kNewFileSuffix == sizeof kBackupSuffix);

// Reads the capability file: allowed choices, numeric ranges and custom label formats go into
// the catalogue and the custom media list. Returns 0, or 1 after reporting that it cannot be
// opened, that a read failed before its end, or that memory for its custom label formats could
// not be had (all three with the message of a file that cannot be opened).
int LoadFuncFile(const char* pszPath);

// Sets an item's range from a range entry such as {"1~99"}; malformed entries change nothing.
void EntrySelectRange(int nIndex, const char* pszValue);

// Selects the custom label whose identifier the settings file named, or falls back to "62x29".
void ApplyMediaFallback();

// Applies the option pairs from argv[3] on. Returns 0, or the error code (2, 11, 12) after
// reporting it; nothing is written either way.
int ApplyCommandParameters(int argc, char** argv);

// Replaces the settings file by one written from the catalogue. Returns 0, or 1 after reporting.
int WriteRcFile(const char* pszPath);

// Prints the short (program name line only) or full usage listing to `out`. Returns 0.
int ShowUsage(const char* pszProgramName, FILE* out, const char* pszPrinterName, int nShortForm);

// The whole run of the settings tool; returns the exit status.
int RunSettingsTool(int argc, char** argv);
