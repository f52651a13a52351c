#pragma once
// "写入…": a test value for one variable marked "读写". The value is typed in the variable's own terms; the
// dialog shows the range and, as it is typed, the frame it will send (or why the value cannot be written).
// "写入" asks once, then has the PlcController send it and read the variable back: both are shown.
#include "PlcWriter.h"
#include "SerialLine.h"

class PlcController;

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class WriteValueDialog : public QDialog {
    Q_OBJECT
public:
    // entry at row of the table, written by plc on its line.
    WriteValueDialog(const TVariableRecord &entry, int row, PlcController &plc, QWidget *parent = nullptr);

    bool running() const { return m_running; }
    // The variable as the last write addressed it (its read-back is read as this variable).
    const PlcVariable &writtenVariable() const { return m_sent.variable; }
    // Checks the typed value, asks once and sends it, as "写入" does.
    void send();

signals:
    // The write and its read-back have ended (or the port failed: failure says why).
    void written(const WriteOutcome &outcome, const QString &failure);

private:
    void build();
    void showPlan();
    void onFinished(const WriteOutcome &outcome, const QString &failure);

    TVariableRecord m_entry;
    int m_row;
    PlcController &m_plc;
    QLineEdit *m_valueEdit = nullptr;
    QLabel *m_frameLabel = nullptr;
    QLabel *m_resultLabel = nullptr;
    QPushButton *m_sendButton = nullptr;
    std::optional<WritePlan> m_plan; // of the value typed
    WritePlan m_sent;                // of the value being sent or sent last
    WriteOutcome m_outcome;
    bool m_running = false;
};
