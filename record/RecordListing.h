#pragma once
// The records of a location that pass a filter, newest first, as the windows show them.
#include "DownloadRecord.h"
#include "RecordStore.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct RecordListing {
    QList<DownloadRecord> records;
    bool read = false; // false: error says why nothing could be read
    QString location;  // where the records are kept, as the user reads it (without a password)
    QString error;
};
Q_DECLARE_METATYPE(RecordListing)

// Writes the records the local queue keeps for locationText first, then lists those that pass filter.
// Talks to the database: call it off the window's thread.
RecordListing listRecords(const QString &locationText, const RecordFilter &filter = {});
