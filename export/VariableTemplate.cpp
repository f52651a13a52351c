/*
 * Keeps an engineer's variable templates as JSON files in the data folder and turns them back into
 * table entries or register-map rows. Writing goes entry by entry through variableObject, which
 * names the area, type and word order with the words of Areas, Types and Orders. Reading goes back
 * through rowOf, which looks up each word's index in the same arrays, so the order of those arrays
 * is the file's vocabulary. fromJson rebuilds TVariableRecord entries from those rows, and rowsOf
 * sends stored entries through the same object-and-row path to yield MapRows for placing. list
 * reads every .json file in the folder, and find searches that list.
 */
#include "VariableTemplate.h"

#include "AtomicFile.h"
#include "CellText.h"
#include "DataFolder.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace variabletemplate {

namespace {

// The texts of this file are translated under the context "VariableTemplate".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(VariableTemplate)
};

// Compared exactly by fromJson. An object whose "format" differs is refused before its version is
// looked at.
const char *const FormatName = "cloudcfg-template";
// The index of each word is the value it stands for. rowOf casts the index straight to
// RegisterTypeCode, DataTypeCode or the word order number, so reordering a word changes what every
// existing file means.
const char *const Areas[] = {"0X", "1X", "3X", "4X"};
const char *const Types[] = {"bit", "int16", "uint16", "int32", "uint32", "float"};
const char *const Orders[] = {"high-first", "low-first"};

// An exact, case-sensitive match over the N words. "4x" or "Float" is therefore not found, and the
// -1 that comes back makes rowOf refuse the variable.
template <size_t N> int indexOf(const char *const (&words)[N], const QString &word)
{
    for (size_t i = 0; i < N; ++i)
        if (word == QLatin1String(words[i]))
            return int(i);
    return -1;
}

// The area is masked to 0..3, and a data type from 6 on is written as "?", which rowOf refuses
// when the object is read back. The three GBK texts are decoded to Unicode.
QJsonObject variableObject(const TVariableRecord &e)
{
    return QJsonObject{
        {QStringLiteral("station"), int(e.StationAddress())},
        {QStringLiteral("area"), QLatin1String(Areas[e.RegisterType() & 3])},
        {QStringLiteral("address"), int(e.RegisterAddress())},
        {QStringLiteral("type"), QLatin1String(e.DataType() < 6 ? Types[e.DataType()] : "?")},
        {QStringLiteral("decimals"), int(e.DecimalPlaces())},
        {QStringLiteral("wordOrder"), QLatin1String(Orders[e.WordOrder()])},
        {QStringLiteral("name"), gbk::decode(e.VarName.text())},
        {QStringLiteral("unit"), gbk::decode(e.VarUnit.text())},
        {QStringLiteral("readWrite"), e.ReadWrite != 0},
        {QStringLiteral("safeConfig"), e.SafeConfig != 0},
        {QStringLiteral("stored"), e.StoreMode != 0},
        {QStringLiteral("period"), gbk::decode(e.Period.text())},
    };
}

// One variable of the file as a row; the reason when it is none.
QString rowOf(const QJsonObject &v, registermap::MapRow &row)
{
    const int area = indexOf(Areas, v.value(QStringLiteral("area")).toString());
    const int type = indexOf(Types, v.value(QStringLiteral("type")).toString());
    // A missing wordOrder counts as high-first and a missing decimals as 0. A missing address
    // becomes -1, so it fails the range check below.
    const int order = indexOf(Orders, v.value(QStringLiteral("wordOrder")).toString(QLatin1String(Orders[0])));
    const int address = v.value(QStringLiteral("address")).toInt(-1);
    const int decimals = v.value(QStringLiteral("decimals")).toInt(0);
    if (area < 0 || type < 0 || order < 0 || address < 0 || address > 65535 || decimals < 0 || decimals > 4)
        return Tr::tr("变量的 area、type、wordOrder、address 或 decimals 不可读");
    // Bit types and bit areas must agree. An area whose index is at most Reg1X needs DataBit, and
    // every later area needs another type, so 4X with type bit is refused, as is 0X with int16.
    if ((area <= int(Reg1X)) != (type == int(DataBit)))
        return Tr::tr("0X、1X 只能是位变量，3X、4X 不能是位变量");
    // The row is filled only after every check passed, so a refused variable leaves it at its
    // defaults.
    row.area = RegisterTypeCode(area);
    row.dataType = DataTypeCode(type);
    row.wordOrder = order;
    row.offset = address;
    row.decimals = decimals;
    // The station is not range-checked here; fromJson clamps it. An absent period reads as an
    // empty text, not MapRow's "5".
    row.station = v.value(QStringLiteral("station")).toInt(1);
    row.name = v.value(QStringLiteral("name")).toString();
    row.unit = v.value(QStringLiteral("unit")).toString();
    row.writable = v.value(QStringLiteral("readWrite")).toBool();
    row.safeConfig = v.value(QStringLiteral("safeConfig")).toBool();
    row.stored = v.value(QStringLiteral("stored")).toBool();
    row.period = v.value(QStringLiteral("period")).toString();
    return QString();
}

} // namespace

QString folder()
{
    return QDir(programDataFolder()).filePath(QStringLiteral("templates"));
}

