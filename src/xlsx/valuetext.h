#pragma once

#include <QString>
#include <QVariant>

namespace xlsx {

// The text of a cell as read() gives it: a text cell's own text; a number in the fewest digits
// that read back to the same double, in decimal form while that needs at most five zeros after
// the digits or three after the point, else in exponent form: 17, 17.5, 100000, 1234567, 0.0001,
// 1e+06, 1e-05; zero is 0 whatever its sign. Qt 6 turns a double into the exponent form as soon
// as that is shorter (1e+05, 1e-04); an ID must read the same whatever the toolkit.
QString cellText(const QVariant &cell);
QString shortestText(double value);

} // namespace xlsx
