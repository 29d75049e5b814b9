// The label tool's operations: argument parsing, the usage text, adding and deleting a
// custom label format, and the pieces they share (entry lookup, file rewrite, companion start).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "cvfiletool.h"

class NewFile;

inline constexpr int kPathBufferSize = 1024;    // paths, the model id and the printer name
inline constexpr int64_t kMaxLabelWidth = 255;  // the identifier holds the width in two hex digits
inline constexpr int kMaxNumberText = 32;       // longest width or height text accepted

// The command line of one run. Each operation gets its own copy and may build paths in szPath.
struct PaperToolArgs {
  char szPath[kPathBufferSize];          // working path of the file being edited
  char szModel[kPathBufferSize];         // model id, from the program name
  char szPrinter[kPathBufferSize];       // "-P" value
  char szLabelName[kCustomNameMax + 1];  // "-n" or "-d" value, 1 to 32 characters
  int64_t lWidth;                        // "-w" value in millimetres, 1 to 255
  int64_t lHeight;                       // "-h" value in millimetres, > 0
};

enum class PaperToolAction { kUsage, kAdd, kDelete };

// Results of AddLabelFormat and DeleteLabelFormat.
inline constexpr int kLabelDone = 0;
inline constexpr int kLabelNotFound = 1;
inline constexpr int kLabelFileFailed = -1;  // errno tells why
inline constexpr int kLabelCompanionFailed = -2;

// Reads the option pairs of argv[1..] into *pArgs (szModel is left as the caller set it) and
// decides what the run does. Any malformed pair, or a combination that is neither an add nor a
// delete, gives kUsage.
PaperToolAction ParsePaperToolArgs(int argc, char** argv, PaperToolArgs* pArgs);

// Reads a width or height value the way atol reads decimal text. False when the text is empty or
// longer than 32 characters, or its number is not above 0 or does not fit a signed 32-bit integer.
bool ParseLabelMillimetres(const char* pszText, int64_t* plValue);

// Prints the usage text for the record's model on standard output.
void ShowPaperToolUsage(PaperToolArgs args);

// Registers the format with the companion program and records it in the capability file, the
// paper table and the imaging-area table. Returns 0, -1 (errno set) or -2.
int AddLabelFormat(PaperToolArgs args);

// Has the companion program remove the format, then takes it out of the capability file, the
// paper table and the imaging-area table, and resets the settings file where it was selected.
// Both lookups come first and the capability file is rewritten last, so that a run cut short
// leaves the entry by which running the delete again finishes the job.
// Returns 0, 1 (not found), -1 (*pnError holds the failing call's error) or -2.
int DeleteLabelFormat(PaperToolArgs args, int* pnError);

// Looks for the first custom label entry named exactly pszName in the file. Returns 1 with the
// 15-character identifier and a terminator in pszIdentifier (16 bytes); 0 when there is none or
// the file cannot be opened; -1 (errno set) when a read fails before the end of the file.
int FindCustomEntry(const char* pszPath, const char* pszName, char* pszIdentifier);

// The paper table line and the imaging-area line of a format.
int PaperTableWidthDots(int64_t lWidth);
int PaperTableLengthDots(int64_t lHeight);
int FormatPaperTableLine(char* pszBuf, size_t nSize, const char* pszIdentifier, const char* pszName,
                         int64_t lWidth, int64_t lHeight);
int FormatImagingAreaLine(char* pszBuf, size_t nSize, const char* pszIdentifier, int64_t lWidth,
                          int64_t lHeight);

// ---- Rewrite procedure ----
//
// Every edit of a model file goes through RewriteFile below: the file is read as blocks of whole
// lines (line_blocks.h), the lines holding the rule's match are edited on the way into a new copy
// (NewFile), and the finished copy replaces the file. WriteAll writes the appended text.
// ReadRawLine reads a single line from a stream, for a caller that wants one line at a time; the
// tool's own lookups and rewrites read blocks instead.

// A line buffer that grows to hold the longest line read; lines are never cut.
struct RawLine {
  char* pszText = nullptr;  // the line and a terminator; owned (malloc)
  size_t nCapacity = 0;

  RawLine() = default;
  RawLine(const RawLine&) = delete;
  RawLine& operator=(const RawLine&) = delete;
  ~RawLine();
};

// Reads one whole line, newline kept, through the stream's buffer. Returns the number of bytes
// stored (the text is terminated after them), 0 at the end of the file, -1 on a read error
// (errno set).
int64_t ReadRawLine(RawLine* pLine, FILE* fp);

// Writes all nLength bytes to the new file. Returns nLength, or -1 when the write failed
// (pFile->Error() tells why).
int64_t WriteAll(const char* pBuf, int64_t nLength, NewFile* pFile);

// What a rewrite does to the lines that contain `match` (an empty match touches no line).
enum class RewriteEdit {
  kInsertAfter,  // copy the line, then write `text`
  kDrop,         // leave the line out
  kReplace,      // write `text` instead of the line
};

struct RewriteRule {
  std::string_view match = {};
  RewriteEdit edit = RewriteEdit::kInsertAfter;
  std::string_view text = {};
  std::string_view append = {};  // written after the last line
};

// Fills pArgs->szPath from a path template and the record's model id; false with errno set to
// ENAMETOOLONG when the path does not fit.
bool BuildModelFilePath(PaperToolArgs* pArgs, const char* pszTemplate);

// BuildModelFilePath, then RewriteFile on that path.
int RewriteModelFile(PaperToolArgs* pArgs, const char* pszTemplate, const RewriteRule& rule);

// Replaces the file at pszPath by an edited copy, written to pszPath".$$$" (whatever stood there
// is removed first; the copy is created anew, never through a link), synced, given mode 0666 and
// renamed over the file. Returns 0, or -1 with errno set to the failing call's error; on failure
// the file is untouched and no copy is left.
int RewriteFile(const char* pszPath, const RewriteRule& rule);

// ---- Companion program ----

// Starts the program directly (argv[0] is its path) with the given arguments, inheriting the
// standard streams, and waits for it. True only when it ran and exited with status 0.
bool RunCompanionProgram(const char* pszProgram, std::span<const char* const> arguments);

// The whole run of the label tool; returns the exit status (0 or -1).
int RunLabelTool(int argc, char** argv);
