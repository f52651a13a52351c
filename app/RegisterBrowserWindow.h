#pragma once
// "寄存器浏览": a free look at the PLC's registers (or bits) around an address. Station, area, start and
// count; one row per register with its offset, its one-based number and every decoding of its word, and on
// the row of each register the 32-bit values it makes with the next one, in both word orders (the core's
// decodeBlock). "读取" reads once, "自动刷新" every N seconds; "加为变量…" hands the chosen register or pair as
// a place for a new variable. The reads are the PlcController's (on its worker thread, in the PLC's traffic
// log): the port is claimed for the browser while it reads and given back when a single read ends or the
// refreshing stops.
#include "RegisterBlock.h"
#include "VariableRules.h"

#include <QDialog>

#include <functional>
#include <optional>

class PlcController;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

class RegisterBrowserWindow : public QDialog {
    Q_OBJECT
public:
    // The columns of the table.
    enum Column {
        OffsetColumn,
        NumberColumn,
        UnsignedColumn,
        SignedColumn,
        HexColumn,
        BinaryColumn,
        Int32Column,
        UInt32Column,
        FloatColumn,
        Int32SwappedColumn,
        UInt32SwappedColumn,
        FloatSwappedColumn,
        ColumnCount
    };
    // plc reads on the PLC's serial line its line source gives.
    explicit RegisterBrowserWindow(PlcController &plc, QWidget *parent = nullptr);
    // Shows the block from start on (a variable's place, from the list's context menu).
    void showPlace(unsigned station, PlcArea area, quint16 start);
    // Reads the block once, as "读取" does.
    void refresh();
    const RegisterBlock &block() const { return m_block; }
    // The new variable's place for the table's cell at row, column: a bit, a 16-bit register (signed when
    // the signed column is chosen) or a 32-bit pair in the column's type and word order.
    VariableDraft placeAt(int row, int column) const;

signals:
    // "加为变量…": a new variable at place.
    void addVariableRequested(const VariableDraft &place);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    QWidget *buildPlaceRow();
    void onAnswered(const ModbusAnswer &answer);
    void onRefused(const QString &problem);
    void showBlock();
    void onAutoToggled(bool on);
    void addCurrentAsVariable();
    void stopReading();
    void showAddressForms();

    PlcController &m_plc;
    RegisterBlock m_block;
    unsigned m_readStation = 1;
    QSpinBox *m_station = nullptr;
    QComboBox *m_area = nullptr;
    QSpinBox *m_start = nullptr;
    QSpinBox *m_count = nullptr;
    QLabel *m_startForms = nullptr;
    QPushButton *m_readButton = nullptr;
    QCheckBox *m_auto = nullptr;
    QSpinBox *m_period = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_addButton = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_nextRead = nullptr;
    qint64 m_sentAt = 0;
    bool m_busy = false;
};
