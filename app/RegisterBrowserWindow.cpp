/*
 * Builds the browser dialog and runs its reads through the PlcController. refresh() sends one
 * block read and sets m_busy; the controller's blockRead or blockRefused signal ends it.
 * onAnswered decodes the values into m_block, fills the table, and then either starts the
 * single-shot timer for the next read or releases the block port. A combo box index maps to an
 * area through BoxAreas, and that same order is the stored register type code that placeAt writes
 * into a VariableDraft. Closing the window stops reading and releases the port.
 */
#include "RegisterBrowserWindow.h"

#include "ControlNames.h"
#include "PlcController.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

using controlnames::named;

namespace {

// Column captions, in the order of RegisterBrowserWindow::Column.
const char *const Captions[] = {
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "偏移"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "编号"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "无符号"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "有符号"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "十六进制"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "二进制"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "32位有符号"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "32位无符号"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "浮点"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "32位有符号（低字在前）"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "32位无符号（低字在前）"),
    QT_TRANSLATE_NOOP("RegisterBrowserWindow", "浮点（低字在前）"),
};
// Every Column needs a caption here; a column added without one stops the build.
static_assert(int(std::size(Captions)) == int(RegisterBrowserWindow::ColumnCount));

// The areas in the box, in the order of their stored register type codes.
const PlcArea BoxAreas[] = {PlcArea::Coils, PlcArea::DiscreteInputs, PlcArea::InputRegisters,
                            PlcArea::HoldingRegisters};

} // namespace

RegisterBrowserWindow::RegisterBrowserWindow(PlcController &plc, QWidget *parent) : QDialog(parent), m_plc(plc)
{
    setObjectName(QStringLiteral("FormRegisterBrowser"));
    setWindowTitle(tr("寄存器浏览"));
    // Only the answers to this window's own reads.
    connect(&m_plc, &PlcController::blockRead, this, [this](const ModbusAnswer &answer) {
        // Once stopReading has cleared m_busy, an answer that arrives late is dropped here.
        if (m_busy)
            onAnswered(answer);
    });
    connect(&m_plc, &PlcController::blockRefused, this, [this](const QString &problem) {
        if (m_busy)
            onRefused(problem);
    });
    m_nextRead = new QTimer(this);
    // Single-shot, and started only after an answer, so auto refresh never sends a read while one
    // is outstanding.
    m_nextRead->setSingleShot(true);
    connect(m_nextRead, &QTimer::timeout, this, &RegisterBrowserWindow::refresh);
    build();
}

QWidget *RegisterBrowserWindow::buildPlaceRow()
{
    auto *place = new QWidget(this);
    auto *grid = new QGridLayout(place);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto labelled = [&](int column, const QString &text, QWidget *control) {
        auto *label = new QLabel(text, place);
        controlnames::labelControl(label, control);
        grid->addWidget(label, 0, column);
        grid->addWidget(control, 0, column + 1);
    };
    m_station = named(new QSpinBox(place), "SpinBrowseStation");
    // 1 to 247 is the range of Modbus slave addresses.
    m_station->setRange(1, 247);
    labelled(0, tr("站号："), m_station);
    m_area = named(new QComboBox(place), "ComboBrowseArea");
    for (PlcArea area : BoxAreas)
        m_area->addItem(areaText(area));
    // Index 3 of BoxAreas is HoldingRegisters.
    m_area->setCurrentIndex(3);
    labelled(2, tr("区域："), m_area);
    m_start = named(new QSpinBox(place), "SpinBrowseStart");
    // The full 16-bit offset range.
    m_start->setRange(0, 65535);
    labelled(4, tr("起始地址："), m_start);
    m_count = named(new QSpinBox(place), "SpinBrowseCount");
    m_count->setRange(1, MaxBlockRegisters);
    m_count->setValue(10);
    labelled(6, tr("数量："), m_count);
    m_startForms = named(new QLabel(place), "LabelBrowseStartForms");
    grid->addWidget(m_startForms, 1, 4, 1, 4);
    connect(m_area, &QComboBox::currentIndexChanged, this, [this] {
        // Each area has its own largest block; lowering the spin box maximum also lowers a count
        // that was above it.
        m_count->setMaximum(maxBlockCount(BoxAreas[m_area->currentIndex()]));
        showAddressForms();
    });
    connect(m_start, &QSpinBox::valueChanged, this, &RegisterBrowserWindow::showAddressForms);
    showAddressForms();
    return place;
}

void RegisterBrowserWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildPlaceRow());
    auto *readRow = new QHBoxLayout;
    m_readButton = named(new QPushButton(tr("读取"), this), "ButtonBrowseRead");
    m_auto = named(new QCheckBox(tr("自动刷新，每"), this), "CheckBoxBrowseAuto");
    m_period = named(new QSpinBox(this), "SpinBrowsePeriod");
    m_period->setRange(1, 3600);
    m_period->setValue(2);
    m_period->setSuffix(tr(" 秒"));
    controlnames::nameControl(m_period, tr("自动刷新的周期"));
    readRow->addWidget(m_readButton);
    readRow->addWidget(m_auto);
    readRow->addWidget(m_period);
    readRow->addStretch(1);
    layout->addLayout(readRow);

    m_table = named(new QTableWidget(0, ColumnCount, this), "TableBrowseRegisters");
    QStringList captions;
    for (const char *caption : Captions)
        captions << tr(caption);
    m_table->setHorizontalHeaderLabels(captions);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    controlnames::nameControl(m_table, tr("寄存器"));
    layout->addWidget(m_table, 1);

    auto *bottom = new QHBoxLayout;
    m_status = named(new QLabel(this), "LabelBrowseStatus");
    m_status->setWordWrap(true);
    m_addButton = named(new QPushButton(tr("加为变量…"), this), "ButtonBrowseAddVariable");
    m_addButton->setToolTip(tr("以所选的寄存器（或32位的一对）新建变量"));
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_addButton);
    layout->addLayout(bottom);

    auto *addAction = named(new QAction(tr("加为变量…"), m_table), "ActionBrowseAddVariable");
    auto *menu = new QMenu(m_table);
    menu->addAction(addAction);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) { menu->popup(m_table->viewport()->mapToGlobal(at)); });
    connect(addAction, &QAction::triggered, this, &RegisterBrowserWindow::addCurrentAsVariable);
    connect(m_addButton, &QPushButton::clicked, this, &RegisterBrowserWindow::addCurrentAsVariable);
    connect(m_readButton, &QPushButton::clicked, this, &RegisterBrowserWindow::refresh);
    connect(m_auto, &QCheckBox::toggled, this, &RegisterBrowserWindow::onAutoToggled);
    resize(980, 520);
}

void RegisterBrowserWindow::showAddressForms()
{
    const PlcArea area = BoxAreas[m_area->currentIndex()];
    m_startForms->setText(tr("偏移 · 编号 · 十六进制：%1").arg(addressFormsText(area, quint16(m_start->value()))));
}

void RegisterBrowserWindow::showPlace(unsigned station, PlcArea area, quint16 start)
{
    m_station->setValue(int(station));
    // The index is the PlcArea value itself, which relies on BoxAreas listing the areas in their
    // numeric order. This also fires the area handler, which resets the count limit.
    m_area->setCurrentIndex(int(area));
    m_start->setValue(start);
}

void RegisterBrowserWindow::refresh()
{
    // A click or timer tick while a read is outstanding does nothing.
    if (m_busy)
        return;
    const PlcArea area = BoxAreas[m_area->currentIndex()];
    // Keeps the block inside the 16-bit address space: start 65530 with count 10 reads 6.
    const int count = std::min(m_count->value(), 65536 - m_start->value());
    m_busy = true;
    // The station is kept from send time so the error text and placeAt name the station actually
    // read, even if the spin box changes meanwhile.
    m_readStation = unsigned(m_station->value());
    m_readButton->setEnabled(false);
    m_sentAt = QDateTime::currentMSecsSinceEpoch();
    m_plc.readBlock(m_readStation, area, quint16(m_start->value()), quint16(count));
}

void RegisterBrowserWindow::onRefused(const QString &problem)
{
    m_busy = false;
    m_readButton->setEnabled(true);
    m_status->setText(problem);
    // m_busy is cleared before unchecking, so onAutoToggled(false) also stops the timer and
    // releases the port.
    m_auto->setChecked(false);
}

void RegisterBrowserWindow::onAnswered(const ModbusAnswer &answer)
{
    m_busy = false;
    m_readButton->setEnabled(true);
    const qint64 ms = QDateTime::currentMSecsSinceEpoch() - m_sentAt;
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    if (answer.kind == ModbusAnswer::Kind::Data) {
        // The values are cut to the count shown in the count box.
        m_block = decodeBlock(BoxAreas[m_area->currentIndex()], quint16(m_start->value()),
                              answer.values.mid(0, m_count->value()));
        showBlock();
        m_status->setText(tr("%1 读取，用时 %2 ms").arg(time).arg(ms));
    } else {
        m_status->setText(tr("%1 读取失败：%2").arg(time, answerErrorText(answer, m_readStation)));
    }
    // The wait is the period less the read's own time, never below zero: a 2 s period with a 350
    // ms read waits 1650 ms. The next read is only scheduled while the controller still holds the
    // block port for the browser.
    if (m_auto->isChecked() && m_plc.holdsBlockPort())
        m_nextRead->start(int(std::max<qint64>(0, m_period->value() * 1000LL - ms)));
    else
        m_plc.releaseBlockPort(); // a single read gives the port back at once
}

