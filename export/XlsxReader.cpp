/*
 * Reads the first worksheet of an .xlsx package into numbered rows of cell texts. WorkbookReader
 * opens the zip and finds the main workbook part through the package relationships. It takes the
 * first sheet's relationship id and resolves that sheet and the shared-strings part through the
 * workbook's own relationships. It then reads the shared strings and the sheet. Every part read
 * draws on one unpack budget for the whole file, and cells held, gaps included, count against
 * MaxCells. The two large parts are parsed with PlainXml first and again with QXmlStreamReader
 * when that refuses. The first failing step's sentence becomes the result's message, with the rows
 * cleared.
 */
#include "XlsxReader.h"

#include "FileName.h"
#include "PlainXml.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <optional>

namespace xlsxreader {

namespace {

// The texts of this file are translated under the context "XlsxReader".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(XlsxReader)
};

constexpr int MaxColumn = 16384; // XFD, the last column a spreadsheet has
// The last row a spreadsheet has. A row number or cell reference beyond it is refused as damaged.
constexpr int MaxRow = 1048576;
constexpr qint64 MaxCells = 1000000; // cells held in memory, gaps included

// Uses three significant digits, so 104857600 bytes shows as "100" and 1500000 bytes as "1.43".
QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024.0 * 1024.0), 'g', 3);
}

// Only internal relationships are kept: relationships() drops those whose TargetMode is External.
struct Relationship {
    QString id;
    QString type;
    QString target; // part name, resolved
};

