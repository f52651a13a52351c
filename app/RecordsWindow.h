#pragma once
// The window "下载记录": the provisioning record, newest first, a search that keeps the rows holding the
// typed text, and the rows shown exported as a .csv file. The record is read off the window's thread.
#include "DownloadRecord.h"
#include "RecordListing.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QTableWidget;
class RecordReader;

class RecordsWindow : public QDialog {
    Q_OBJECT
public:
    explicit RecordsWindow(QWidget *parent = nullptr);

    // Reads the record again (records kept in the local queue are written first); the table follows when the
    // read has ended (loaded()). Asked while a read runs, it reads once more after it.
    void reload();
    bool isLoading() const { return m_loading; }
    // The rows shown, as texts of the columns, header first (what the export writes).
    QList<QStringList> shownRows() const;
    // Writes shownRows() to path as CSV; false with *error.
    bool exportTo(const QString &path, QString *error) const;

signals:
    // The table shows the record as last read.
    void loaded();

private:
    void build();
    void showListing(const RecordListing &listing);
    void applySearch();
    // The status line: how many records the search shows of how many, and where they are kept.
    void showCount(int shown);
    void onExport();

    QList<DownloadRecord> m_records;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_status = nullptr;
    QString m_location; // where the record is kept, as the user reads it
    QString m_error;    // why the record could not be read; empty when it was
    RecordReader *m_reader = nullptr;
    bool m_loading = false;
    bool m_reloadAgain = false;
};
