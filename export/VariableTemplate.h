#pragma once
// The engineer's own templates: rows of a variable table kept under a name, with the PLC model they were
// made for and a note, as one JSON file each in the program's data folder ("templates"). Inserting one goes
// through the register-map rows, so it meets the table through the same placement and preview as a map.
//
// The file (UTF-8 JSON):
//   {"format": "cloudcfg-template", "version": 1, "name": "...", "plcModel": "...", "note": "...",
//    "variables": [{"station": 1, "area": "4X", "address": 0, "type": "int16", "decimals": 1,
//                   "wordOrder": "high-first", "name": "Temp", "unit": "C", "readWrite": false,
//                   "safeConfig": false, "stored": false, "period": "5"}]}
// area is 0X, 1X, 3X or 4X; type bit, int16, uint16, int32, uint32 or float; wordOrder high-first or
// low-first. A file of a higher version is refused rather than read in part.
#include "Model.h"
#include "RegisterMap.h"

#include <QList>
#include <QString>

#include <optional>

namespace variabletemplate {

inline constexpr int FormatVersion = 1;

struct Template {
    QString name;
    QString plcModel;
    QString note;
    QList<TVariableRecord> entries;
};

// Where the templates live: the folder "templates" of the program's data folder.
QString folder();
// The file a template of this name is kept in: the name with every character a file name may not hold
// replaced, so a name never leads outside the folder.
QString pathOf(const QString &name);

QByteArray toJson(const Template &t);
// The template a file holds, or why it is none (problem names what is wrong).
struct Read {
    std::optional<Template> read;
    QString problem;
};
Read fromJson(const QByteArray &bytes);
Read readFile(const QString &path);

// Writes t into its file through the checked writer; an existing template of the same file is kept unless
// replace. Returns the failure as a sentence, empty on success.
QString save(const Template &t, bool replace);

// The templates in the folder, by name; files that cannot be read are listed with their problem.
struct Listed {
    QString path;
    Read content;
};
QList<Listed> list();
// The template called name (its own name, or the name of its file without .json), or why there is none.
Read find(const QString &name);

// The template's rows for placing: at station (when given) and with offset added to every address; an
// address that then passes 65535 is skipped with its reason.
registermap::MapRead rowsOf(const Template &t, std::optional<int> station, int offset);

} // namespace variabletemplate