// The folder of a part name ("xl/workbook.xml" -> "xl").
QString folderOf(const QString &part)
{
    // A part with no slash lies at the package root and gets an empty folder.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// The relationships part that belongs to a part ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels").
QString relationshipsOf(const QString &part)
{
    // For an empty part the folder and name are both empty, giving "_rels/.rels". This is how
    // workbookPart reaches the package's own relationships by passing QString().
    const QString folder = folderOf(part);
    const QString name = folder.isEmpty() ? part : part.mid(folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + name +
           QStringLiteral(".rels");
}

// A relationship target as a part name: relative to the source's folder, or absolute from the package root.
QString resolveTarget(const QString &sourceFolder, const QString &target)
{
    // For example, from folder "xl", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml"
    // and "/xl/styles.xml" becomes "xl/styles.xml".
    const QString joined = target.startsWith(QLatin1Char('/'))
                               ? target.mid(1)
                               : (sourceFolder.isEmpty() ? target : sourceFolder + QLatin1Char('/') + target);
    QStringList parts;
    for (const QString &segment : joined.split(QLatin1Char('/'))) {
        // A ".." at the root is dropped rather than kept, so "xl" with "../../a" resolves to "a"
        // and a target never climbs above the package root. Empty and "." segments vanish.
        if (segment == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!segment.isEmpty() && segment != QLatin1String(".")) {
            parts << segment;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// Spreadsheet programs write characters XML cannot hold as _xHHHH_ (and a literal "_x" as _x005F_x).
QString unescapeText(const QString &text)
{
    // Most texts hold no escape and are returned without running the expression.
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    // Each match consumes its closing underscore. "_x005F_x0041_" therefore becomes "_x0041_":
    // once "_x005F_" turns into '_', the rest no longer starts with "_x".
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// A number as a spreadsheet shows it in general format: whole numbers without a fraction.
QString numberText(const QString &raw)
{
    bool ok = false;
    const double value = raw.trimmed().toDouble(&ok);
    // A text that is no finite number, such as "#N/A" or "inf", is returned as it came, untrimmed.
    if (!ok || !std::isfinite(value))
        return raw;
    // For example, "3.0" gives "3" and "1E2" gives "100". Whole values from 1e15 up fall through
    // to the 15-digit form, where 1e15 is written "1e+15".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// "B3" -> column 2, row 3 (1-based). False for anything that is not a cell reference on the sheet.
bool parseReference(QStringView reference, int *column, int *row)
{
    qsizetype i = 0;
    qint64 c = 0;
    // Letters must come first and be ASCII. "AA10" gives column 27, and the limit checks stop the
    // loop before a long run of letters or digits can overflow.
    for (; i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128; ++i) {
        c = c * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        if (c > MaxColumn)
            return false;
    }
    qint64 r = 0;
    const qsizetype digitsFrom = i;
    for (; i < reference.size() && reference[i].isDigit() && reference[i].unicode() < 128; ++i) {
        r = r * 10 + (reference[i].unicode() - '0');
        if (r > MaxRow)
            return false;
    }
    // A reference is refused if it lacks letters or digits, has anything after the digits, or
    // names row 0. "$B$3", "B0", "B" and "3" all fail, and the outputs are written only on
    // success.
    if (c == 0 || i == digitsFrom || i != reference.size() || r == 0)
        return false;
    *column = int(c);
    *row = int(r);
    return true;
}

// An attribute of the current start element, by its qualified name, from either reader.
QString attributeOf(const QXmlStreamReader &xml, QLatin1StringView name)
{
    // Both overloads let the templated readers ask for an attribute the same way, whichever parser
    // they were instantiated with.
    return xml.attributes().value(name).toString();
}
QString attributeOf(const PlainXml &xml, QLatin1StringView name)
{
    return xml.attribute(name);
}

// The text of a rich-text container (<si> or <is>): its <t> and the <t> of its runs, without the phonetic
// guide (<rPh>) that East Asian spreadsheets add. The reader stands on the container's start.
template <typename Xml> QString richText(Xml &xml)
{
    QString text;
    // The loop ends when the container's end element is reached, so the reader is left on that
    // end. Children other than <t> and <r>, such as <rPh>, are skipped whole.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("t")) {
            text += xml.readElementText();
        } else if (xml.name() == QLatin1String("r")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("t"))
                    text += xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // Unescaping runs once over the joined text.
    return unescapeText(text);
}

// Reads one workbook; every failing step leaves its sentence in message.
class WorkbookReader {
public:
    // One reader serves one file. The archive, the unpacked count and the cell count accumulate
    // across all its parts, which is why copying is deleted.
    WorkbookReader(const QString &fileName, qint64 limit) : fileName(QDir::toNativeSeparators(fileName)), limit(limit)
    {
    }
    WorkbookReader(const WorkbookReader &) = delete;
    WorkbookReader &operator=(const WorkbookReader &) = delete;

    SheetRead read(const QByteArray &bytes);

    // One part's bytes read with one reader, for the tests of the two readers.
    template <typename Xml> std::optional<SheetRows> sheetFrom(const QByteArray &bytes, const QStringList &shared)
    {
        Xml xml(bytes);
        SheetRows rows;
        return readSheetWith(xml, QString(), shared, rows) ? std::optional(rows) : std::nullopt;
    }
    template <typename Xml> std::optional<QStringList> stringsFrom(const QByteArray &bytes)
    {
        Xml xml(bytes);
        QStringList strings;
        return readStrings(xml, QString(), strings) ? std::optional(strings) : std::nullopt;
    }

private:
    bool openArchive(const QByteArray &bytes);
    bool has(const QString &part) const;
    std::optional<QByteArray> part(const QString &name);
    std::optional<QList<Relationship>> relationships(const QString &sourcePart);
    std::optional<QString> workbookPart();
    std::optional<QString> firstSheetId(const QString &workbook);
    std::optional<QStringList> sharedStrings(const QString &name);
    bool readSheet(const QString &name, const QStringList &shared, SheetRows &rows);

    // The two big parts are read with PlainXml first; where it refuses a part, the part is read again with
    // QXmlStreamReader, which also words any error. So these read with either.
    template <typename Xml> bool readStrings(Xml &xml, const QString &name, QStringList &strings);
    template <typename Xml>
    bool readSheetWith(Xml &xml, const QString &name, const QStringList &shared, SheetRows &rows);
    template <typename Xml> bool readCell(Xml &xml, const QStringList &shared, QString &value);
    bool placeCell(std::map<int, QStringList> &rows, int row, int column, const QString &value);

    // Returns false so that a failing step can end with return fail(...). The latest sentence
    // replaces any earlier one.
    bool fail(const QString &text)
    {
        message = text;
        return false;
    }
    bool notAWorkbook(const QString &missing)
    {
        return fail(Tr::tr("文件“%1”不是 .xlsx 工作簿：其中没有“%2”。").arg(fileName, missing));
    }
    bool damaged(const QString &reason)
    {
        return fail(Tr::tr("文件“%1”已损坏，不能作为 .xlsx 工作簿读取：%2").arg(fileName, reason));
    }
    bool xmlFailed(const QXmlStreamReader &xml, const QString &partName, const QString &reason = {})
    {
        // The reason given wins over the reader's own error text. The reader's current line is
        // appended either way.
        return fail(Tr::tr("文件“%1”中的“%2”已损坏：%3（第 %4 行）。")
                        .arg(fileName, partName, reason.isEmpty() ? xml.errorString() : reason)
                        .arg(xml.lineNumber()));
    }
    // The plain reader's failure says nothing: the part is read again with QXmlStreamReader.
    bool xmlFailed(const PlainXml &, const QString &, const QString & = {}) { return false; }

    QString fileName;
    // The most bytes all parts together may unpack to.
    qint64 limit;
    qint64 unpacked = 0; // bytes unpacked so far, all parts together
    // Cells held so far, gaps included, checked against MaxCells in placeCell.
    qint64 cells = 0;
    std::optional<ZipArchive> archive;
    QString message;
};

bool WorkbookReader::openArchive(const QByteArray &bytes)
{
    archive.emplace(bytes);
    switch (archive->problem()) {
    case ZipArchive::Problem::None:
        return true;
    case ZipArchive::Problem::NoDirectory:
        return fail(Tr::tr("文件“%1”不是 .xlsx 工作簿，或者已经损坏（找不到 zip 压缩包的目录）。").arg(fileName));
    case ZipArchive::Problem::Unsupported:
        return damaged(Tr::tr("分卷的 zip 压缩包"));
    // Every other archive problem is reported as an incomplete or contradictory directory.
    default:
        return damaged(Tr::tr("zip 压缩包的目录不完整或自相矛盾"));
    }
}

bool WorkbookReader::has(const QString &part) const
{
    // Looks the part up by its exact UTF-8 name, so letter case matters.
    return archive->find(part.toUtf8()) != nullptr;
}

std::optional<QByteArray> WorkbookReader::part(const QString &name)
{
    const ZipArchive::Entry *entry = archive->find(name.toUtf8());
    if (!entry) {
        notAWorkbook(name);
        return std::nullopt;
    }
    // Counted as it comes: the size in the archive's directory is the archive's claim, not a fact.
    qint64 budget = limit - unpacked;
    ZipArchive::Problem problem = ZipArchive::Problem::None;
    std::optional<QByteArray> data = archive->read(*entry, budget, &problem);
    if (data) {
        unpacked = limit - budget;
        return data;
    }
    QString reason;
    switch (problem) {
    case ZipArchive::Problem::TooLarge:
        // The sentence names the whole limit, not what was left of it for this part.
        fail(Tr::tr("文件“%1”解压后超过 %2 MB，不予读取。").arg(fileName, megabytes(limit)));
        return std::nullopt;
    case ZipArchive::Problem::Unsupported:
        reason = Tr::tr("加密的或以不支持的方式压缩的部件");
        break;
    case ZipArchive::Problem::BadData:
        reason = Tr::tr("压缩的数据有错");
        break;
    case ZipArchive::Problem::WrongCrc:
        reason = Tr::tr("CRC 校验不符");
        break;
    default:
        reason = Tr::tr("部件的文件头与目录不符");
        break;
    }
    damaged(Tr::tr("%1（%2）").arg(reason, name));
    return std::nullopt;
}

std::optional<QList<Relationship>> WorkbookReader::relationships(const QString &sourcePart)
{
    const QString name = relationshipsOf(sourcePart);
    const std::optional<QByteArray> bytes = part(name);
    if (!bytes)
        return std::nullopt;
    QList<Relationship> found;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        // Any document type definition refuses the part, whatever it declares.
        if (xml.readNext() == QXmlStreamReader::DTD) {
            xmlFailed(xml, name, Tr::tr("含有文档类型定义"));
            return std::nullopt;
        }
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        found << Relationship{a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                              resolveTarget(folderOf(sourcePart), a.value(QLatin1String("Target")).toString())};
    }
    if (xml.hasError()) {
        xmlFailed(xml, name);
        return std::nullopt;
    }
    return found;
}

// The workbook part the package names as its main document; xl/workbook.xml when the package has no
// relationships of its own.
std::optional<QString> WorkbookReader::workbookPart()
{
    const QString packageRelationships = QStringLiteral("_rels/.rels");
    // A package without its own relationships must hold the usual workbook part, or it is not a
    // workbook.
    if (!has(packageRelationships)) {
        const QString usual = QStringLiteral("xl/workbook.xml");
        if (!has(usual)) {
            notAWorkbook(usual);
            return std::nullopt;
        }
        return usual;
    }
    const std::optional<QList<Relationship>> rels = relationships(QString());
    if (!rels)
        return std::nullopt;
    // The type is matched by its ending, so any namespace prefix is accepted. The first such
    // relationship whose target exists in the archive is taken.
    for (const Relationship &r : *rels)
        if (r.type.endsWith(QLatin1String("/officeDocument")) && has(r.target))
            return r.target;
    notAWorkbook(QStringLiteral("xl/workbook.xml"));
    return std::nullopt;
}

// The relationship id of the first sheet in the workbook's sheet list.
std::optional<QString> WorkbookReader::firstSheetId(const QString &workbook)
{
    const std::optional<QByteArray> bytes = part(workbook);
    if (!bytes)
        return std::nullopt;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::DTD) {
            xmlFailed(xml, workbook, Tr::tr("含有文档类型定义"));
            return std::nullopt;
        }
        // Only the first <sheet> is looked at. If it has no namespaced id, the workbook is refused
        // rather than trying a later sheet.
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        // r:id, whichever prefix and relationships namespace (transitional or strict) the writer used.
        for (const QXmlStreamAttribute &a : xml.attributes())
            if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                return a.value().toString();
        xmlFailed(xml, workbook, Tr::tr("工作表没有关系编号"));
        return std::nullopt;
    }
    // Reaching the end with no error means the list held no sheet at all.
    if (xml.hasError())
        xmlFailed(xml, workbook);
    else
        fail(Tr::tr("文件“%1”的工作簿中没有工作表。").arg(fileName));
    return std::nullopt;
}

std::optional<QStringList> WorkbookReader::sharedStrings(const QString &name)
{
    const std::optional<QByteArray> bytes = part(name);
    if (!bytes)
        return std::nullopt;
    QStringList strings;
    // The plain reader is tried first. On its refusal the list is cleared and the part is parsed
    // again, so a half-read list never leaks into the result.
    PlainXml plain(*bytes);
    if (readStrings(plain, name, strings))
        return strings;
    strings.clear();
    QXmlStreamReader xml(*bytes);
    if (!readStrings(xml, name, strings))
        return std::nullopt;
    return strings;
}

template <typename Xml> bool WorkbookReader::readStrings(Xml &xml, const QString &name, QStringList &strings)
{
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::DTD)
            return xmlFailed(xml, name, Tr::tr("含有文档类型定义"));
        // Each <si> adds one entry, so its position in the part is the index that cells of type
        // "s" refer to.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << richText(xml);
    }
    if (xml.hasError())
        return xmlFailed(xml, name);
    return true;
}

// The text of one cell; the reader stands on <c> and ends on its end.
template <typename Xml> bool WorkbookReader::readCell(Xml &xml, const QStringList &shared, QString &value)
{
    const QString type = attributeOf(xml, QLatin1StringView("t"));
    QString raw;
    bool inlineString = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("v")) {
            raw = xml.readElementText();
        } else if (xml.name() == QLatin1String("is")) {
            raw = richText(xml);
            inlineString = true;
        } else {
            // Children other than <v> and <is> are skipped, including <f> and any extension
            // elements.
            xml.skipCurrentElement(); // the formula <f>: its cached result is in <v>
        }
    }
    if (xml.hasError())
        return false;
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = raw.trimmed().toInt(&ok);
        // A cell naming a missing shared string fails the sheet. With no shared-strings part in
        // the workbook, every "s" cell fails this way.
        if (!ok || index < 0 || index >= shared.size()) {
            // The raised error becomes the reader's error, which readSheetWith then reports for
            // the part.
            xml.raiseError(Tr::tr("共享字符串编号“%1”不存在").arg(raw));
            return false;
        }
        value = shared.at(index);
    } else if (type == QLatin1String("inlineStr") || inlineString) {
        value = raw;
    } else if (type == QLatin1String("b")) {
        // Only a trimmed "1" is TRUE. Every other value, including an empty one, reads as FALSE.
        value = raw.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d")) {
        value = unescapeText(raw);
    } else {
        // Cells without a type, or of type "n", are numbers shown in general format. An empty <v>
        // stays empty.
        value = raw.isEmpty() ? raw : numberText(raw);
    }
    return true;
}

