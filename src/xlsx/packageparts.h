#pragma once

#include <ctime>
#include <string>
#include <vector>

// The parts of a workbook package that hold only cells, apart from the worksheets' rows: the
// same texts as libxlsxwriter writes for such a workbook, so that both writers give files that
// spreadsheet programs treat alike. Sheet names are UTF-8.
namespace xlsx {

std::string contentTypesPart(int sheets);
std::string rootRelationshipsPart();
std::string workbookRelationshipsPart(int sheets);
std::string workbookPart(const std::vector<std::string> &sheetNames);
std::string stylesPart();
std::string themePart();
std::string corePropertiesPart(std::time_t created);
std::string appPropertiesPart(const std::vector<std::string> &sheetNames);

// A worksheet up to its rows, and after them. The dimension is the range the cells cover ("A1"
// for none); a sheet without cells has an empty sheetData element.
std::string worksheetStart(bool firstSheet, const std::string &dimension, bool hasCells);
std::string worksheetEnd(bool hasCells);

} // namespace xlsx
