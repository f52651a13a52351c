#include "CommissioningReport.h"

#include "TableCheck.h"

#include "AtomicFile.h"
#include "DownloadPlan.h"
#include "OpenedSettings.h"
#include "RecordQueue.h"
#include "RecordStore.h"
#include "RowTexts.h"
#include "SettingsFields.h"
#include "VariableRules.h"

#include "CellText.h"
#include "ProjectFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

// The texts of this file are translated under the context "CommissioningReport".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(CommissioningReport)
};

// The report before it is laid out: headings, paragraphs and tables, in order.
struct Block {
    enum class Kind { Title, Heading, Paragraph, Table } kind = Kind::Paragraph;
    QString text;
    QStringList header;
    QList<QStringList> rows;
};

using Blocks = QList<Block>;

Block heading(const QString &text)
{
    return {Block::Kind::Heading, text, {}, {}};
}

Block paragraph(const QString &text)
{
    return {Block::Kind::Paragraph, text, {}, {}};
}

Block tableBlock(const QStringList &header, const QList<QStringList> &rows)
{
    return {Block::Kind::Table, {}, header, rows};
}

// Outside text as a cell shows it: its lines kept, other control characters escaped, cut to limit
// characters with "…" (a device can answer kilobytes).
QString cellText(const QString &text, int limit = ReportCellCharacters)
{
    QStringList lines;
    for (const QString &line : text.trimmed().split(QLatin1Char('\n')))
        lines << celltext::escapedField(QString(line).remove(QLatin1Char('\r')));
    QString shown = lines.join(QChar::LineSeparator);
    if (shown.size() > limit)
        shown = shown.left(limit - 1) + QChar(0x2026);
    return shown;
}

Blocks settingsSection(const ReportContents &c)
{
    const TProjectSettings masked = withSecretsMasked(c.settings);
    const quint16 w = c.settings.SerialWord;
    const int parity = serialword::parityItem(w);
    QList<QStringList> rows{{Tr::tr("PLC 串口"), QStringLiteral("%1, %2, %3, %4")
                                                     .arg(serialword::baudText(w), serialword::dataBitsText(w),
                                                          parity >= 0 && parity < int(std::size(ParityItems))
                                                              ? QString::fromLatin1(ParityItems[parity])
                                                              : QString(),
                                                          serialword::stopBitsText(w))}};
    for (const SettingsField &field : settingsFields()) {
        // The head's numbers and the selected protocol's block: what a download sends.
        if (field.protocol >= 0 && field.protocol != c.settings.CloudProtocol)
            continue;
        const QLatin1String name(field.name);
        if (name == QLatin1String("SerialWord"))
            continue;
        // A field without a label of its own (the TCP registration packet beside its check box) goes by name.
        const QString label = field.shownMessageLabel();
        // The protocol by the name the window's box gives it, not its number in the file.
        const QString value = name == QLatin1String("CloudProtocol")
                                  ? projectfile::protocolName(c.settings.CloudProtocol)
                                  : settingText(masked, field);
        rows.append({label.isEmpty() ? field.qualifiedName() : label, cellText(value)});
    }
    return {heading(Tr::tr("项目设置")), tableBlock({Tr::tr("设置"), Tr::tr("值")}, rows)};
}

Blocks variablesSection(const ReportContents &c)
{
    QList<QStringList> rows;
    for (int i = 0; i < c.table.Count; ++i) {
        QStringList texts = shownVariableRowTexts(c.table.Entries[size_t(i)]);
        for (QString &t : texts)
            t = cellText(t);
        rows.append(texts);
    }
    Blocks blocks{heading(Tr::tr("变量表（%1 个变量）").arg(c.table.Count)),
                  tableBlock(shownVariableColumnCaptions(), rows), heading(Tr::tr("表格检查"))};
    const QStringList problems = tableCheckProblems(c.settings, c.table);
    if (problems.isEmpty())
        return blocks << paragraph(Tr::tr("通过：每个变量都符合规则，配置可以下载。"));
    blocks << paragraph(Tr::tr("未通过："));
    for (const QString &problem : problems)
        blocks << paragraph(QStringLiteral("• ") + cellText(problem, 1000));
    return blocks;
}

