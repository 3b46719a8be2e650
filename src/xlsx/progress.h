#pragma once

#include <functional>

// Reports how far a long read or write has come, in percent (0 to 100). Returning false asks the
// work to stop: it then fails with a "cancelled" message and leaves nothing behind.
using ProgressCallback = std::function<bool(int percent)>;