bool WorkbookReader::placeCell(std::map<int, QStringList> &rows, int row, int column, const QString &value)
{
    // A row that is not yet in the map is created here.
    QStringList &line = rows[row];
    if (line.size() < column) {
        // Only growth is counted. A first value in column 5 of a new row adds 5, and a later value
        // in column 3 of that row adds nothing.
        cells += column - line.size(); // the gaps cost memory too: counted before they are made
        if (cells > MaxCells)
            return fail(Tr::tr("文件“%1”的工作表太大（超过 %2 个单元格），不予读取。").arg(fileName).arg(MaxCells));
        line.resize(column);
    }
    // Columns are 1-based, so column 1 fills index 0. A second value for the same cell replaces
    // the first.
    line[column - 1] = value;
    return true;
}

bool WorkbookReader::readSheet(const QString &name, const QStringList &shared, SheetRows &rows)
{
    const std::optional<QByteArray> bytes = part(name);
    if (!bytes)
        return false;
    // The plain pass may already have counted cells and written a message. Both are reset so the
    // second pass starts as the first did, and a sheet that truly exceeds MaxCells fails again
    // there.
    const qint64 cellsBefore = cells;
    PlainXml plain(*bytes);
    if (readSheetWith(plain, name, shared, rows))
        return true;
    rows.clear();
    cells = cellsBefore;
    message.clear();
    QXmlStreamReader xml(*bytes);
    return readSheetWith(xml, name, shared, rows);
}

