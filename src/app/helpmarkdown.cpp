/*
 * Goes through Markdown text line by line and puts a backslash before a star that stands between
 * two operands. helpMarkdown() carries the state from line to line (the open fence, whether the
 * line before was blank or code) and hands escapedLine() just the lines that are neither blank nor
 * code. Within such a line escapedLine() steps over backslash pairs and code spans.
 */
#include "helpmarkdown.h"

#include <QStringList>

namespace {

bool endsFactor(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char(')'); }
bool startsFactor(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('('); }

// A tab runs to the next multiple of four columns: two spaces and a tab give 2 + (4 - 2) = 4.
int indentOf(const QString &line)
{
    int columns = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char(' '))
            ++columns;
        else if (c == QLatin1Char('\t'))
            columns += 4 - columns % 4;
        else
            break;
    }
    return columns;
}

bool isBlank(const QString &line) { return line.trimmed().isEmpty(); }

// The fence a line opens or closes ("```" or "~~~", three or more), empty for none.
QString fenceOf(const QString &line)
{
    // Four columns of indent make a line indented code, so its backticks open no fence.
    if (indentOf(line) > 3)
        return QString();
    const QString text = line.trimmed();
    if (text.isEmpty() || (text.at(0) != QLatin1Char('`') && text.at(0) != QLatin1Char('~')))
        return QString();
    int length = 0;
    while (length < text.size() && text.at(length) == text.at(0))
        ++length;
    return length >= 3 ? text.left(length) : QString();
}

int runOf(const QString &line, int from, QChar c)
{
    int end = from;
    while (end < line.size() && line.at(end) == c)
        ++end;
    return end - from;
}

QString escapedLine(const QString &line)
{
    QString out;
    out.reserve(line.size() + 8);
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // A backslash and the character after it are copied as a pair: a star escaped already gets
        // no second backslash, and an escaped backtick opens no code span.
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            out += c;
            out += line.at(++i);
            continue;
        }
        if (c == QLatin1Char('`')) {
            // A code span runs to the next run of as many backticks; without one they are text.
            const int ticks = runOf(line, i, c);
            int close = i + ticks;
            while (close < line.size()) {
                if (line.at(close) == c) {
                    const int run = runOf(line, close, c);
                    if (run == ticks)
                        break;
                    close += run;
                } else {
                    ++close;
                }
            }
            const int end = close < line.size() ? close + ticks : i + ticks;
            out += line.mid(i, end - i);
            // The loop's own step moves on to end: for "`a*b`" close is 4, end is 5 and i becomes
            // 4.
            i = end - 1;
            continue;
        }
        // In "a**b" neither star is escaped, as each has the other for a neighbour.
        if (c == QLatin1Char('*') && i > 0 && i + 1 < line.size() && endsFactor(line.at(i - 1))
            && startsFactor(line.at(i + 1))) {
            out += QLatin1String("\\*");
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

QString helpMarkdown(const QString &markdown)
{
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    QStringList out;
    out.reserve(lines.size());
    QString openFence;
    // The start of the text counts as a blank line, so an indented first line is code.
    bool previousBlank = true;
    bool previousCode = false;
    for (const QString &line : lines) {
        if (!openFence.isEmpty()) {
            const QString fence = fenceOf(line);
            // Only a bare run of the same character, at least as long as the opening one, closes
            // the block: after "```" a line "```cpp" is still content.
            if (!fence.isEmpty() && fence.at(0) == openFence.at(0) && fence.size() >= openFence.size()
                && line.trimmed() == fence)
                openFence.clear();
            out.append(line);
            previousBlank = false;
            continue;
        }
        const QString fence = fenceOf(line);
        if (!fence.isEmpty()) {
            openFence = fence;
            out.append(line);
            previousBlank = false;
            previousCode = false;
            continue;
        }
        // An indented line after a blank one, or after code, is code; an indented continuation
        // of a list item read as code only keeps its stars as they were.
        const bool blank = isBlank(line);
        const bool code = !blank && indentOf(line) >= 4 && (previousBlank || previousCode);
        out.append(code || blank ? line : escapedLine(line));
        if (!blank)
            previousCode = code;
        previousBlank = blank;
    }
    return out.join(QLatin1Char('\n'));
}
