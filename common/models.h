// The printer models the driver serves, how a program name names one, and where each model's
// files live.
#pragma once

#include <span>
#include <string>

#include "install_root.h"

struct ModelEntry {
  const char* pszToken;    // three digits searched for in the program name
  const char* pszModelId;  // lower-case id that fills the path templates
};

// All models, in table order.
inline constexpr ModelEntry kModelTable[] = {
    {"130", "kx130"}, {"150", "kx150"},  {"170", "kx170"},   {"190", "kx190ps"},
    {"230", "kx230"}, {"250", "kx250e"}, {"270", "kx270ne"},
};

// The order in which each tool tries the tokens when a name holds more than one.
inline constexpr const char* kSettingsToolTrialOrder[] = {"130", "150", "190", "170",
                                                          "230", "250", "270"};
inline constexpr const char* kLabelToolTrialOrder[] = {"130", "150", "170", "190",
                                                       "230", "250", "270"};

// Path templates; every "%s" takes the model id.
inline constexpr char kCapabilityPathTemplate[] = CV_INSTALL_ROOT "/%s/inf/cv%sfunc";
inline constexpr char kSettingsPathTemplate[] = CV_INSTALL_ROOT "/%s/inf/cv%src";
inline constexpr char kPaperTablePathTemplate[] = CV_INSTALL_ROOT "/%s/inf/paperinf%s";
inline constexpr char kImagingAreaPathTemplate[] = CV_INSTALL_ROOT "/%s/inf/ImagingArea";
inline constexpr char kCompanionPathTemplate[] = CV_INSTALL_ROOT "/%s/lpd/mediareg";
inline constexpr char kInfFolderTemplate[] = CV_INSTALL_ROOT "/%s/inf";

// True when the program name holds any model token.
bool HasModelToken(const char* pszProgramName);

// The model id of the first token, in the given order, that the program name holds; null if none.
const char* FindModelId(const char* pszProgramName, std::span<const char* const> trialOrder);

// Fills a path template with the model id in every "%s".
std::string ModelPath(const char* pszTemplate, const char* pszModelId);
