#pragma once
// Outside text (a cell of an imported sheet, a value typed on the command line) as a message quotes it:
// control characters written as escapes, so a cell can neither move the terminal's cursor nor split a
// message over several lines, and a long text cut to its beginning, so a huge cell quoted by many
// messages costs nothing.
#include <QString>

namespace celltext {

// At most this many characters of a text are quoted.
inline constexpr int MaxQuoted = 40;

// text with \r, \n and \t written as such, every other control character as \xHH (\uHHHH past 0xFF), and
// everything past its first MaxQuoted characters replaced by "…".
QString quoted(const QString &text);

// text whole, with each backslash doubled and every control character escaped as quoted() escapes it: a
// field that keeps to its line of a tab-separated output and cannot act on the terminal that shows it
// (ESC, BEL, backspace), and that a reader can take back.
QString escapedField(const QString &text);

} // namespace celltext
