/*
 * Turns file bytes into rows and rows back into bytes. Reading runs readFile, then parseBytes,
 * which calls decode, parse and removeTextMarks in that order. parse is one pass of a character
 * state machine whose two lambdas close fields and records. Writing runs toFileBytes through
 * markedAsText and format. The apostrophe added by markedAsText and taken away by removeTextMarks
 * lets a written cell read back unchanged.
 */
#include "Csv.h"

#include "AtomicFile.h"

#include "FileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace csv {

namespace {

// The texts of this file are translated under the context "Csv".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(Csv)
};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Decodes strictly: any byte sequence the encoding does not allow makes *ok false.
QString decodeStrictly(QStringConverter::Encoding encoding, QByteArrayView bytes, bool *ok)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return text;
}

bool startsWith(const QByteArray &bytes, const char *prefix, int n)
{
    return bytes.size() >= n && std::equal(prefix, prefix + n, bytes.constData());
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

QString decode(const QByteArray &bytes, bool *ok)
{
    // Byte-order marks are checked first and stripped. Bytes without one are tried as strict
    // UTF-8, so plain ASCII is taken as UTF-8 before GBK is ever tried.
    if (startsWith(bytes, "\xEF\xBB\xBF", 3))
        return decodeStrictly(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3), ok);
    if (startsWith(bytes, "\xFF\xFE", 2))
        return decodeStrictly(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2), ok);
    if (startsWith(bytes, "\xFE\xFF", 2))
        return decodeStrictly(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2), ok);
    QString text = decodeStrictly(QStringConverter::Utf8, bytes, ok);
    if (*ok)
        return text;
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    text = gbk.decode(bytes);
    *ok = gbk.isValid() && !gbk.hasError();
    return *ok ? text : QString();
}

QChar detectSeparator(const QString &text)
{
    const QChar candidates[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    int counts[3] = {0, 0, 0};
    bool quoted = false;
    // Only the first record counts: the loop stops at the first line break outside quotes. For
    // "a;b;c,d" the semicolon scores 2 and the comma 1, so ';' is chosen.
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted; // a doubled quote flips twice
        else if (!quoted && isLineBreak(c))
            break;
        else if (!quoted)
            for (int i = 0; i < 3; ++i)
                counts[i] += c == candidates[i];
    }
    int best = 0; // comma wins ties and the line without any separator
    for (int i = 1; i < 3; ++i)
        if (counts[i] > counts[best])
            best = i;
    return candidates[best];
}

bool startsLikeAFormula(const QString &cell)
{
    qsizetype i = 0;
    // All leading apostrophes are skipped, so "''=x" still counts. An empty cell, or one of
    // apostrophes only, does not.
    while (i < cell.size() && cell.at(i) == QLatin1Char('\''))
        ++i;
    return i < cell.size() && QStringLiteral("=+-@").contains(cell.at(i));
}

SheetRead parse(const QString &text, QChar separator)
{
    if (separator.isNull())
        separator = detectSeparator(text);
    SheetRead read;
    SheetRow row{1, {}};
    QString field;
    bool quoted = false; // inside a quoted field
    bool fieldStarted = false;
    int quoteRow = 0; // where the open quote began, for the message
    const auto endField = [&] {
        row.cells << field;
        field.clear();
        fieldStarted = false;
    };
    int emptyRows = 0; // empty rows not stored yet: only one with text after it makes them rows
    bool tooLong = false;
    const auto endRow = [&] {
        // A record that row.isEmpty() accepts, and whose pending field is blank after trimming, is
        // only counted. Its number is still used up, so later rows keep the numbers a spreadsheet
        // shows.
        if (row.isEmpty() && field.trimmed().isEmpty()) {
            // Counted, not stored: a file of a million empty lines costs no memory.
            ++emptyRows;
            field.clear();
            fieldStarted = false;
            row = SheetRow{row.number + 1, {}};
            return;
        }
        endField();
        // Pending empty rows count toward the limit, because storing this row stores them too.
        // With 9999 rows stored and none pending, the next row is kept; the one after it sets
        // tooLong and ends the scan.
        if (read.rows.size() + emptyRows >= MaxRows) {
            tooLong = true;
        } else {
            // Pending empty rows get the numbers just before this one. For row 1, two empty
            // records, then row 4, they are stored as 2 and 3.
            for (; emptyRows > 0; --emptyRows)
                read.rows << SheetRow{row.number - emptyRows, {}};
            read.rows << row;
        }
        row = SheetRow{row.number + 1, {}};
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && !tooLong; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote and both characters are
            // consumed. A single quote closes the field but leaves fieldStarted set.
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < n && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            // A quote opens a quoted field only as the field's first character. Later quotes are
            // kept as text, so "a"b" becomes ab".
            quoted = true;
            fieldStarted = true;
            quoteRow = row.number;
        } else if (c == separator) {
            endField();
        } else if (isLineBreak(c)) {
            // CRLF is one break. A lone CR or LF also ends the record, while LF followed by CR
            // makes two.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field += c; // text after a closing quote or a quote inside an unquoted field stays as it is
            fieldStarted = true;
        }
    }
    // A quote still open at the end voids the whole read: no rows are returned, only the message.
    if (quoted) {
        read.message = Tr::tr("第 %1 行的引号没有结束。").arg(quoteRow);
        read.rows.clear();
        return read;
    }
    if (!tooLong && (!row.cells.isEmpty() || !field.isEmpty() || fieldStarted))
        endRow(); // the last record without a line break after it
    if (tooLong) {
        read.message = Tr::tr("表格超过 %1 行，不作为表格读取。").arg(MaxRows);
        read.rows.clear();
    }
    return read;
}

