#pragma once
// What the program remembers between runs besides the recent files: the port opened last and the folders
// the file dialogs were last used in.
#include <QString>
#include <QStringList>

class LastUsed {
public:
    // Sheet: the variable table's import and export; TrafficLog: "保存…" of the traffic log.
    enum class Dialog { Open, Save, Export, Sheet, TrafficLog };

    // The folder the dialog was last used in; empty when none is remembered.
    static QString folder(Dialog dialog);
    // Remembers the folder of file as the dialog's.
    static void setFolderOf(Dialog dialog, const QString &file);

    // The port opened last for the gateway.
    static QString port();
    static void setPort(const QString &port);
    // The port used last for the PLC (a read, a write or "搜索PLC"); the gateway's when none was.
    static QString plcPort();
    static void setPlcPort(const QString &port);

    // The first of candidates that is an existing folder, else the user's documents folder when it exists,
    // else the home folder: a file dialog never starts in a folder that is not there.
    static QString existingFolder(const QStringList &candidates);
    // folder, or its nearest parent that exists (a project's folder that has gone since); empty for empty.
    static QString nearestExistingFolder(const QString &folder);
};
