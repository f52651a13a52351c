/*
 * Collects the station options from its controls, checks the slot lines and the devices sheet,
 * builds a Station and has it prepared on a thread of its own, then runs it and polls it on a
 * timer. refresh() pulls every slot's status, adds or removes tiles keyed by port and updates the
 * counters. Whenever the count of finished units changes, it asks the RecordReader for this host's
 * records, and showRecordList() fills the table when they arrive. m_station is shared with the
 * preparing thread, and the thread's finished handler acts only if that station is still the
 * window's current one. Tile structs live on the heap through m_tiles, while their widgets are Qt
 * children of the window.
 */
#include "StationWindow.h"

#include "ControlNames.h"
#include "Csv.h"
#include "DevicesSheet.h"
#include "LabelPdf.h"
#include "ModalUi.h"
#include "RecordReader.h"
#include "SlotWatch.h"
#include "Station.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSysInfo>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Tile number i goes to grid row i / 4 and column i % 4; for example, the fifth tile (index 4)
// lands at row 1, column 0.
constexpr int TilesPerRow = 4;
constexpr int RefreshMs = 200;

// The paused text replaces only the waiting state; a paused slot whose unit is running or has
// ended still shows that state. A state outside the switch gives an empty string.
QString stateText(const SlotStatus &s)
{
    if (s.paused && s.state == SlotState::Waiting)
        return StationWindow::tr("已暂停");
    switch (s.state) {
    case SlotState::Waiting:
        return StationWindow::tr("就绪");
    case SlotState::Running:
        return StationWindow::tr("下载中");
    case SlotState::Passed:
        return StationWindow::tr("合格");
    case SlotState::Failed:
        return StationWindow::tr("不合格");
    }
    return {};
}

// Sets the object name and hands the label back, so a label can be created, named and stored in
// one expression.
QLabel *named(QLabel *label, const char *name)
{
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// All widgets of one slot's tile are children of frame, so deleting the frame deletes them. The
// struct itself is heap-allocated and owned through m_tiles.
struct StationWindow::Tile {
    QFrame *frame = nullptr;
    QLabel *name = nullptr;
    QLabel *state = nullptr;
    QLabel *identity = nullptr;
    QLabel *elapsed = nullptr;
    QLabel *verdict = nullptr;
    QLabel *failure = nullptr;
    QPushButton *rerun = nullptr;
    QPushButton *pause = nullptr;
};

// make_unique copies the table, so the window works on its own copy rather than on the caller's.
StationWindow::StationWindow(const TProjectSettings &settings, const VariableTable &table, const QString &projectPath,
                             QWidget *parent)
    : QDialog(parent), m_settings(settings), m_table(std::make_unique<VariableTable>(table)), m_projectPath(projectPath)
{
    setObjectName(QStringLiteral("StationWindow"));
    setWindowTitle(tr("生产工位"));
    // The reader answers with its listed signal, which showRecordList() turns into the records
    // table.
    m_recordReader = new RecordReader(this);
    connect(m_recordReader, &RecordReader::listed, this, &StationWindow::showRecordList);
    build();
}

StationWindow::~StationWindow()
{
    // This frees only the Tile structs; their widgets go with the dialog as its children.
    qDeleteAll(m_tiles);
}

QWidget *StationWindow::buildOptions()
{
    auto *box = new QWidget(this);
    auto *form = new QFormLayout(box);
    // Gives the control its object name, ties a caption label to it through labelControl, and adds
    // both as one form row.
    auto add = [&](const QString &caption, QWidget *control, const char *name) {
        control->setObjectName(QLatin1String(name));
        auto *label = new QLabel(caption, box);
        controlnames::labelControl(label, control);
        form->addRow(label, control);
    };
    add(tr("设备表："), m_sheet = new QLineEdit(box), "EditStationSheet");
    add(tr("工位串口（每行一个，可用通配符）："), m_slots = new QPlainTextEdit(box), "EditStationSlots");
    m_slots->setTabChangesFocus(true);
    // Caps the slot editor at five lines' height.
    m_slots->setMaximumHeight(m_slots->fontMetrics().lineSpacing() * 5);
    add(tr("标签文件夹："), m_labels = new QLineEdit(box), "EditStationLabels");
    add(tr("打印机："), m_printer = new QLineEdit(box), "EditStationPrinter");
    add(tr("记录数据库："), m_recordDb = new QLineEdit(configuredRecordLocation(), box), "EditStationRecordDb");
    auto *checks = new QHBoxLayout;
    // Each triple holds a member pointer, a caption and an object name; writing through the
    // pointer stores the new check box in its member.
    for (auto [box2, caption, name] : {std::tuple{&m_presence, tr("轮询固定串口"), "CheckStationPresence"},
                                       std::tuple{&m_enterConfig, tr("先进入配置"), "CheckStationEnterConfig"},
                                       std::tuple{&m_reboot, tr("下载后重启"), "CheckStationReboot"}}) {
        *box2 = new QCheckBox(caption, box);
        (*box2)->setObjectName(QLatin1String(name));
        checks->addWidget(*box2);
    }
    checks->addStretch();
    form->addRow(checks);
    return box;
}

void StationWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildOptions());
    auto *buttons = new QHBoxLayout;
    m_start = new QPushButton(tr("开始"), this);
    m_start->setObjectName(QStringLiteral("ButtonStationStart"));
    m_stop = new QPushButton(tr("停止"), this);
    m_stop->setObjectName(QStringLiteral("ButtonStationStop"));
    // Stop stays disabled until a station has been started.
    m_stop->setEnabled(false);
    m_counters = named(new QLabel(this), "LabelStationCounters");
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_counters, 1);
    layout->addLayout(buttons);

    auto *tiles = new QWidget(this);
    m_tileGrid = new QGridLayout(tiles);
    m_tileGrid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(tiles);
    // Lets the tile grid follow the scroll area's width.
    scroll->setWidgetResizable(true);
    // With stretch 3 against the records table's 1, the tiles take three quarters of any extra
    // height.
    layout->addWidget(scroll, 3);

    m_records = new QTableWidget(this);
    m_records->setObjectName(QStringLiteral("TableStationRecords"));
    m_records->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_records->horizontalHeader()->setStretchLastSection(true);
    controlnames::nameControl(m_records, tr("本工位的下载记录"));
    layout->addWidget(m_records, 1);

    connect(m_start, &QPushButton::clicked, this, &StationWindow::onStart);
    connect(m_stop, &QPushButton::clicked, this, &StationWindow::stopStation);
    m_timer = new QTimer(this);
    m_timer->setInterval(RefreshMs);
    connect(m_timer, &QTimer::timeout, this, &StationWindow::refresh);
    resize(900, 700);
}

