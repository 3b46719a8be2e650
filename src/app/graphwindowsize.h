// The size of a new graph window ("Show graph"), which the graph area must hold whole.
#pragma once

#include <QSize>

// The least a new graph window takes, frame and title bar included.
constexpr QSize kGraphWindowMinimum(715, 415);

// The size a new graph window opens at: a window of the same build as "Show graph" makes.
QSize graphWindowSize();
