// Fuzz target: the label tool's command line (ParsePaperToolArgs, ParseLabelMillimetres).
// The input is the argument list after the program name, its words separated by NUL bytes.
// Besides crashes and sanitizer reports it checks that every word reads as a millimetre value the
// way atol would within the accepted range, and that an add or a delete carries the values of the
// last pairs that gave them, all within their limits.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "label_tool.h"

namespace {

constexpr int64_t kInt32Max = 2147483647;

// What ParseLabelMillimetres must answer: the atol reading of a text of 1 to 32 characters,
// when it is above 0 and fits a signed 32-bit number.
bool ExpectedMillimetres(const std::string& text, int64_t* value) {
  if (text.empty() || text.size() > static_cast<size_t>(kMaxNumberText)) return false;
  errno = 0;
  const long long number = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || number <= 0 || number > kInt32Max) return false;
  *value = number;
  return true;
}

void CheckMillimetres(const std::string& word) {
  int64_t value = -7;
  int64_t expected = 0;
  const bool accepted = ParseLabelMillimetres(word.c_str(), &value);
  fuzz::Check(accepted == ExpectedMillimetres(word, &expected), "millimetre text judged wrongly");
  if (accepted)
    fuzz::Check(value == expected, "millimetre value read wrongly");
  else
    fuzz::Check(value == -7, "value stored for a refused text");
}

// The value of the last pair whose option has this second character, or null.
const std::string* LastValue(const std::vector<std::string>& words, char option) {
  const std::string* found = nullptr;
  for (size_t i = 0; i + 1 < words.size(); i += 2)
    if (words[i].size() >= 2 && words[i][0] == '-' && words[i][1] == option) found = &words[i + 1];
  return found;
}

void CheckAction(PaperToolAction action, const PaperToolArgs& args,
                 const std::vector<std::string>& words) {
  if (action == PaperToolAction::kUsage) return;
  fuzz::Check(words.size() % 2 == 0, "an add or delete from an unpaired argument list");
  for (size_t i = 0; i < words.size(); i += 2)
    fuzz::Check(
        words[i].size() >= 2 && words[i][0] == '-' && std::strchr("Pndwh", words[i][1]) != nullptr,
        "an unknown option was accepted");

  const std::string* printer = LastValue(words, 'P');
  fuzz::Check(printer && *printer == args.szPrinter && !printer->empty(),
              "printer name is not the last -P value");
  const char nameOption = action == PaperToolAction::kAdd ? 'n' : 'd';
  const std::string* name = LastValue(words, nameOption);
  fuzz::Check(name && *name == args.szLabelName, "label name is not the last -n or -d value");
  fuzz::Check(!LastValue(words, nameOption == 'n' ? 'd' : 'n'), "-n and -d together accepted");
  fuzz::Check(!name->empty() && name->size() <= static_cast<size_t>(kCustomNameMax) &&
                  name->find('\n') == std::string::npos,
              "label name out of its limits");
  if (action == PaperToolAction::kDelete) return;

  int64_t width = 0;
  int64_t height = 0;
  const std::string* widthText = LastValue(words, 'w');
  const std::string* heightText = LastValue(words, 'h');
  fuzz::Check(widthText && ExpectedMillimetres(*widthText, &width) && args.lWidth == width &&
                  width <= kMaxLabelWidth,
              "width is not the last -w value within 1 to 255");
  fuzz::Check(heightText && ExpectedMillimetres(*heightText, &height) && args.lHeight == height,
              "height is not the last -h value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = fuzz::SplitFields(data, size);
  for (const std::string& word : words) CheckMillimetres(word);

  std::vector<std::string> arguments = {"labelsizer_kx230"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<char*> argv = fuzz::ArgumentVector(arguments);
  PaperToolArgs args = {};
  std::strcpy(args.szModel, "kx230");
  const PaperToolAction action =
      ParsePaperToolArgs(static_cast<int>(arguments.size()), argv.data(), &args);
  fuzz::Check(std::strcmp(args.szModel, "kx230") == 0, "the model id was changed");
  CheckAction(action, args, words);
  return 0;
}