Blocks readoutSection(const ReportContents &c)
{
    Blocks blocks{heading(Tr::tr("试读值"))};
    if (!c.readoutNote.isEmpty())
        blocks << paragraph(c.readoutNote);
    if (c.readout.isEmpty())
        return blocks << paragraph(Tr::tr("没有试读值：生成报告前没有从PLC读取变量。"));
    int failed = 0;
    QList<QStringList> rows;
    for (const ReadoutLine &line : c.readout) {
        failed += line.ok() ? 0 : 1;
        rows.append({cellText(line.name), line.station, line.address,
                     cellText(line.ok() ? line.value : Tr::tr("失败：%1").arg(line.error)), line.raw, line.otherOrder,
                     line.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    }
    blocks << paragraph(Tr::tr("%1 个变量，%2 个读取失败。").arg(c.readout.size()).arg(failed));
    return blocks << tableBlock({Tr::tr("变量"), Tr::tr("站号"), Tr::tr("地址"), Tr::tr("值"), Tr::tr("原始值"),
                                 Tr::tr("另一字序"), Tr::tr("读取时间")},
                                rows);
}

Blocks recordsSection(const ReportContents &c)
{
    Blocks blocks{heading(Tr::tr("下载记录"))};
    if (!c.recordProblem.isEmpty())
        return blocks << paragraph(c.recordProblem);
    if (c.records.isEmpty())
        return blocks << paragraph(Tr::tr("没有这个项目的下载记录。"));
    QList<QStringList> rows;
    for (const DownloadRecord &r : c.records)
        rows.append({r.localTime.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')), cellText(r.port),
                     cellText(shownDevice(r)), recordResultText(r.result),
                     cellText(r.failedCommand.value_or(QString())), cellText(r.operatorName), shownDigest(r).left(16)});
    blocks << tableBlock({Tr::tr("时间"), Tr::tr("串口"), Tr::tr("设备"), Tr::tr("结果"), Tr::tr("失败的命令"),
                          Tr::tr("操作员"), Tr::tr("校验值（前 16 位）")},
                         rows);
    if (c.olderRecords > 0)
        blocks << paragraph(
            Tr::tr("这里只列出最近的 %1 条下载记录，另有 %2 条更早的记录没有列出。全部记录可用以下命令列出："
                   "cloudcfg-cli records --project \"%3\"")
                .arg(c.records.size())
                .arg(c.olderRecords)
                .arg(c.projectPath));
    return blocks;
}

Blocks reportBlocks(const ReportContents &c)
{
    Blocks blocks{{Block::Kind::Title, Tr::tr("调试报告"), {}, {}},
                  paragraph(Tr::tr("项目：%1").arg(c.projectPath.isEmpty() ? Tr::tr("（未保存）") : c.projectPath)),
                  paragraph(Tr::tr("生成时间：%1").arg(c.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"))))};
    return blocks + settingsSection(c) + variablesSection(c) + readoutSection(c) + recordsSection(c);
}

} // namespace

void loadReportRecords(ReportContents &contents, const QString &locationText)
{
    contents.records.clear();
    contents.olderRecords = 0;
    contents.recordProblem.clear();
    if (contents.projectPath.isEmpty())
        return;
    RecordStore store(locationText.trimmed().isEmpty() ? configuredRecordLocation() : locationText);
    QString error;
    std::optional<QList<DownloadRecord>> records;
    std::optional<int> all;
    if (store.open(&error)) {
        QString queueError;
        recordqueue::flush(store, &queueError); // what it could not write stays kept; the rest is still listed
        RecordFilter filter;
        filter.project = contents.projectPath;
        filter.limit = ReportRecordLimit;
        records = store.list(filter, &error);
        if (records)
            all = store.count(filter, &error);
    }
    if (records && all) {
        contents.records = *records;
        contents.olderRecords = std::max(0, *all - int(records->size()));
    } else {
        contents.recordProblem = error;
    }
}

QStringList tableCheckProblems(const TProjectSettings &settings, const VariableTable &table)
{
    // The table as a whole, as the variable list and a download check it, then whether it can be sent.
    QStringList problems = problemTexts(checkTable(table));
    const DownloadPlan plan = buildDownloadPlan(settings, table);
    if (!plan.ok())
        problems << plan.refusal;
    return problems;
}

namespace {

// The fonts of the report. A CJK font the platform provides (Debian: fonts-wqy-microhei, then
// fonts-noto-cjk) with fallbacks for what it lacks (WenQuanYi has no "℃"; Noto CJK has it).
// WenQuanYi comes first: Noto CJK draws a Kangxi radical (U+2F6C) and its ideograph (U+76EE, 目) with one
// glyph, and the PDF writer's text map gives a glyph its lowest code point, so text copied from the report
// would carry radicals instead of the ideographs.
const QStringList &reportFamilies()
{
    static const QStringList families{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Microsoft YaHei"),     QStringLiteral("PingFang SC"),
                                      QStringLiteral("Noto Sans"),           QStringLiteral("DejaVu Sans")};
    return families;
}

QFont reportFont(qreal points, bool bold = false)
{
    QFont font;
    font.setFamilies(reportFamilies());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The report's families as the font files they resolve to, for asking which one has a character.
const QList<QRawFont> &reportRawFonts()
{
    static const QList<QRawFont> fonts = [] {
        QList<QRawFont> raw;
        for (const QString &family : reportFamilies()) {
            QFont one;
            one.setFamily(family);
            one.setPixelSize(12);
            raw << QRawFont::fromFont(one);
        }
        return raw;
    }();
    return fonts;
}

// Whether font has a visible glyph for c: WenQuanYi maps "℃" to a glyph without an outline, which Qt takes
// for a glyph it has, so its own fallback never starts.
bool draws(const QRawFont &font, char32_t c)
{
    if (!font.isValid() || !font.supportsCharacter(c))
        return false;
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
    return !glyphs.isEmpty() && glyphs.first() != 0 && !font.pathForGlyph(glyphs.first()).isEmpty();
}

// Characters the first family cannot draw are given the first of the others that can (a "℃" came out
// invisible), so the report chooses the font of each character itself.
void useFallbackFonts(QTextLayout &layout, const QFont &font)
{
    const QList<QRawFont> &raw = reportRawFonts();
    const QString &text = layout.text();
    QList<QTextLayout::FormatRange> ranges;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : char32_t(text.at(i).unicode());
        const qsizetype length = c > 0xFFFF ? 2 : 1;
        if (!QChar::isSpace(c) && !draws(raw.first(), c)) {
            for (qsizetype f = 1; f < raw.size(); ++f) {
                if (!draws(raw.at(f), c))
                    continue;
                QFont fallback = font;
                fallback.setFamilies({reportFamilies().at(f)});
                if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == i &&
                    ranges.last().format.font() == fallback) {
                    ranges.last().length += int(length);
                } else {
                    QTextLayout::FormatRange range;
                    range.start = int(i);
                    range.length = int(length);
                    range.format.setFont(fallback);
                    ranges << range;
                }
                break;
            }
        }
        i += length;
    }
    layout.setFormats(ranges);
}

// Lays text out in lines of width; its height. A line break opportunity of Unicode's rules is the only
// place a line may end, unless anywhere is set (a word wider than the room it has).
qreal layOut(QTextLayout &layout, qreal width, bool anywhere)
{
    QTextOption option;
    option.setWrapMode(anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// The widest piece of text no line may break, and the width of the whole text on one line.
struct TextWidths {
    qreal word = 0;
    qreal whole = 0;
};

TextWidths textWidths(const QString &text, const QFontMetricsF &metrics)
{
    TextWidths w;
    for (const QString &line : text.split(QChar::LineSeparator)) {
        w.whole = std::max(w.whole, metrics.horizontalAdvance(line));
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
        qsizetype from = 0;
        for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
            w.word = std::max(w.word, metrics.horizontalAdvance(line.mid(from, at - from).trimmed()));
            from = at;
        }
    }
    return w;
}

// Columns as wide as their longest word at least, the rest of the width shared by how much more their
// texts would take on one line. A column's word wider than a third of the page (a long device answer
// without spaces) is the only kind broken: that column alone wraps anywhere (*anywhere).
QList<qreal> columnWidths(const QList<QStringList> &cells, const QFontMetricsF &metrics, const QFontMetricsF &bold,
                          qreal room, qreal padding, QList<bool> *anywhere)
{
    const qsizetype columns = cells.first().size();
    QList<qreal> least(columns, 0), wanted(columns, 0);
    for (qsizetype r = 0; r < cells.size(); ++r)
        for (qsizetype c = 0; c < columns && c < cells.at(r).size(); ++c) {
            const TextWidths w = textWidths(cells.at(r).at(c), r == 0 ? bold : metrics);
            least[c] = std::max(least[c], w.word + 2 * padding + 1);
            wanted[c] = std::max(wanted[c], w.whole + 2 * padding + 1);
        }
    *anywhere = QList<bool>(columns, false);
    for (qsizetype c = 0; c < columns; ++c) {
        if (least[c] > room / 3) {
            least[c] = room / 3;
            (*anywhere)[c] = true;
        }
        // A column of long texts asks for no more than a third either, so the short ones keep their words.
        wanted[c] = std::clamp(wanted[c], least[c], std::max(least[c], room / 3));
    }
    const qreal leastSum = std::accumulate(least.begin(), least.end(), 0.0);
    QList<qreal> widths = least;
    if (leastSum > room) {
        for (qsizetype c = 0; c < columns; ++c) {
            widths[c] *= room / leastSum;
            (*anywhere)[c] = true;
        }
        return widths;
    }
    qreal more = 0;
    for (qsizetype c = 0; c < columns; ++c)
        more += std::max(0.0, wanted[c] - least[c]);
    const qreal spare = room - leastSum;
    for (qsizetype c = 0; c < columns; ++c) {
        const qreal want = std::max(0.0, wanted[c] - least[c]);
        widths[c] += more <= spare ? want + (spare - more) / qreal(columns) : spare * want / more;
    }
    return widths;
}

// The report drawn page after page on a PDF writer.
class ReportPages {
public:
    explicit ReportPages(QPdfWriter &writer)
        : m_writer(writer), m_painter(&writer), m_width(writer.width()), m_height(writer.height()),
          m_mm(writer.resolution() / 25.4)
    {
    }

    void add(const Block &block)
    {
        switch (block.kind) {
        case Block::Kind::Title:
            return text(block.text, reportFont(18, true), 0, 4 * m_mm);
        case Block::Kind::Heading:
            return text(block.text, reportFont(13, true), 5 * m_mm, 2 * m_mm);
        case Block::Kind::Paragraph:
            return text(block.text, reportFont(9), 1 * m_mm, 1 * m_mm);
        case Block::Kind::Table:
            return table(block.header, block.rows);
        }
    }

    // Ends the document; false when it could not be laid out whole (error() says why).
    bool finish()
    {
        m_painter.end();
        return m_error.isEmpty();
    }
    QString error() const { return m_error; }
    int pages() const { return m_pages; }
    QString drawn() const { return m_drawn; }

private:
    void newPage()
    {
        m_writer.newPage();
        ++m_pages;
        m_y = 0;
    }

    void text(const QString &text, const QFont &font, qreal before, qreal after)
    {
        m_drawn += text;
        QTextLayout layout(text, font, &m_writer);
        useFallbackFonts(layout, font);
        layOut(layout, m_width, true);
        m_y += m_y > 0 ? before : 0;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (m_y + line.height() > m_height)
                newPage();
            line.draw(&m_painter, QPointF(0, m_y - line.y()));
            m_y += line.height();
        }
        m_y += after;
    }

    struct Row {
        QList<std::shared_ptr<QTextLayout>> cells;
        qreal height = 0;
    };

    Row layRow(const QStringList &texts, const QList<qreal> &widths, const QFont &font, const QList<bool> &anywhere)
    {
        Row row;
        const qreal padding = 0.8 * m_mm;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QString t = texts.value(c);
            m_drawn += t;
            auto layout = std::make_shared<QTextLayout>(t, font, &m_writer);
            useFallbackFonts(*layout, font);
            row.height =
                std::max(row.height, layOut(*layout, widths.at(c) - 2 * padding, anywhere.at(c)) + 2 * padding);
            row.cells << layout;
        }
        return row;
    }

    void drawRow(const Row &row, const QList<qreal> &widths, bool header)
    {
        const qreal padding = 0.8 * m_mm;
        qreal x = 0;
        m_painter.setPen(QPen(Qt::black, 0.2 * m_mm));
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QRectF box(x, m_y, widths.at(c), row.height);
            if (header)
                m_painter.fillRect(box, QColor(0xE8, 0xE8, 0xE8));
            m_painter.drawRect(box);
            row.cells.at(c)->draw(&m_painter, QPointF(x + padding, m_y + padding));
            x += widths.at(c);
        }
        m_y += row.height;
    }

    // Rows kept whole: a row that does not fit below goes to the next page, under the header again.
    void table(const QStringList &header, const QList<QStringList> &rows)
    {
        const QFont font = reportFont(8);
        const QFont bold = reportFont(8, true);
        QList<bool> anywhere;
        const QList<qreal> widths = columnWidths(QList<QStringList>{header} + rows, QFontMetricsF(font, &m_writer),
                                                 QFontMetricsF(bold, &m_writer), m_width, 0.8 * m_mm, &anywhere);
        const Row head = layRow(header, widths, bold, anywhere);
        bool headerShown = false;
        for (const QStringList &texts : rows) {
            const Row row = layRow(texts, widths, font, anywhere);
            if (head.height + row.height > m_height) {
                m_error = Tr::tr("表格的一行太长，一页放不下，报告无法完整生成");
                return;
            }
            if (!headerShown || m_y + row.height > m_height) {
                if (m_y + head.height + row.height > m_height)
                    newPage();
                drawRow(head, widths, true);
                headerShown = true;
            }
            drawRow(row, widths, false);
        }
        if (!headerShown) {
            if (m_y + head.height > m_height)
                newPage();
            drawRow(head, widths, true);
        }
        m_y += 2 * m_mm;
    }

    QPdfWriter &m_writer;
    QPainter m_painter;
    const qreal m_width;
    const qreal m_height;
    const qreal m_mm; // device pixels a millimetre
    qreal m_y = 0;
    int m_pages = 1;
    QString m_error;
    QString m_drawn;
};

// The characters of text that no font of the report's families (nor the system's fallbacks) can draw:
// those Qt can only give the empty glyph 0, or a glyph without an outline.
QString charactersWithoutGlyph(const QString &text, QPaintDevice *device)
{
    QSet<char32_t> seen;
    QString missing;
    const QFont font = reportFont(9);
    for (const char32_t c : text.toUcs4()) {
        if (seen.contains(c) || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control ||
            QChar::category(c) == QChar::Separator_Line || QChar::category(c) == QChar::Other_Format)
            continue;
        seen.insert(c);
        const QString one = QString::fromUcs4(&c, 1);
        QTextLayout layout(one, font, device);
        useFallbackFonts(layout, font);
        layOut(layout, 1000, true);
        bool drawn = false;
        for (const QGlyphRun &run : layout.glyphRuns())
            for (const quint32 glyph : run.glyphIndexes())
                drawn = drawn || (glyph != 0 && !run.rawFont().pathForGlyph(glyph).isEmpty());
        if (!drawn)
            missing += one;
    }
    return missing;
}

} // namespace

ReportPdf renderReportPdf(const ReportContents &contents)
{
    ReportPdf pdf;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(Tr::tr("调试报告"));
        writer.setCreator(QStringLiteral("cloudcfg"));
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        ReportPages pages(writer);
        for (const Block &block : reportBlocks(contents))
            pages.add(block);
        const bool whole = pages.finish();
        pdf.pages = pages.pages();
        pdf.missingGlyphs = charactersWithoutGlyph(pages.drawn(), &writer);
        if (!whole) {
            pdf.error = pages.error();
            return pdf;
        }
    }
    pdf.bytes = buffer.data();
    return pdf;
}

bool writeReportPdf(const ReportContents &contents, const QString &path, QString *error, QString *missingGlyphs)
{
    // Laid out in memory, then written in full through the checked writer, so a failed report (a full disk
    // included) never leaves half a file behind or passes for written.
    const ReportPdf pdf = renderReportPdf(contents);
    if (missingGlyphs)
        *missingGlyphs = pdf.missingGlyphs;
    if (!pdf.error.isEmpty()) {
        *error = Tr::tr("无法生成调试报告“%1”：%2").arg(path, pdf.error);
        return false;
    }
    const atomicfile::Outcome written = atomicfile::write(path, pdf.bytes);
    if (!written.ok()) {
        *error = written.message; // names the file and what failed
        return false;
    }
    return true;
}