template <typename Xml>
bool WorkbookReader::readSheetWith(Xml &xml, const QString &name, const QStringList &shared, SheetRows &rows)
{
    std::map<int, QStringList> byNumber;
    int row = 0;
    int column = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::DTD)
            return xmlFailed(xml, name, Tr::tr("含有文档类型定义"));
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            // r may be left out; the row then follows the one before.
            const QString r = attributeOf(xml, QLatin1StringView("r"));
            bool ok = true;
            // A row without r follows the one before, and column restarts at 0 for its cells.
            row = r.isEmpty() ? row + 1 : r.toInt(&ok);
            if (!ok || row < 1 || row > MaxRow)
                return xmlFailed(xml, name, Tr::tr("行号“%1”无效").arg(r));
            column = 0;
        } else if (xml.name() == QLatin1String("c")) {
            const QString reference = attributeOf(xml, QLatin1StringView("r"));
            int cellRow = row;
            // A cell without a reference takes the next column of the current row. A cell with one
            // takes both row and column from it, which may differ from the enclosing <row>.
            if (reference.isEmpty())
                ++column; // a cell without a reference follows the one before
            else if (!parseReference(reference, &column, &cellRow))
                return xmlFailed(xml, name, Tr::tr("单元格引用“%1”无效").arg(reference));
            // A referenceless cell before any <row> has row 0 and is refused. So is a
            // referenceless cell that would step past column 16384.
            if (cellRow < 1 || column > MaxColumn)
                return xmlFailed(xml, name, Tr::tr("单元格不在任何行中"));
            QString value;
            if (!readCell(xml, shared, value))
                return xmlFailed(xml, name);
            // Empty values are not placed, so a row whose cells are all empty does not appear in
            // the result.
            if (!value.isEmpty() && !placeCell(byNumber, cellRow, column, value))
                return false;
        }
    }
    if (xml.hasError())
        return xmlFailed(xml, name);
    // The map yields rows in ascending number, even when the XML lists them out of order.
    for (auto &[number, cells] : byNumber)
        rows << SheetRow{number, std::move(cells)};
    return true;
}

