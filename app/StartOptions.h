#pragma once
// The command line of cloudcfg: [--lang zh|en] [--version] [-h|--help] [FILE].
#include "Language.h"

#include <optional>

struct StartOptions {
    LanguageOption language;
    QString projectFile; // a project file named on the command line (the desktop entry passes one)
};

// Answers --version and --help on standard output without opening a window (so they work without a
// display), in the chosen language. Returns the exit status when the program should end here.
std::optional<int> answerInformationOptions(int &argc, char **argv);

// Reads the arguments left once the application object has taken its own (such as -platform) and installs
// the chosen language. Prints the problem and returns the exit status when they are wrong.
std::optional<int> applyStartOptions(const QStringList &arguments, StartOptions &options);
