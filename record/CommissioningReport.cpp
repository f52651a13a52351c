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

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

// The texts of this file are translated under the context "CommissioningReport".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(CommissioningReport)
};

QString cell(const QString &text, const char *tag = "td")
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), text.toHtmlEscaped());
}

QString row(const QStringList &cells, const char *tag = "td")
{
    QString html = QStringLiteral("<tr>");
    for (const QString &c : cells)
        html += cell(c, tag);
    return html + QStringLiteral("</tr>");
}

QString table(const QStringList &header, const QList<QStringList> &rows)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    html += row(header, "th");
    for (const QStringList &r : rows)
        html += row(r);
    return html + QStringLiteral("</table>");
}

QString settingsSection(const ReportContents &c)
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
        if (QLatin1String(field.name) == QLatin1String("SerialWord"))
            continue;
        // A field without a label of its own (the TCP registration packet beside its check box) goes by name.
        const QString label = field.shownMessageLabel();
        rows.append({label.isEmpty() ? field.qualifiedName() : label, settingText(masked, field)});
    }
    return QStringLiteral("<h2>%1</h2>").arg(Tr::tr("项目设置").toHtmlEscaped()) +
           table({Tr::tr("设置"), Tr::tr("值")}, rows);
}

QString variablesSection(const ReportContents &c)
{
    QList<QStringList> rows;
    for (int i = 0; i < c.table.Count; ++i)
        rows.append(shownVariableRowTexts(c.table.Entries[i]));
    const QStringList problems = tableCheckProblems(c.settings, c.table);
    QString html = QStringLiteral("<h2>%1</h2>").arg(Tr::tr("变量表（%1 个变量）").arg(c.table.Count).toHtmlEscaped());
    html += table(shownVariableColumnCaptions(), rows);
    html += QStringLiteral("<h2>%1</h2>").arg(Tr::tr("表格检查").toHtmlEscaped());
    if (problems.isEmpty())
        return html +
               QStringLiteral("<p>%1</p>").arg(Tr::tr("通过：每个变量都符合规则，配置可以下载。").toHtmlEscaped());
    html += QStringLiteral("<p>%1</p><ul>").arg(Tr::tr("未通过：").toHtmlEscaped());
    for (const QString &problem : problems)
        html += QStringLiteral("<li>%1</li>").arg(problem.toHtmlEscaped());
    return html + QStringLiteral("</ul>");
}

QString readoutSection(const ReportContents &c)
{
    QString html = QStringLiteral("<h2>%1</h2>").arg(Tr::tr("试读值").toHtmlEscaped());
    if (!c.readoutNote.isEmpty())
        html += QStringLiteral("<p>%1</p>").arg(c.readoutNote.toHtmlEscaped());
    if (c.readout.isEmpty())
        return html +
               QStringLiteral("<p>%1</p>").arg(Tr::tr("没有试读值：生成报告前没有从PLC读取变量。").toHtmlEscaped());
    int failed = 0;
    QList<QStringList> rows;
    for (const ReadoutLine &line : c.readout) {
        failed += line.ok() ? 0 : 1;
        rows.append({line.name, line.station, line.address, line.ok() ? line.value : Tr::tr("失败：%1").arg(line.error),
                     line.raw, line.otherOrder, line.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    }
    html += QStringLiteral("<p>%1</p>")
                .arg(Tr::tr("%1 个变量，%2 个读取失败。").arg(c.readout.size()).arg(failed).toHtmlEscaped());
    return html + table({Tr::tr("变量"), Tr::tr("站号"), Tr::tr("地址"), Tr::tr("值"), Tr::tr("原始值"),
                         Tr::tr("另一字序"), Tr::tr("读取时间")},
                        rows);
}

QString recordsSection(const ReportContents &c)
{
    QString html = QStringLiteral("<h2>%1</h2>").arg(Tr::tr("下载记录").toHtmlEscaped());
    if (!c.recordProblem.isEmpty())
        return html + QStringLiteral("<p>%1</p>").arg(c.recordProblem.toHtmlEscaped());
    if (c.records.isEmpty())
        return html + QStringLiteral("<p>%1</p>").arg(Tr::tr("没有这个项目的下载记录。").toHtmlEscaped());
    QList<QStringList> rows;
    for (const DownloadRecord &r : c.records)
        rows.append({r.localTime.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')), r.port, shownDevice(r),
                     recordResultText(r.result), r.failedCommand.value_or(QString()), r.operatorName,
                     r.sha256.left(16)});
    return html + table({Tr::tr("时间"), Tr::tr("串口"), Tr::tr("设备"), Tr::tr("结果"), Tr::tr("失败的命令"),
                         Tr::tr("操作员"), Tr::tr("SHA-256（前 16 位）")},
                        rows);
}

} // namespace

void loadReportRecords(ReportContents &contents, const QString &locationText)
{
    contents.records.clear();
    contents.recordProblem.clear();
    if (contents.projectPath.isEmpty())
        return;
    RecordStore store(locationText.trimmed().isEmpty() ? configuredRecordLocation() : locationText);
    QString error;
    std::optional<QList<DownloadRecord>> records;
    if (store.open(&error)) {
        QString queueError;
        recordqueue::flush(store, &queueError); // what it could not write stays kept; the rest is still listed
        RecordFilter filter;
        filter.project = contents.projectPath;
        records = store.list(filter, &error);
    }
    if (records)
        contents.records = *records;
    else
        contents.recordProblem = error;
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

QString reportHtml(const ReportContents &c)
{
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h1>%1</h1>").arg(Tr::tr("调试报告").toHtmlEscaped());
    html +=
        QStringLiteral("<p>%1<br/>%2</p>")
            .arg(
                Tr::tr("项目：%1").arg(c.projectPath.isEmpty() ? Tr::tr("（未保存）") : c.projectPath).toHtmlEscaped(),
                Tr::tr("生成时间：%1").arg(c.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"))).toHtmlEscaped());
    html += settingsSection(c) + variablesSection(c) + readoutSection(c) + recordsSection(c);
    return html + QStringLiteral("</body></html>");
}

bool writeReportPdf(const ReportContents &contents, const QString &path, QString *error)
{
    // Laid out in memory, then written in full through the checked writer, so a failed report (a full disk
    // included) never leaves half a file behind or passes for written.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(Tr::tr("调试报告"));
        writer.setCreator(QStringLiteral("cloudcfg"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        QTextDocument document;
        QFont font;
        // A CJK font the platform provides (Debian: fonts-wqy-microhei, then fonts-noto-cjk). WenQuanYi
        // comes first: Noto CJK draws a Kangxi radical (U+2F6C) and its ideograph (U+76EE, 目) with one glyph,
        // and the PDF writer's text map gives a glyph its lowest code point, so text copied from the report
        // would carry radicals instead of the ideographs.
        font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang SC")});
        font.setPointSize(9);
        document.setDefaultFont(font);
        document.setHtml(reportHtml(contents));
        document.print(&writer);
    }
    const atomicfile::Outcome written = atomicfile::write(path, pdf.data());
    if (!written.ok()) {
        *error = written.message; // names the file and what failed
        return false;
    }
    return true;
}