// Holds from the moment startStation() stores the station, during preparation too, until the
// station reports stopped or a failed preparation resets it.
bool StationWindow::running() const
{
    return m_station && !m_station->stopped();
}

bool StationWindow::startStation(QString *error)
{
    // A second start while running changes nothing and counts as success.
    if (running())
        return true;
    QStringList problems;
    StationOptions options;
    // Each non-blank line, trimmed, becomes one slot path. Every line's problem is collected
    // instead of stopping at the first, so the error lists them all. For example, the lines
    // "COM3", "" and " COM4 " give the two paths "COM3" and "COM4".
    for (const QString &line : m_slots->toPlainText().split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        options.slotPaths << line.trimmed();
        if (const QString problem = slotProblem(line.trimmed()); !problem.isEmpty())
            problems << problem;
    }
    if (options.slotPaths.isEmpty())
        problems << tr("没有指定工位串口");
    const QString sheetPath = m_sheet->text().trimmed();
    // The sheet is read and checked against the station's rules; prepareStationRows then turns it
    // into rows using the settings and table, and its problems join those of the slots.
    const DevicesSheet sheet =
        checkDevicesSheet(csv::readFile(sheetPath), sheetPath, m_settings, {}, stationSheetRules());
    StationRows rows = prepareStationRows(sheet, m_settings, *m_table);
    problems << rows.problems;
    // Any problem returns before m_station or the buttons change.
    if (!problems.isEmpty()) {
        *error = problems.join(QLatin1Char('\n'));
        return false;
    }
    options.presence = m_presence->isChecked();
    options.enterConfig = m_enterConfig->isChecked();
    options.reboot = m_reboot->isChecked();
    options.recordDb = m_recordDb->text().trimmed();
    // An absolute path keeps the project located regardless of the working directory; an empty
    // path stays empty.
    options.projectPath = m_projectPath.isEmpty() ? QString() : QFileInfo(m_projectPath).absoluteFilePath();
    const QString folder = m_labels->text().trimmed();
    const QString printer = m_printer->text().trimmed();
    // A label callback is set only when a folder or a printer is given. It saves before it prints
    // and returns the first failure's reason, so a failed save skips printing; an empty string
    // means success.
    if (!folder.isEmpty() || !printer.isEmpty())
        options.label = [folder, printer](const LabelFacts &facts) {
            const UnitLabel label = makeUnitLabel(LabelTemplate(), facts);
            QString why;
            if (!folder.isEmpty() && !saveLabel(label, folder, labelFileName(facts), &why))
                return why;
            if (!printer.isEmpty() && !printLabel(label, printer, &why))
                return why;
            return QString();
        };
    // The listener is default-constructed; the window polls the station instead.
    auto station = std::make_shared<Station>(std::move(rows), options, Station::Listener());
    // Stored before preparation starts, so running() is already true and another start is refused.
    m_station = station;
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    // The thread keeps the station while it talks to the database; a window closed meanwhile is not called.
    auto failure = std::make_shared<std::optional<QString>>();
    // The thread writes the optional and the finished handler reads it only after the thread has
    // ended, so the two never touch it at the same time.
    QThread *preparing = QThread::create([station, failure] {
        QString why;
        if (!station->prepare(&why))
            *failure = why;
    });
    // The thread object deletes itself once finished.
    connect(preparing, &QThread::finished, preparing, &QObject::deleteLater);
    connect(preparing, &QThread::finished, this, [this, station, failure] {
        // A stop followed by a new start can replace m_station before this preparation ends; the
        // finished handler of an older station then does nothing.
        if (m_station != station)
            return;
        // On failure the station is dropped and the buttons return to their idle state before the
        // reason is shown.
        if (*failure) {
            m_station.reset();
            m_start->setEnabled(true);
            m_stop->setEnabled(false);
            ModalUi::showMessage(this, **failure);
            return;
        }
        // refresh() is called at once so the tiles appear without waiting for the first tick.
        station->run();
        m_timer->start();
        refresh();
    });
    preparing->start();
    return true;
}