void RegisterBrowserWindow::showBlock()
{
    // Bits have only a 0/1 value, so every column from SignedColumn on is hidden for them.
    const bool bits = isBitArea(m_block.area);
    m_table->setRowCount(int(m_block.registers.size()));
    for (int column = SignedColumn; column < ColumnCount; ++column)
        m_table->setColumnHidden(column, bits);
    const auto put = [this](int row, int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, column, item);
    };
    for (int row = 0; row < m_block.registers.size(); ++row) {
        const BlockRegister &r = m_block.registers[row];
        put(row, OffsetColumn, QString::number(r.offset));
        put(row, NumberColumn, oneBasedText(m_block.area, r.offset));
        m_table->item(row, NumberColumn)->setToolTip(addressFormsText(m_block.area, r.offset));
        put(row, UnsignedColumn, QString::number(r.value));
        put(row, SignedColumn, QString::number(r.signedValue));
        put(row, HexColumn, r.hex);
        put(row, BinaryColumn, r.binary);
        // Rows with no matching pair, such as the last register, get empty 32-bit cells.
        const bool paired = row < m_block.pairs.size();
        const BlockPair p = paired ? m_block.pairs[row] : BlockPair{};
        put(row, Int32Column, paired ? QString::number(p.int32) : QString());
        put(row, UInt32Column, paired ? QString::number(p.uint32) : QString());
        put(row, FloatColumn, paired ? floatText(p.real) : QString());
        put(row, Int32SwappedColumn, paired ? QString::number(p.int32Swapped) : QString());
        put(row, UInt32SwappedColumn, paired ? QString::number(p.uint32Swapped) : QString());
        put(row, FloatSwappedColumn, paired ? floatText(p.realSwapped) : QString());
    }
    m_table->resizeColumnsToContents();
}

VariableDraft RegisterBrowserWindow::placeAt(int row, int column) const
{
    VariableDraft d;
    d.station = QString::number(m_readStation);
    d.registerType = int(m_block.area); // the area's order is the stored register type's
    // QList::value gives a default register for a row outside the block.
    d.address = QString::number(m_block.registers.value(row).offset);
    d.wordOrder = 0;
    if (isBitArea(m_block.area)) {
        d.dataType = DataBit;
        return d;
    }
    const bool paired = row < m_block.pairs.size();
    // A row with no pair always becomes a 16-bit variable. For example, choosing the float cell on
    // the last row gives DataUInt16.
    switch (paired ? column : UnsignedColumn) {
    case Int32SwappedColumn:
    case UInt32SwappedColumn:
    case FloatSwappedColumn:
        // The low-word-first columns are the ones that set word order 1.
        d.wordOrder = 1;
        d.dataType = column == Int32SwappedColumn ? DataInt32 : column == UInt32SwappedColumn ? DataUInt32 : DataFloat;
        return d;
    case Int32Column:
        d.dataType = DataInt32;
        return d;
    case UInt32Column:
        d.dataType = DataUInt32;
        return d;
    case FloatColumn:
        d.dataType = DataFloat;
        return d;
    default:
        // The offset, number, unsigned, hex and binary columns all give an unsigned 16-bit
        // variable.
        d.dataType = column == SignedColumn ? DataInt16 : DataUInt16;
        return d;
    }
}

void RegisterBrowserWindow::addCurrentAsVariable()
{
    const int row = m_table->currentRow();
    // The row check also covers a table with no block read yet, where currentRow() is -1.
    if (row < 0 || row >= m_block.registers.size()) {
        m_status->setText(tr("请先读取并选择一个寄存器。"));
        return;
    }
    emit addVariableRequested(placeAt(row, m_table->currentColumn()));
}

void RegisterBrowserWindow::onAutoToggled(bool on)
{
    if (on) {
        // Turning auto on reads at once; each answer then schedules the next read.
        refresh();
        return;
    }
    m_nextRead->stop();
    // If a read is outstanding, the port stays held here, and onAnswered releases it because auto
    // is now unchecked.
    if (!m_busy)
        m_plc.releaseBlockPort();
}

void RegisterBrowserWindow::stopReading()
{
    m_auto->setChecked(false);
    m_nextRead->stop();
    // The port is released whatever the state, and m_busy is cleared, so an answer that comes
    // later is ignored.
    m_plc.releaseBlockPort();
    m_busy = false;
    m_readButton->setEnabled(true);
}

void RegisterBrowserWindow::closeEvent(QCloseEvent *event)
{
    stopReading(); // the port goes back when the window closes
    QDialog::closeEvent(event);
}
