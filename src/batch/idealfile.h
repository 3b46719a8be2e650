#pragma once

// The marks file moved to the workbook room, which the program links too.
#include "marksfile.h"
