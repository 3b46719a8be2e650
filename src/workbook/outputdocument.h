#pragma once

namespace xlsx {
// The writing side of the workbook layer.
class OutputDocument;
} // namespace xlsx
