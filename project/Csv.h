#pragma once
// Comma-separated text as spreadsheet programs read and write it (RFC 4180): the one reader and writer for
// every sheet the program exchanges as text (the variable table, the devices sheet, copy and paste).
//
// Reading: UTF-8 with or without a byte-order mark, UTF-16 with a byte-order mark, otherwise GBK (what
// spreadsheet programs on Chinese systems write), told apart by whether the bytes are valid UTF-8. The
// separator (comma, semicolon or tab) is found on the header line. Quoted fields may hold separators,
// doubled quotes and line breaks. Every record becomes a row, empty ones too (but not those after the last
// row with text), and rows keep the numbers a spreadsheet shows; callers skip empty rows.
//
// Writing: UTF-8 with a byte-order mark (so spreadsheet programs do not take it for the local code page),
// fields quoted when they hold a separator, a quote or a line break, CRLF after every record.
#include "SheetRows.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace csv {

// Larger files are not read: a sheet of a few hundred rows is far below this.
inline constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;

// The text of a file's bytes; *ok is false (and the text empty) when the bytes are neither UTF-8 nor GBK.
QString decode(const QByteArray &bytes, bool *ok);

// The separator a header line uses: the most frequent of comma, semicolon and tab outside quotes; comma
// when there is none.
QChar detectSeparator(const QString &text);

// A sheet of more rows (empty rows at its end not counted) is not read: the variable table holds 128 entries
// and a batch names far fewer ports. It would cost memory for nothing.
inline constexpr int MaxRows = 10000;

// Splits text into rows. separator 0 means: detect it on the first line. The message (empty on success)
// names the row where a quoted field is left open.
SheetRead parse(const QString &text, QChar separator = QChar());

// Whether a spreadsheet program would run cell as a formula: it begins with =, +, - or @, after any
// apostrophes. A written file puts an apostrophe before such a cell (spreadsheets then show it as text), and
// reading a file takes exactly that apostrophe away again, so every cell reads back as it was written.
bool startsLikeAFormula(const QString &cell);

// rows with an apostrophe before every cell that starts like a formula: what a file or the clipboard carries,
// so a spreadsheet shows such a cell as text instead of running it.
QList<QStringList> markedAsText(const QList<QStringList> &rows);
// Takes away exactly the apostrophe markedAsText put before a formula-like cell.
void removeTextMarks(SheetRead &read);

// Decodes and parses the bytes of a file (an apostrophe before a formula-like cell removed); fileName is
// used in messages only.
SheetRead parseBytes(const QByteArray &bytes, const QString &fileName);

// Reads and parses the file at path.
SheetRead readFile(const QString &path);

// rows as text with the separator between fields and lineEnd after every row, quoted as RFC 4180 says.
QString format(const QList<QStringList> &rows, QChar separator = QLatin1Char(','),
               const QString &lineEnd = QStringLiteral("\r\n"));

// The bytes of a CSV file: byte-order mark, UTF-8, commas, CRLF, an apostrophe before every cell that
// starts like a formula.
QByteArray toFileBytes(const QList<QStringList> &rows);

// Creates or replaces the file at path through a temporary file; on failure returns a message naming the
// file, and the previous file is left as it was.
QString writeFile(const QString &path, const QList<QStringList> &rows);

} // namespace csv
