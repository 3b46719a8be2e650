#pragma once

#include <memory>

class QSettings;

// The user's own settings of the program (where the window was left, the files opened last),
// apart from config.ini. Only a program that has named itself keeps them, so that a window made
// by a test writes nothing there: none then.
std::unique_ptr<QSettings> userSettings();
