// labelsizer: adds and deletes a printer model's custom label formats.
#include "label_tool.h"

int main(int argc, char** argv) { return RunLabelTool(argc, argv); }
