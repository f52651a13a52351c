/*
 * Shows the download records, listed by a RecordReader, in a read-only table. A search box hides
 * rows, a status line gives the counts, and the visible rows can be exported to CSV. Loading is
 * asynchronous: reload asks the reader for a listing and showListing fills the table when listed
 * arrives. A reload asked for during a load is remembered and run after it. The screen shows
 * translated captions, the shown device and the translated result, but the export writes the
 * records' own CSV header and rows. Table row i is always filled from m_records[i].
 */
#include "RecordsWindow.h"

#include "ControlNames.h"
#include "Csv.h"
#include "LastUsed.h"
#include "ModalUi.h"
#include "RecordReader.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The columns of the table: the record's CSV columns, with captions for the screen.
const char *const Captions[] = {
    QT_TRANSLATE_NOOP("RecordsWindow", "时间（UTC）"), QT_TRANSLATE_NOOP("RecordsWindow", "本地时间"),
    QT_TRANSLATE_NOOP("RecordsWindow", "串口"),        QT_TRANSLATE_NOOP("RecordsWindow", "设备"),
    QT_TRANSLATE_NOOP("RecordsWindow", "项目"),        QT_TRANSLATE_NOOP("RecordsWindow", "SHA-256"),
    QT_TRANSLATE_NOOP("RecordsWindow", "设备表的值"),  QT_TRANSLATE_NOOP("RecordsWindow", "结果"),
    QT_TRANSLATE_NOOP("RecordsWindow", "失败的命令"),  QT_TRANSLATE_NOOP("RecordsWindow", "设备的回答"),
    QT_TRANSLATE_NOOP("RecordsWindow", "操作员"),      QT_TRANSLATE_NOOP("RecordsWindow", "版本"),
    QT_TRANSLATE_NOOP("RecordsWindow", "校验值")};
// These index into the texts from recordCsvRow, matching positions 3 and 7 of Captions.
constexpr int DeviceColumn = 3;
constexpr int ResultColumn = 7;
// The result is shown right after the local time, so it is in sight without scrolling.
constexpr int ResultShownAt = 2;
// Columns whose texts can be long (the hash, the devices sheet's values, the device's answer) are no wider
// than this; a cut text ends in "…" and shows whole in its tooltip.
constexpr int LongColumnChars = 24;

} // namespace

RecordsWindow::RecordsWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecordsWindow"));
    setWindowTitle(tr("下载记录"));
    m_reader = new RecordReader(this);
    connect(m_reader, &RecordReader::listed, this, &RecordsWindow::showListing);
    build();
    // The first listing is requested as the window is built; the table fills when the reader
    // answers.
    reload();
    resize(900, 420);
}