SheetRead WorkbookReader::read(const QByteArray &bytes)
{
    SheetRead result;
    if (!openArchive(bytes)) {
        result.message = message;
        return result;
    }
    const auto readAll = [&]() -> bool {
        const std::optional<QString> workbook = workbookPart();
        if (!workbook)
            return false;
        const std::optional<QString> sheetId = firstSheetId(*workbook);
        if (!sheetId)
            return false;
        const std::optional<QList<Relationship>> rels = relationships(*workbook);
        if (!rels)
            return false;
        QString sheet;
        QString strings;
        // The sheet is found by id. Every relationship whose type ends in /sharedStrings replaces
        // the one found before, so the last one listed is used.
        for (const Relationship &r : *rels) {
            if (r.id == *sheetId)
                sheet = r.target;
            else if (r.type.endsWith(QLatin1String("/sharedStrings")))
                strings = r.target;
        }
        if (sheet.isEmpty())
            return notAWorkbook(Tr::tr("第一个工作表"));
        QStringList shared;
        // Without a shared-strings part the list stays empty.
        if (!strings.isEmpty()) {
            const std::optional<QStringList> read = sharedStrings(strings);
            if (!read)
                return false;
            shared = *read;
        }
        return readSheet(sheet, shared, result.rows);
    };
    if (!readAll()) {
        // Rows from a failed read are cleared, so a result carries either rows or a message.
        result.rows.clear();
        result.message = message;
    }
    return result;
}

} // namespace

