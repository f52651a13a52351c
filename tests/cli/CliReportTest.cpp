// The commissioning report's pages as pdftotext reads them: its bound on the records, the glyphs it draws,
// words and rows kept whole, the header on every page of a table, and the protocol by name.
#include "RunCli.h"

#include "DownloadFixtures.h"
#include "DownloadRecord.h"
#include "ProjectFile.h"
#include "RecordStore.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The text of each page of a PDF as pdftotext reads it (its form feeds part the pages).
QStringList pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool havePdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// An MQTT project of count variables, the first ones with long names, a unit in degrees and a word order.
QString writeProject(const QTemporaryDir &dir, int count)
{
    TProjectSettings settings;
    auto table = std::make_unique<VariableTable>();
    fixture::mqttProject(settings, *table, 0);
    for (int i = 0; i < count; ++i) {
        TVariableRecord e = fixture::entry(
            Reg4X, 1, quint16(100 + 2 * i),
            QStringLiteral("SetpointHigh%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), DataFloat, 1, 1);
        fixture::setText(e.VarUnit, "℃");
        fixture::append(*table, e);
    }
    const QString path = dir.filePath(QStringLiteral("site.cloudv2"));
    EXPECT_TRUE(projectfile::writeFile(path, settings, *table).ok());
    return path;
}

TEST(CliReport, EveryCharacterIsDrawnWordsAndRowsStayWholeAndEachPageOfATableHasItsHeader)
{
    if (!havePdfToText())
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    QTemporaryDir dir;
    const int count = VariableTable::MaxVariables;
    const QString project = writeProject(dir, count);
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const CliRun run = runCli({QStringLiteral("report"), project, pdf});
    ASSERT_EQ(run.exitCode, 0) << run;
    // The report names every character no font could draw; "℃" is not one of them.
    EXPECT_FALSE(run.errText().contains(u("无法显示"))) << run;

    const QStringList pages = pdfPages(pdf);
    ASSERT_GT(pages.size(), 2) << "128 variables take several pages";
    const QString all = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(u("℃")));
    // The protocol by the name the window gives it.
    EXPECT_TRUE(all.contains(u("MQTT协议"))) << all.toStdString();
    int rowsSeen = 0;
    for (const QString &page : pages) {
        static const QRegularExpression name(QStringLiteral("SetpointHigh(\\d{3})"));
        int onPage = 0;
        for (auto it = name.globalMatch(page); it.hasNext();) {
            const int i = it.next().captured(1).toInt();
            ++onPage;
            // The row's address on the same page, whole ("4X(D)1 00" would be a word broken).
            EXPECT_TRUE(page.contains(QStringLiteral("4X(D)%1").arg(100 + 2 * i))) << i;
        }
        rowsSeen += onPage;
        // A page with rows of the variable table starts the table with its header.
        if (onPage > 0) {
            EXPECT_TRUE(page.contains(u("变量名称")) && page.contains(u("变量地址"))) << page.toStdString();
        }
    }
    // Every row once (no test read was made, so only the variable table names them).
    EXPECT_EQ(rowsSeen, count);
}

// Records of project at every minute of one day, newest last; device answers of answerBytes characters.
void seedRecords(const QString &location, const QString &project, int count, int answerBytes)
{
    DownloadFacts facts;
    facts.projectPath = project;
    facts.result = RecordResult::Succeeded;
    facts.bytesSent = "AT+CLRVAR?\r\n";
    facts.commandsSent = 1;
    const DownloadRecord made = makeDownloadRecord(facts);
    QList<DownloadRecord> records;
    for (int i = 0; i < count; ++i) {
        DownloadRecord r = made; // the same proof: only what the report lists differs
        r.id = QStringLiteral("seed-%1").arg(i);
        r.time = QDateTime(QDate(2026, 5, 1), QTime(0, 0)).addSecs(60 * i).toUTC();
        r.localTime = r.time.toString(Qt::ISODate);
        r.port = QStringLiteral("PORT%1").arg(i, 5, 10, QLatin1Char('0'));
        r.device = QStringLiteral("+MINFO: ") + QString(answerBytes, QLatin1Char('x')) + QStringLiteral("TAILMARK");
        records << r;
    }
    RecordStore store(location);
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    ASSERT_TRUE(store.add(records, &error)) << error.toStdString();
}

TEST(CliReport, ListsTheNewestRecordsUpToItsLimitCutsLongAnswersAndSaysHowToListTheRest)
{
    if (!havePdfToText())
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    QTemporaryDir dir;
    const QString project = writeProject(dir, 2);
    const QString location = dir.filePath(QStringLiteral("records.sqlite"));
    const int limit = 200; // the documented limit
    const int count = limit + 37;
    seedRecords(location, QFileInfo(project).absoluteFilePath(), count, 2300);

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const CliRun run = runCli({QStringLiteral("report"), project, pdf, QStringLiteral("--record-db"), location});
    ASSERT_EQ(run.exitCode, 0) << run;
    const QString all = pdfPages(pdf).join(QLatin1Char('\n'));
    ASSERT_FALSE(all.isEmpty());
    // The newest, as many as the limit, every one of them; none older.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(all.contains(QStringLiteral("PORT%1").arg(i, 5, 10, QLatin1Char('0'))), i >= count - limit) << i;
    EXPECT_FALSE(all.contains(u("TAILMARK")));
    EXPECT_TRUE(all.contains(u("…")));
    QString flat = all;
    flat.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(flat.contains(u("另有37条更早的记录没有列出"))) << flat.toStdString();
    EXPECT_TRUE(flat.contains(u("cloudcfg-clirecords--project"))) << flat.toStdString();

    // What the report points to lists them all.
    const CliRun listed = runCli({QStringLiteral("records"), QStringLiteral("--project"), project,
                                  QStringLiteral("--record-db"), location, QStringLiteral("--csv")});
    ASSERT_EQ(listed.exitCode, 0) << listed;
    EXPECT_EQ(listed.out.count("PORT"), count);
}

} // namespace
