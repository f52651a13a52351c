#pragma once
// "生产工位": the production station in a window. The sheet of identity rows, the slots (one port path or
// pattern a line) and the options; then a tile per slot with its short name, state, the unit's identity, the
// time since it was plugged in, PASS or FAIL in large type and colour and the failure in words, with "重新运行"
// for a failed unit and "暂停" for the slot; the counters; and the record of this station. The station runs
// in the core (Station) on threads of its own; the window shows what it reports, refreshed five times a
// second.
#include "Model.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class RecordReader;
struct RecordListing;
class QTimer;
class Station;
struct SlotStatus;

class StationWindow : public QDialog {
    Q_OBJECT
public:
    // settings and table: the project as the window holds it when the station window is opened.
    StationWindow(const TProjectSettings &settings, const VariableTable &table, const QString &projectPath,
                  QWidget *parent = nullptr);
    ~StationWindow() override;

    // Starts the station with what the controls say; false with *error (every problem, one a line). The
    // record database is reached off the window's thread: the station runs once it answers, or the window
    // says why it cannot be used (running() holds meanwhile).
    bool startStation(QString *error);
    // Takes no new unit; the units in flight finish.
    void stopStation();
    bool running() const;
    // Brings the tiles and counters up to date at once (the timer does it five times a second).
    void refresh();

private:
    struct Tile;
    void build();
    QWidget *buildOptions();
    Tile &tileFor(const SlotStatus &status);
    void showTile(Tile &tile, const SlotStatus &status);
    void showRecords();
    void showRecordList(const RecordListing &listing);
    void onStart();

    TProjectSettings m_settings;
    std::unique_ptr<VariableTable> m_table;
    QString m_projectPath;
    std::shared_ptr<Station> m_station; // shared with the thread that reaches its database
    QHash<QString, Tile *> m_tiles;     // by port
    int m_recordedUnits = -1;           // units counted when the record was last shown

    QLineEdit *m_sheet = nullptr;
    QPlainTextEdit *m_slots = nullptr;
    QCheckBox *m_presence = nullptr;
    QCheckBox *m_enterConfig = nullptr;
    QCheckBox *m_reboot = nullptr;
    QLineEdit *m_labels = nullptr;
    QLineEdit *m_printer = nullptr;
    QLineEdit *m_recordDb = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QLabel *m_counters = nullptr;
    QGridLayout *m_tileGrid = nullptr;
    QTableWidget *m_records = nullptr;
    RecordReader *m_recordReader = nullptr;
    QTimer *m_timer = nullptr;
};