// Each character that is not a letter, digit, '-', '_' or space becomes '_'. For example, "
// Pump/A: v2 " is trimmed, then becomes "Pump_A_ v2.json", and "../x" becomes "___x.json".
QString pathOf(const QString &name)
{
    QString file;
    for (const QChar c : name.trimmed())
        file += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(' '))
                    ? c
                    : QLatin1Char('_');
    if (file.isEmpty())
        file = QStringLiteral("template");
    // The stem is cut to 100 characters, so two names that agree in their first 100 characters
    // share one file.
    return QDir(folder()).filePath(file.left(100) + QStringLiteral(".json"));
}

QByteArray toJson(const Template &t)
{
    QJsonArray variables;
    for (const TVariableRecord &e : t.entries)
        variables.append(variableObject(e));
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(FormatName)},
                           {QStringLiteral("version"), FormatVersion},
                           {QStringLiteral("name"), t.name},
                           {QStringLiteral("plcModel"), t.plcModel},
                           {QStringLiteral("note"), t.note},
                           {QStringLiteral("variables"), variables}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Read fromJson(const QByteArray &bytes)
{
    Read r;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject root = doc.object();
    if (doc.isNull() || !doc.isObject() ||
        root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName)) {
        r.problem = Tr::tr("不是变量模板文件");
        return r;
    }
    // A missing or non-numeric version reads as 0 and is refused, as is any version above
    // FormatVersion.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version < 1 || version > FormatVersion) {
        r.problem = Tr::tr("模板版本 %1 不是本程序能读的版本（%2）").arg(version).arg(FormatVersion);
        return r;
    }
    Template t;
    t.name = root.value(QStringLiteral("name")).toString();
    t.plcModel = root.value(QStringLiteral("plcModel")).toString();
    t.note = root.value(QStringLiteral("note")).toString();
    // The entries are kept as rows until they are placed; only their count matters before.
    const QJsonArray variables = root.value(QStringLiteral("variables")).toArray();
    for (const QJsonValue &v : variables) {
        TVariableRecord e{};
        registermap::MapRow row;
        // The first unreadable variable refuses the whole file. Its number is 1-based: the count
        // of entries kept so far plus one.
        if (!rowOf(v.toObject(), row).isEmpty()) {
            r.problem = Tr::tr("第 %1 个变量不可读").arg(t.entries.size() + 1);
            return r;
        }
        // The station is clamped into one byte, so 300 is stored as 255 and -1 as 0.
        e.setStationAddress(unsigned(std::clamp(row.station, 0, 255)));
        e.setRegisterType(row.area);
        e.setDataType(row.dataType);
        e.setRegisterAddress(quint16(row.offset));
        e.setDecimalPlaces(unsigned(row.decimals));
        e.setWordOrder(unsigned(row.wordOrder));
        bool ok = true;
        // The name and unit are cut to 19 characters and the period to 9 before GBK encoding.
        e.VarName.setText(gbk::encode(row.name.left(19), &ok));
        e.VarUnit.setText(gbk::encode(row.unit.left(19), &ok));
        e.Period.setText(gbk::encode(row.period.left(9), &ok));
        e.ReadWrite = row.writable ? 1 : 0;
        e.SafeConfig = row.safeConfig ? 1 : 0;
        e.StoreMode = row.stored ? 1 : 0;
        t.entries << e;
    }
    r.read = t;
    return r;
}

Read readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Read r;
        r.problem = Tr::tr("无法打开模板 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return r;
    }
    return fromJson(file.readAll());
}

QString save(const Template &t, bool replace)
{
    const QString path = pathOf(t.name);
    // Without replace, an existing file at the derived path refuses the save. This holds even when
    // that file holds a template of another name that maps to the same file.
    if (!replace && QFileInfo::exists(path))
        return Tr::tr("已有同名的模板“%1”").arg(celltext::quoted(t.name));
    // The folder is created on the first save. mkpath also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(folder()))
        return Tr::tr("无法创建模板文件夹 %1").arg(QDir::toNativeSeparators(folder()));
    return atomicfile::write(path, toJson(t)).message;
}

QList<Listed> list()
{
    QList<Listed> listed;
    const QDir dir(folder());
    // Only plain files matching *.json are taken, in name order. Each one is fully read, so
    // listing reads every template in the folder.
    for (const QString &file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        listed << Listed{dir.filePath(file), readFile(dir.filePath(file))};
    return listed;
}

Read find(const QString &name)
{
    // Unreadable templates never match. The first readable one in file-name order whose own name
    // or file stem equals name wins, and both comparisons are case-sensitive.
    for (const Listed &l : list())
        if (l.content.read && (l.content.read->name == name || QFileInfo(l.path).completeBaseName() == name))
            return l.content;
    Read none;
    none.problem = Tr::tr("没有名为“%1”的模板").arg(celltext::quoted(name));
    return none;
}

registermap::MapRead rowsOf(const Template &t, std::optional<int> station, int offset)
{
    registermap::MapRead out;
    int number = 0;
    for (const TVariableRecord &e : t.entries) {
        ++number;
        registermap::MapRow row;
        // Each entry goes back through its JSON object, so a stored template yields the same row
        // its file would.
        rowOf(variableObject(e), row);
        // line holds the entry's 1-based position within the template.
        row.line = number;
        if (station)
            row.station = *station;
        // For example, offset 100 on address 65500 gives 65600 and the row is skipped. Offset -10
        // on address 5 gives -5 and is skipped too.
        const int address = row.offset + offset;
        if (address < 0 || address > 65535) {
            out.skipped << registermap::Skipped{
                number, row.name,
                QCoreApplication::translate("VariableTemplate", "偏移后的地址%1超出0至65535").arg(address)};
            continue;
        }
        row.offset = address;
        out.rows << row;
    }
    return out;
}

} // namespace variabletemplate
