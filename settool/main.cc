// cvsettool: shows and changes a printer model's settings.
#include "settings_tool.h"

int main(int argc, char** argv) { return RunSettingsTool(argc, argv); }