SheetRead readBytes(const QByteArray &archive, const QString &fileName, qint64 unpackLimit)
{
    // A fresh reader per call, so budgets and counts never carry over between files.
    WorkbookReader reader(fileName, unpackLimit);
    return reader.read(archive);
}

SheetRead readFile(const QString &path, qint64 unpackLimit)
{
    if (const QString reason = unusableFileNameReason(path); !reason.isEmpty())
        return {reason, {}};
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Tr::tr("无法打开文件“%1”：%2").arg(shown, file.errorString()), {}};
    // The file itself must fit within the unpack limit before anything is unpacked from it.
    if (file.size() > unpackLimit)
        return {Tr::tr("文件“%1”超过 %2 MB，不作为工作簿读取。").arg(shown, megabytes(unpackLimit)), {}};
    // One byte more than the limit is asked for, so a file that grew after the size check shows up
    // below.
    const QByteArray bytes = file.read(unpackLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return {Tr::tr("无法读取文件“%1”：%2").arg(shown, file.errorString()), {}};
    if (bytes.size() > unpackLimit) // it grew while we read it
        return {Tr::tr("文件“%1”超过 %2 MB，不作为工作簿读取。").arg(shown, megabytes(unpackLimit)), {}};
    return readBytes(bytes, path, unpackLimit);
}

namespace detail {

std::optional<SheetRows> sheetPart(const QByteArray &xml, const QStringList &shared, Parser parser)
{
    // An empty file name and the default limit are used. With Parser::Plain, a refusal gives
    // nullopt with no fallback and no message, so each parser can be checked on its own.
    WorkbookReader reader(QString(), DefaultUnpackLimit);
    return parser == Parser::Plain ? reader.sheetFrom<PlainXml>(xml, shared)
                                   : reader.sheetFrom<QXmlStreamReader>(xml, shared);
}

std::optional<QStringList> sharedStringsPart(const QByteArray &xml, Parser parser)
{
    WorkbookReader reader(QString(), DefaultUnpackLimit);
    return parser == Parser::Plain ? reader.stringsFrom<PlainXml>(xml) : reader.stringsFrom<QXmlStreamReader>(xml);
}

} // namespace detail

} // namespace xlsxreader