SheetRead parseBytes(const QByteArray &bytes, const QString &fileName)
{
    bool ok = false;
    const QString text = decode(bytes, &ok);
    if (!ok)
        return {Tr::tr("文件“%1”既不是 UTF-8 也不是 GBK 编码的文本，无法读取。").arg(shown(fileName)), {}};
    SheetRead read = parse(text);
    // Parse messages get the file name in front. On failure the row list is empty, so
    // removeTextMarks changes nothing.
    if (!read.ok())
        read.message = Tr::tr("文件“%1”无法读取：%2").arg(shown(fileName), read.message);
    removeTextMarks(read); // the apostrophe a written file put before a formula-like cell is not part of it
    return read;
}

SheetRead readFile(const QString &path)
{
    if (const QString reason = unusableFileNameReason(path); !reason.isEmpty())
        return {reason, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Tr::tr("无法打开文件“%1”：%2").arg(shown(path), file.errorString()), {}};
    if (file.size() > MaxFileBytes)
        return {Tr::tr("文件“%1”超过 %2 MB，不作为表格读取。").arg(shown(path)).arg(MaxFileBytes / (1024 * 1024)), {}};
    // One byte past the limit is asked for, so a file that grew since the size check is caught
    // without reading all of it.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {Tr::tr("无法读取文件“%1”：%2").arg(shown(path), file.errorString()), {}};
    if (bytes.size() > MaxFileBytes) // it grew while we read it
        return {Tr::tr("文件“%1”超过 %2 MB，不作为表格读取。").arg(shown(path)).arg(MaxFileBytes / (1024 * 1024)), {}};
    return parseBytes(bytes, path);
}

QString format(const QList<QStringList> &rows, QChar separator, const QString &lineEnd)
{
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += separator;
            const QString &f = row.at(i);
            // Fields without a separator, quote or line break are written bare, leading spaces
            // included. a"b becomes "a""b".
            const bool needsQuotes = f.contains(separator) || f.contains(QLatin1Char('"')) ||
                                     f.contains(QLatin1Char('\n')) || f.contains(QLatin1Char('\r'));
            if (needsQuotes) {
                QString doubled = f;
                doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
                out += QLatin1Char('"') + doubled + QLatin1Char('"');
            } else {
                out += f;
            }
        }
        out += lineEnd;
    }
    return out;
}

QList<QStringList> markedAsText(const QList<QStringList> &rows)
{
    // Works on a copy. A cell that already has an apostrophe before a formula gets one more: "'=x"
    // is written "''=x" and reads back as "'=x".
    QList<QStringList> safe = rows;
    for (QStringList &row : safe)
        for (QString &cell : row)
            if (startsLikeAFormula(cell))
                cell.prepend(QLatin1Char('\''));
    return safe;
}

void removeTextMarks(SheetRead &read)
{
    // Only one apostrophe is removed, and only when it leads, after any others, to =, +, - or @.
    // So "'abc" stays as it is.
    for (SheetRow &row : read.rows)
        for (QString &cell : row.cells)
            if (cell.startsWith(QLatin1Char('\'')) && startsLikeAFormula(cell))
                cell.remove(0, 1);
}

QByteArray toFileBytes(const QList<QStringList> &rows)
{
    // Always comma-separated with CRLF, the defaults of format, behind the UTF-8 byte-order mark.
    return QByteArray("\xEF\xBB\xBF") + format(markedAsText(rows)).toUtf8();
}

QString writeFile(const QString &path, const QList<QStringList> &rows)
{
    return atomicfile::write(path, toFileBytes(rows)).message;
}

} // namespace csv