void StationWindow::onStart()
{
    QString error;
    if (!startStation(&error))
        ModalUi::showMessage(this, error);
}

// Only asks the station to stop. Start is enabled again by refresh() once the station reports
// stopped.
void StationWindow::stopStation()
{
    if (m_station)
        m_station->stop();
    m_stop->setEnabled(false);
}

// QHash::value gives nullptr for an unknown port, which leads to building a new tile. The new tile
// goes into the grid cell given by the current tile count.
StationWindow::Tile &StationWindow::tileFor(const SlotStatus &status)
{
    if (Tile *tile = m_tiles.value(status.port))
        return *tile;
    auto *tile = new Tile;
    tile->frame = new QFrame(this);
    tile->frame->setObjectName(QStringLiteral("StationTile"));
    // Stores the full port on the frame as a property.
    tile->frame->setProperty("port", status.port);
    tile->frame->setFrameShape(QFrame::StyledPanel);
    auto *box = new QVBoxLayout(tile->frame);
    // The label shows the short slot name; its tooltip carries the full port.
    tile->name = named(new QLabel(shortSlotName(status.port), tile->frame), "LabelTileName");
    tile->name->setToolTip(status.port);
    tile->state = named(new QLabel(tile->frame), "LabelTileState");
    tile->identity = named(new QLabel(tile->frame), "LabelTileIdentity");
    tile->elapsed = named(new QLabel(tile->frame), "LabelTileElapsed");
    tile->verdict = named(new QLabel(tile->frame), "LabelTileVerdict");
    QFont big = tile->verdict->font();
    // The verdict font is 2.5 times the label's point size and bold; for example, 9 pt becomes
    // 22.5 pt.
    big.setPointSizeF(big.pointSizeF() * 2.5);
    big.setBold(true);
    tile->verdict->setFont(big);
    tile->failure = named(new QLabel(tile->frame), "LabelTileFailure");
    tile->failure->setWordWrap(true);
    for (QLabel *label : {tile->name, tile->state, tile->identity, tile->elapsed, tile->verdict, tile->failure})
        box->addWidget(label);
    auto *buttons = new QHBoxLayout;
    tile->rerun = new QPushButton(tr("重新运行"), tile->frame);
    tile->rerun->setObjectName(QStringLiteral("ButtonTileRerun"));
    tile->pause = new QPushButton(tr("暂停"), tile->frame);
    tile->pause->setObjectName(QStringLiteral("ButtonTilePause"));
    tile->pause->setCheckable(true);
    buttons->addWidget(tile->rerun);
    buttons->addWidget(tile->pause);
    box->addLayout(buttons);
    // The port is copied so the lambdas hold a value and not a reference into status.
    const QString port = status.port;
    // The button checks m_station first because a tile can outlive the station it was made for.
    connect(tile->rerun, &QPushButton::clicked, this, [this, port] {
        if (m_station)
            m_station->rerun(port);
    });
    // The checked state of the toggle button is passed as the slot's paused flag.
    connect(tile->pause, &QPushButton::toggled, this, [this, port](bool paused) {
        if (m_station)
            m_station->setPaused(port, paused);
    });
    // Read before the insert, so the first tile gets index 0.
    const int index = int(m_tiles.size());
    m_tileGrid->addWidget(tile->frame, index / TilesPerRow, index % TilesPerRow);
    m_tiles.insert(port, tile);
    return *tile;
}

