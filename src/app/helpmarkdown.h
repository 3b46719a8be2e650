#pragma once

#include <QString>

// The description of the methods as the help window's Markdown reader must get it for the
// formulas to show as written: a "*" between two letters, digits or brackets ("C*e^(k*x)",
// "2*(a+b)") is a multiplication, which Markdown would take for emphasis ("Ce^(kx)" with "e^(k"
// in italics), so it is escaped. Code (fenced, indented or between backticks) and stars that
// open or close emphasis ("**bold**", "*per visit*") stay as they are.
QString helpMarkdown(const QString &markdown);
