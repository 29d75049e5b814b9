// The label tool's usage text.
#include <cstring>

#include "label_tool.h"

namespace {

// Models whose example lines show a printer name; the others show an empty one.
struct ExamplePrinter {
  // Matched anywhere inside the model id by strstr.
  const char* pszModelPart;
  const char* pszPrinter;
};
// Searched in order; the first entry whose part occurs in the model id gives the printer.
constexpr ExamplePrinter kExamplePrinters[] = {
    {"kx230", "KX230"}, {"kx250e", "KX250E"}, {"kx270ne", "KX270NE"}};

constexpr char kVersion[] = "v 1.0";
constexpr char kNotice[] = "Adds and removes custom label formats of this driver.";

const char* ExamplePrinterName(const char* pszModel) {
  for (const ExamplePrinter& example : kExamplePrinters)
    if (std::strstr(pszModel, example.pszModelPart)) return example.pszPrinter;
  // Other models leave the -P value blank in the example lines.
  return "";
}

}  // namespace

void ShowPaperToolUsage(PaperToolArgs args) {
  const char* model = args.szModel;
  const char* printer = ExamplePrinterName(model);
  std::printf("===========================\n");
  std::printf(" LPRng Paper Size Tool (%s)\t%s\n", kVersion, kNotice);
  // The name limit shown is kCustomNameMax, the same bound AcceptLabelName enforces, so the text
  // follows it if it changes.
  std::printf(
      " Usage: labelsizer_xxxx -P KX-xxxx Printer Name [-n add a Lable Format Name (<=%d "
      "bytes) -w Media Width(unit:mm) -h Media Height(unit:mm)]/[-d delete Lable Format "
      "Name]\n",
      kCustomNameMax);
  std::printf(" For example:\n");
  std::printf(
      " 1. Add a new Label Format with \"New Label Format\" name and 29mm width and 70mm "
      "length:\n");
  // The doubled backslashes print as backslash-escaped spaces, so a shell passes New Label Format
  // as one argument.
  std::printf("\t\"labelsizer_%s -P %s -n New\\ Label\\ Format -w 29 -h 70\" [enter]\n\n", model,
              printer);
  std::printf(" 2. Remove the Label Format with \"New Label Format\" name:\n");
  std::printf("\t\"labelsizer_%s -P %s -d New\\ Label\\ Format\" [enter]\n\n", model, printer);
  std::printf("===========================\n");
}