void StationWindow::showTile(Tile &tile, const SlotStatus &s)
{
    tile.state->setText(stateText(s));
    // The identity is shown only for a sheet row above 0; for example, row 3 with identity A1
    // reads "第 3 行：A1".
    tile.identity->setText(s.row > 0 ? tr("第 %1 行：%2").arg(s.row).arg(s.identity) : QString());
    // The elapsed time is shown in seconds with one decimal; for example, 12345 ms reads "12.3 秒".
    tile.elapsed->setText(tr("%1 秒").arg(QString::number(double(s.elapsedMs) / 1000.0, 'f', 1)));
    // The verdict and its colour appear only for Passed or Failed; other states clear them.
    const bool ended = s.state == SlotState::Passed || s.state == SlotState::Failed;
    tile.verdict->setText(!ended                         ? QString()
                          : s.state == SlotState::Passed ? QStringLiteral("PASS")
                                                         : QStringLiteral("FAIL"));
    tile.verdict->setStyleSheet(s.state == SlotState::Passed   ? QStringLiteral("color: #1a7f37;")
                                : s.state == SlotState::Failed ? QStringLiteral("color: #cf222e;")
                                                               : QString());
    // The failure text and the rerun button apply only to a failed unit.
    tile.failure->setText(s.state == SlotState::Failed ? s.message : QString());
    tile.rerun->setEnabled(s.state == SlotState::Failed);
}

void StationWindow::refresh()
{
    if (!m_station)
        return;
    const QList<SlotStatus> all = m_station->slotStatus();
    QSet<QString> present;
    for (const SlotStatus &s : all) {
        present.insert(s.port);
        showTile(tileFor(s), s);
    }
    // A tile whose port is missing from the latest status list is removed. The frame is deleted
    // later through the event loop, the struct right away, and erase returns the next iterator.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->frame->deleteLater(); // the unit was taken away
        delete it.value();
        it = m_tiles.erase(it);
    }
    const StationSummary s = m_station->summary();
    m_counters->setText(tr("合格 %1　不合格 %2　每小时 %3 台　剩余 %4 行")
                            .arg(s.passed)
                            .arg(s.failed)
                            .arg(QString::number(s.unitsPerHour, 'f', 1))
                            .arg(s.rowsLeft));
    // m_recordedUnits starts at -1, so the first refresh always lists the records (0 differs from
    // -1). After that, the list is read again only when passed + failed changes.
    if (s.passed + s.failed != m_recordedUnits) {
        m_recordedUnits = s.passed + s.failed;
        showRecords();
    }
    // Once the station reports stopped, polling ends and Start becomes available again.
    if (m_station->stopped()) {
        m_timer->stop();
        m_start->setEnabled(true);
        m_stop->setEnabled(false);
    }
}

// The record of this station: its records carry the station's name among their values. Read off the
// window's thread; the table follows when they are in (showRecordList()).
void StationWindow::showRecords()
{
    RecordFilter filter;
    // The host name is what the filter matches records against.
    filter.device = QSysInfo::machineHostName();
    // The listing is done asynchronously; the result comes back through the listed signal.
    m_recordReader->list(filter, m_recordDb->text().trimmed());
}

void StationWindow::showRecordList(const RecordListing &listing)
{
    // The header and the cells come from the same CSV helpers, so the columns match. The table is
    // emptied and rebuilt from scratch on each listing.
    const QStringList header = recordCsvHeader();
    m_records->setColumnCount(int(header.size()));
    m_records->setHorizontalHeaderLabels(header);
    m_records->setRowCount(0);
    for (const DownloadRecord &r : listing.records) {
        const QStringList cells = recordCsvRow(r);
        const int row = m_records->rowCount();
        m_records->insertRow(row);
        for (int column = 0; column < cells.size(); ++column)
            m_records->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
}