void RecordsWindow::build()
{
    auto *searchLabel = new QLabel(tr("搜索："), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("EditRecordSearch"));
    m_search->setPlaceholderText(tr("串口、设备、项目、结果……"));
    m_search->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_search);
    auto *reloadButton = new QPushButton(tr("刷新"), this);
    reloadButton->setObjectName(QStringLiteral("ButtonReloadRecords"));
    auto *exportButton = new QPushButton(tr("导出…"), this);
    exportButton->setObjectName(QStringLiteral("ButtonExportRecords"));
    auto *top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(m_search, 1);
    top->addWidget(reloadButton);
    top->addWidget(exportButton);

    // One table column per caption, 13 in all.
    m_table = new QTableWidget(0, int(std::size(Captions)), this);
    m_table->setObjectName(QStringLiteral("RecordsTable"));
    QStringList captions;
    for (const char *c : Captions)
        captions << tr(c);
    m_table->setHorizontalHeaderLabels(captions);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // moveSection changes only the visual order; the result keeps logical column 7, which setItem
    // and the texts still use.
    m_table->horizontalHeader()->moveSection(ResultColumn, ResultShownAt);
    m_table->setTextElideMode(Qt::ElideRight);
    controlnames::nameControl(m_table, tr("下载记录"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelRecordsStatus"));
    m_status->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    connect(m_search, &QLineEdit::textChanged, this, &RecordsWindow::applySearch);
    connect(reloadButton, &QPushButton::clicked, this, &RecordsWindow::reload);
    connect(exportButton, &QPushButton::clicked, this, &RecordsWindow::onExport);
}

void RecordsWindow::reload()
{
    if (m_loading) {
        // A request made during a load is held until that load's listing arrives.
        m_reloadAgain = true;
        return;
    }
    m_loading = true;
    m_status->setText(tr("正在读取下载记录…"));
    m_reader->list();
}

void RecordsWindow::showListing(const RecordListing &listing)
{
    m_loading = false;
    m_records = listing.records;
    // Setting zero rows first drops every old item before the new count is set.
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_records.size()));
    for (int row = 0; row < m_records.size(); ++row) {
        QStringList texts = recordCsvRow(m_records.at(row));
        // The device and result texts are replaced for display only; shownRows builds fresh rows
        // from recordCsvRow for export.
        texts[DeviceColumn] = shownDevice(m_records.at(row));
        texts[ResultColumn] = recordResultText(m_records.at(row).result);
        for (int column = 0; column < texts.size(); ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            item->setToolTip(texts.at(column));
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    // The cap for long columns; for example, an average character width of 7 px gives 168 px.
    const int widest = m_table->fontMetrics().averageCharWidth() * LongColumnChars;
    // Each column becomes the smaller of its content width and the larger of the cap and its
    // header hint, so a column is never cut below its caption and a short column keeps its content
    // width.
    for (int column = 0; column < m_table->columnCount(); ++column)
        m_table->setColumnWidth(column,
                                std::min(m_table->columnWidth(column),
                                         std::max(widest, m_table->horizontalHeader()->sectionSizeHint(column))));
    m_location = listing.location;
    // An error is kept only when the listing could not be read.
    m_error = listing.read ? QString() : listing.error;
    applySearch();
    // With a reload pending, the next load starts and loaded is emitted only after the last
    // listing.
    if (m_reloadAgain) {
        m_reloadAgain = false;
        reload();
        return;
    }
    emit loaded();
}

void RecordsWindow::showCount(int shown)
{
    // A read error replaces the count in the status line.
    if (!m_error.isEmpty()) {
        m_status->setText(m_error);
        return;
    }
    const int all = int(m_records.size());
    m_status->setText(shown == all ? tr("%1 条记录，保存在 %2").arg(all).arg(m_location)
                                   : tr("显示 %1 条，共 %2 条记录，保存在 %3").arg(shown).arg(all).arg(m_location));
}

void RecordsWindow::applySearch()
{
    const QString text = m_search->text().trimmed();
    int shown = 0;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // An empty search shows every row. Otherwise a row stays visible when any of its cells
        // contains the text, ignoring case.
        bool found = text.isEmpty();
        for (int column = 0; column < m_table->columnCount() && !found; ++column)
            found = m_table->item(row, column)->text().contains(text, Qt::CaseInsensitive);
        m_table->setRowHidden(row, !found);
        shown += found ? 1 : 0;
    }
    showCount(shown);
}

QList<QStringList> RecordsWindow::shownRows() const
{
    // The export is data for other programs: the record's own column names and words in every language.
    QList<QStringList> rows{recordCsvHeader()};
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (!m_table->isRowHidden(row))
            rows.append(recordCsvRow(m_records.at(row)));
    return rows;
}

bool RecordsWindow::exportTo(const QString &path, QString *error) const
{
    *error = csv::writeFile(path, shownRows());
    return error->isEmpty();
}

void RecordsWindow::onExport()
{
    const QString path = ModalUi::saveFileName(this, tr("导出下载记录"), LastUsed::existingFolder({}),
                                               tr("CSV 文件 (*.csv)"), QStringLiteral("csv"), true);
    if (path.isEmpty())
        return;
    QString error;
    if (!exportTo(path, &error))
        ModalUi::showMessage(this, error);
    else
        ModalUi::showMessage(
            this, tr("已导出 %1 条记录：%2").arg(shownRows().size() - 1).arg(QDir::toNativeSeparators(path)));
}
