#pragma once
// Records that their database could not take (it was down, the disk was full), kept in a file of the data
// folder until that database takes them. Each is kept with the location it was meant for (without a
// password), so it goes into that database and no other. The file is locked while it is read or changed,
// so several programs and threads of one station can share it.
#include "DownloadRecord.h"

#include <QString>

class RecordStore;

namespace recordqueue {

// The queue file: record-queue.jsonl in the data folder.
QString path();
// Keeps record for the location key; false with *error when the file cannot be written.
bool append(const QString &key, const DownloadRecord &record, QString *error);
// Writes every record kept for the store's location into the store (open), in one transaction, and
// forgets them once written. The number written, or -1 with *error.
int flush(RecordStore &store, QString *error);
// How many records are kept for the location key.
int pending(const QString &key);

} // namespace recordqueue
