// map and template: published register maps and the engineer's own templates added to a project's table.
#include "Cli.h"

#include "Gbk.h"
#include "ProjectFile.h"
#include "RegisterMap.h"
#include "RowTexts.h"
#include "TableCheck.h"
#include "VariableTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

namespace cli {

namespace {

// The texts of this file are translated under the context "MapCommands".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(MapCommands)
};

// The help of map; the exit statuses it names are those addRows and readMap return.
const char *const MapHelp =
    "Usage: cloudcfg-cli map FILE PROJECT [--format iobroker|ha|template] [--addresses offset|one-based|auto]\n"
    "                        [--area 0X|1X|3X|4X] [--station N] [--offset N] [--only REGEX] [--dry-run]\n"
    "                        [--json]\n"
    "\n"
    "Adds the rows of a register map FILE that the gateway can read after the variables of the project file\n"
    "PROJECT: a tab-separated map of the modbus-templates kind (iobroker, the default), a Home Assistant\n"
    "modbus: YAML file (ha, the default for .yaml and .yml) or an own template file (template, the default\n"
    "for .json). Each row becomes a variable through the rules of the variable dialogs: names keep ASCII\n"
    "letters and digits, at most 10, made unique with a number at the end; units GBK cannot hold or longer\n"
    "than 8 bytes are dropped. Rows the gateway cannot read (byte-swapped, 8-bit, 64-bit, strings, scales\n"
    "other than 1, 0.1, ... 0.0001, an offset) are skipped, each with its reason.\n"
    "\n"
    "Unless --dry-run is given, PROJECT is rewritten through a temporary file with its settings as they were.\n"
    "Added rows go to standard output; skipped rows, renamed names and the table check of the table as it\n"
    "becomes go to standard error.\n"
    "\n"
    "Exit status: 0 rows added; 1 nothing to add, or more than 128 variables in all (nothing is written);\n"
    "2 wrong usage, a file that cannot be read or is no register map.\n";

// One help for all three subcommands, handed to the CommandLine of each subcommand and of template
// --help alike.
const char *const TemplateHelp =
    "Usage: cloudcfg-cli template list [--json]\n"
    "       cloudcfg-cli template save PROJECT NAME [--rows LIST] [--only REGEX] [--model TEXT] [--note TEXT]\n"
    "                                 [--force]\n"
    "       cloudcfg-cli template insert NAME PROJECT [--station N] [--offset N] [--only REGEX] [--dry-run]\n"
    "                                 [--json]\n"
    "\n"
    "Own templates: rows of a variable table kept under a name, with the PLC model and a note, as one JSON\n"
    "file each in the folder \"templates\" of the program's data folder (the window's \"保存为模板…\" and\n"
    "\"插入模板…\" use the same files).\n"
    "\n"
    "  list    The templates: name, PLC model, number of variables, note (one a line, tab-separated).\n"
    "  save    Saves the variables of PROJECT (all, or the rows of --rows such as 1,3-5, or those whose name\n"
    "          matches --only) as the template NAME; an existing one is kept unless --force.\n"
    "  insert  Adds the template NAME to PROJECT as map does with a template file: --station puts every row\n"
    "          on that station, --offset moves every address; the output and exit status are map's.\n";

// The options map and template insert share: which rows, whether the project is written, JSON.
struct AddOptions {
    // Takes a REGEX value; its description differs between map and template, so the constructor
    // sets it.
    QCommandLineOption only;
    // This text names no subcommand; TemplateOptions replaces it with one that names insert.
    QCommandLineOption dryRun{QStringLiteral("dry-run"),
                              QStringLiteral("Show what would be added; PROJECT is left alone.")};
    QCommandLineOption json;
    // Map and template pass their own texts for --only and --json.
    AddOptions(const QString &onlyDescription, const QString &jsonDescription)
        : only(QStringLiteral("only"), onlyDescription, QStringLiteral("REGEX")),
          json(QStringLiteral("json"), jsonDescription)
    {
    }
};

// The options of map; runMap registers every one of them on its CommandLine.
struct MapOptions {
    QCommandLineOption format{QStringLiteral("format"), QStringLiteral("iobroker, ha or template."),
                              QStringLiteral("F")};
    QCommandLineOption addresses{
        QStringLiteral("addresses"),
        QStringLiteral("How a tab-separated map's addresses are meant: offset (within the area), one-based (40001 is "
                       "4X offset 0, the area read from the leading digit) or auto (the default: one-based when every "
                       "address lies in the area's one-based range, else offsets; the area comes from --area or the "
                       "file's name, and without one the file is refused)."),
        QStringLiteral("A")};
    QCommandLineOption area{QStringLiteral("area"), QStringLiteral("0X, 1X, 3X or 4X: the area of offsets."),
                            QStringLiteral("AREA")};
    // Parsed by mapOptions within 1..247; for a template file it overrides the rows' stations only
    // when given.
    QCommandLineOption station{QStringLiteral("station"),
                               QStringLiteral("The station of rows that give none in 1..247 (default 1); for a "
                                              "template, of every row."),
                               QStringLiteral("N")};
    // Parsed in readMap within -65535..65535 and handed to the rows of a template file.
    QCommandLineOption offset{QStringLiteral("offset"),
                              QStringLiteral("Added to every address of a template (default 0)."), QStringLiteral("N")};
    // The shared options, with map's texts; the --json text lists the keys outcomeJson writes.
    AddOptions add{
        QStringLiteral("Only rows whose name in the map matches REGEX."),
        QStringLiteral("Write {\"added\": [{\"row\", \"VarName\", \"address\", \"type\", \"decimals\", \"order\"}], "
                       "\"skipped\": [{\"line\", \"name\", \"reason\"}], \"renamed\": [{\"line\", \"name\", "
                       "\"VarName\"}], \"droppedUnits\": [{\"line\", \"name\", \"reason\"}], \"problems\": [the "
                       "objects of lint --json]} instead.")};
};

// One set of options for list, save and insert. Each subcommand registers only the options it
// takes, while template --help registers all of them, which is why each description begins with
// the subcommands it belongs to.
struct TemplateOptions {
    QCommandLineOption rows{QStringLiteral("rows"),
                            QStringLiteral("save: the rows to save, such as 1,3-5 (default: every row)."),
                            QStringLiteral("LIST")};
    QCommandLineOption model{QStringLiteral("model"), QStringLiteral("save: the PLC model the template is for."),
                             QStringLiteral("TEXT")};
    QCommandLineOption note{QStringLiteral("note"), QStringLiteral("save: a note kept with the template."),
                            QStringLiteral("TEXT")};
    QCommandLineOption force{QStringLiteral("force"), QStringLiteral("save: replace a template of that name.")};
    QCommandLineOption station{QStringLiteral("station"),
                               QStringLiteral("insert: put every row on station N (1 to 247)."), QStringLiteral("N")};
    QCommandLineOption offset{QStringLiteral("offset"), QStringLiteral("insert: added to every address (default 0)."),
                              QStringLiteral("N")};
    AddOptions add{QStringLiteral("save, insert: only the rows whose name matches REGEX."),
                   QStringLiteral("list: {\"templates\": [{\"name\", \"plcModel\", \"variables\", \"note\", "
                                  "\"file\"}]} instead of lines; insert: as map --json.")};
    TemplateOptions()
    {
        // Without this, the combined help would not say that --dry-run belongs to insert.
        add.dryRun.setDescription(QStringLiteral("insert: show what would be added; PROJECT is left alone."));
    }
};

// Exit status when nothing is added, when the table would pass its limit, or when save finds no
// rows; it is distinct from Done and Unusable.
constexpr int NothingAdded = 1;

// One skipped row for standard error: the map's line number, the row's name escaped by
// escapeField, and the reason.
QString skippedLine(const registermap::Skipped &s)
{
    return Tr::tr("第 %1 行“%2”：%3").arg(s.line).arg(escapeField(s.name), s.reason);
}

// Used for rows skipped in reading and in placing, and also for dropped units, which share the
// type.
QJsonArray skippedJson(const QList<registermap::Skipped> &list)
{
    QJsonArray array;
    for (const registermap::Skipped &s : list)
        array.append(QJsonObject{
            {QStringLiteral("line"), s.line}, {QStringLiteral("name"), s.name}, {QStringLiteral("reason"), s.reason}});
    return array;
}

// Any level other than Error is written as "warning".
QJsonArray problemsJson(const QList<TableProblem> &problems)
{
    QJsonArray list;
    for (const TableProblem &p : problems)
        list.append(
            QJsonObject{{QStringLiteral("level"),
                         p.level == TableProblem::Level::Error ? QStringLiteral("error") : QStringLiteral("warning")},
                        {QStringLiteral("row"), p.row},
                        {QStringLiteral("VarName"), p.name},
                        {QStringLiteral("rule"), p.rule},
                        {QStringLiteral("text"), p.text}});
    return list;
}

// What an import did, as JSON or as lines.
struct Outcome {
    // The rows read from the file, and the rows it skipped while reading.
    registermap::MapRead read;
    // What place made of the rows: the entries, the renamed names, the rows skipped in placing and
    // the dropped units.
    registermap::Placement placed;
    // One-based, so the printed row numbers match the table as the user sees it; addRows sets it
    // to the table's Count plus one before the append.
    int firstRow = 1; // the table row of the first entry added
    // From checkTable, run on the table after the entries were appended.
    QList<TableProblem> problems;
};

// The fields come from variableRowTexts by position (1 type, 2 address, 4 order, 5 name), so any
// change to that column order shows here; decimals are read from the entry itself.
QByteArray outcomeJson(const Outcome &o)
{
    QJsonArray added;
    for (int i = 0; i < o.placed.entries.size(); ++i) {
        const QStringList texts = variableRowTexts(o.placed.entries.at(i));
        // Row numbers follow on from firstRow: with 10 variables already in the table, the third
        // entry added is row 13.
        added.append(QJsonObject{{QStringLiteral("row"), o.firstRow + i},
                                 {QStringLiteral("VarName"), texts.at(5)},
                                 {QStringLiteral("address"), texts.at(2)},
                                 {QStringLiteral("type"), texts.at(1)},
                                 {QStringLiteral("decimals"), int(o.placed.entries.at(i).DecimalPlaces())},
                                 {QStringLiteral("order"), texts.at(4)}});
    }
    QJsonArray renamed;
    for (const registermap::Renamed &r : o.placed.renamed)
        renamed.append(QJsonObject{{QStringLiteral("line"), r.line},
                                   {QStringLiteral("name"), r.original},
                                   {QStringLiteral("VarName"), r.name}});
    // Rows skipped while reading come before rows skipped while placing, in one list.
    const QJsonObject root{{QStringLiteral("added"), added},
                           {QStringLiteral("skipped"), skippedJson(o.read.skipped + o.placed.skipped)},
                           {QStringLiteral("renamed"), renamed},
                           {QStringLiteral("droppedUnits"), skippedJson(o.placed.droppedUnits)},
                           {QStringLiteral("problems"), problemsJson(o.problems)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Returns whether standard output took everything; the caller turns false into Unusable. In JSON
// mode everything goes to standard output and nothing to standard error.
bool printOutcome(const Outcome &o, bool json)
{
    if (json)
        return writeOut(outcomeJson(o));
    QString lines;
    // One line per added row: its table number, then the escaped row texts, separated by tabs.
    for (int i = 0; i < o.placed.entries.size(); ++i) {
        QStringList texts = variableRowTexts(o.placed.entries.at(i));
        for (QString &t : texts)
            t = escapeField(t);
        lines +=
            QString::number(o.firstRow + i) + QLatin1Char('\t') + texts.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // The reports go to standard error before the added rows reach standard output, which is
    // printed last in one piece.
    for (const registermap::Skipped &s : o.read.skipped + o.placed.skipped)
        printErr(Tr::tr("跳过%1").arg(skippedLine(s)));
    for (const registermap::Renamed &r : o.placed.renamed)
        printErr(Tr::tr("第 %1 行：名称“%2”改为“%3”").arg(r.line).arg(escapeField(r.original), r.name));
    for (const registermap::Skipped &s : o.placed.droppedUnits)
        printErr(skippedLine(s));
    for (const TableProblem &p : o.problems)
        printErr(escapeField(p.text) + QStringLiteral(" [%1]").arg(p.rule));
    return printOut(lines);
}

// The rows whose name in the map matches only (all when only is empty).
void keepOnly(registermap::MapRead &read, const QRegularExpression &only)
{
    // An empty pattern keeps every row without matching each one.
    if (only.pattern().isEmpty())
        return;
    // The match is unanchored: --only temp keeps a row named room_temp as well as one named temp.
    read.rows.removeIf([&](const registermap::MapRow &row) { return !only.match(row.name).hasMatch(); });
}

// --only's pattern, or a usage problem.
std::optional<QRegularExpression> onlyPattern(const CommandLine &line, const QCommandLineOption &option, int &exit)
{
    // An empty pattern is valid and means every row.
    QRegularExpression only(line.value(option));
    if (!only.isValid()) {
        // The status that usageError gives goes back through exit; nullopt tells the caller to
        // return it.
        exit = line.usageError(QStringLiteral("--only is no regular expression: %1").arg(only.errorString()));
        return std::nullopt;
    }
    return only;
}

// A whole number option within [low, high], or a usage problem.
std::optional<int> numberOption(const CommandLine &line, const QCommandLineOption &option, int fallback, int low,
                                int high, int &exit)
{
    // The fallback is returned without being checked against low and high.
    if (!line.isSet(option))
        return fallback;
    bool ok = false;
    const int value = line.value(option).toInt(&ok);
    // Text that is not a whole number, or that lies outside the range, is a usage error, for
    // example --station 300 or --station 1.5 against 1..247.
    if (!ok || value < low || value > high) {
        exit = line.usageError(
            QStringLiteral("--%1 takes a whole number from %2 to %3").arg(line.givenName(option)).arg(low).arg(high));
        return std::nullopt;
    }
    return value;
}

// Places read's rows after the project's variables, checks the table as it becomes and, unless dry, writes
// the project. The exit status of map and template insert.
int addRows(registermap::MapRead read, const CommandLine &line, const AddOptions &options, const QString &projectPath)
{
    // Read only when onlyPattern fails.
    int exit = Done;
    const std::optional<QRegularExpression> only = onlyPattern(line, options.only, exit);
    if (!only)
        return exit;
    // The project is opened only after the pattern is known to be valid, so a bad --only is
    // reported as a usage error first.
    const std::unique_ptr<OpenedProject> project = openProject(projectPath);
    if (!project)
        return Unusable;
    // Filtering comes before placing, so rows left out are never placed and do not count against
    // the limit.
    keepOnly(read, *only);
    Outcome o;
    o.read = read;
    o.placed = registermap::place(read.rows, project->table);
    o.firstRow = project->table.Count + 1;
    // Checked before anything is appended or written. For example, 120 variables plus 12 placed
    // make 132; above MaxVariables the command stops with NothingAdded, and the file and standard
    // output are left untouched.
    const int total = project->table.Count + int(o.placed.entries.size());
    if (total > VariableTable::MaxVariables) {
        printErr(
            Tr::tr(
                "变量表已有 %1 个变量，再加 %2 个共 %3 个，超过最多 %4 个；项目文件没有改动。可用 --only 选出要的行。")
                .arg(project->table.Count)
                .arg(o.placed.entries.size())
                .arg(total)
                .arg(VariableTable::MaxVariables));
        return NothingAdded;
    }
    // Appended even under --dry-run, so checkTable judges the table as it would become; on a dry
    // run the file is simply never written.
    registermap::appendPlaced(o.placed, project->table);
    o.problems = checkTable(project->table);
    // No write happens when nothing was placed or on --dry-run; project->stored goes back
    // unchanged alongside the new table.
    if (!o.placed.entries.isEmpty() && !line.isSet(options.dryRun)) {
        const projectfile::Result written = projectfile::writeFile(projectPath, project->stored, project->table);
        if (!written.ok()) {
            printErr(written.message);
            return Unusable;
        }
    }
    // Printed after the write, so a failed write shows no added rows. It is printed even when
    // nothing was placed, so the skipped rows still give their reasons.
    if (!printOutcome(o, line.isSet(options.json)))
        return Unusable;
    if (o.placed.entries.isEmpty()) {
        printErr(Tr::tr("没有可添加的变量，项目文件没有改动。"));
        return NothingAdded;
    }
    // The skipped count adds the rows skipped in reading to those skipped in placing; Count here
    // already includes the appended rows.
    printErr(line.isSet(options.dryRun) ? Tr::tr("可添加 %1 个变量，跳过 %2 行（--dry-run：项目文件没有改动）。")
                                              .arg(o.placed.entries.size())
                                              .arg(o.read.skipped.size() + o.placed.skipped.size())
                                        : Tr::tr("已添加 %1 个变量，跳过 %2 行，变量表共 %3 个。")
                                              .arg(o.placed.entries.size())
                                              .arg(o.read.skipped.size() + o.placed.skipped.size())
                                              .arg(project->table.Count));
    return Done;
}

// An explicit --format is returned as given and checked later by readMap. Otherwise the
// lower-cased suffix decides: .yaml or .yml is ha, .json is template, and anything else, including
// no suffix, is iobroker.
QString formatOf(const CommandLine &line, const MapOptions &o, const QString &path)
{
    if (line.isSet(o.format))
        return line.value(o.format);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("yaml") || suffix == QLatin1String("yml"))
        return QStringLiteral("ha");
    return suffix == QLatin1String("json") ? QStringLiteral("template") : QStringLiteral("iobroker");
}

// The options of a tab-separated map, or a usage problem.
std::optional<registermap::Options> mapOptions(const CommandLine &line, const MapOptions &o, int &exit)
{
    registermap::Options options;
    const QString addresses = line.value(o.addresses, QStringLiteral("auto"));
    const QStringList words{QStringLiteral("auto"), QStringLiteral("offset"), QStringLiteral("one-based")};
    if (!words.contains(addresses)) {
        exit = line.usageError(QStringLiteral("--addresses takes offset, one-based or auto, not %1").arg(addresses));
        return std::nullopt;
    }
    // The list's position becomes the enum value: auto 0, offset 1, one-based 2.
    options.addresses = registermap::Addresses(words.indexOf(addresses));
    if (line.isSet(o.area)) {
        // An empty result from areaOfText is a usage error; without --area, options.area stays
        // unset.
        options.area = registermap::areaOfText(line.value(o.area));
        if (!options.area) {
            exit = line.usageError(QStringLiteral("--area takes 0X, 1X, 3X or 4X"));
            return std::nullopt;
        }
    }
    // Rows that name no station get 1, unless --station gives another station in 1..247.
    const std::optional<int> station = numberOption(line, o.station, 1, 1, 247, exit);
    if (!station)
        return std::nullopt;
    options.station = *station;
    return options;
}

// The file's rows in the format asked for; a refusal is printed and gives nothing.
std::optional<registermap::MapRead> readMap(const CommandLine &line, const MapOptions &o, int &exit)
{
    const QString path = line.positional().at(0);
    const QString format = formatOf(line, o, path);
    // Checked here because formatOf passes an explicit --format through unchecked.
    if (format != QLatin1String("iobroker") && format != QLatin1String("ha") && format != QLatin1String("template")) {
        exit = line.usageError(QStringLiteral("--format takes iobroker, ha or template, not %1").arg(format));
        return std::nullopt;
    }
    const std::optional<registermap::Options> options = mapOptions(line, o, exit);
    // Both are parsed before either is checked; a failing one sets exit to its usage status.
    const std::optional<int> offset = numberOption(line, o.offset, 0, -65535, 65535, exit);
    if (!options || !offset)
        return std::nullopt;
    // From here on, a failure is a problem with the file, not with the usage.
    exit = Unusable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printErr(Tr::tr("无法打开文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    registermap::MapRead read;
    // For a template file, --station puts every row on that station when it is given, otherwise
    // the rows keep their own stations; the offset moves every address.
    if (format == QLatin1String("template")) {
        const variabletemplate::Read t = variabletemplate::fromJson(bytes);
        if (!t.read)
            read.refusal = t.problem;
        else
            read = variabletemplate::rowsOf(
                *t.read, line.isSet(o.station) ? std::optional<int>(options->station) : std::nullopt, *offset);
    } else if (format == QLatin1String("ha")) {
        read = registermap::readHomeAssistant(bytes, *options);
    } else {
        // The file's name goes along so the area can be found from it when --area is absent.
        read = registermap::readTabSeparated(bytes, QFileInfo(path).fileName(), *options);
    }
    // Without an area, offsets cannot be told apart from one-based addresses, so the file is
    // refused with a hint to give --addresses and --area; this message replaces any other refusal.
    if (read.needsArea)
        read.refusal =
            Tr::tr("文件名没有给出寄存器区，无法确定地址是偏移还是从1开始的编号：请给出 --addresses 和 --area");
    // Any refusal is printed with the file's path, and the command ends with Unusable.
    if (!read.refusal.isEmpty()) {
        printErr(Tr::tr("“%1”没有导入：%2").arg(QDir::toNativeSeparators(path), read.refusal));
        return std::nullopt;
    }
    return read;
}

} // namespace

// Reads the map FILE (positional 0), then hands its rows to addRows with PROJECT (positional 1);
// the status of the first step that fails is returned.
int runMap(const QStringList &args)
{
    const MapOptions o;
    CommandLine line(QStringLiteral("map"), QString::fromUtf8(MapHelp));
    for (const QCommandLineOption *option :
         {&o.format, &o.addresses, &o.area, &o.station, &o.offset, &o.add.only, &o.add.dryRun, &o.add.json})
        line.add(*option);
    line.setPositional(2);
    if (const int early = line.parse(args); early != GoOn)
        return early;
    // readMap overwrites this with the status of whatever stops it.
    int exit = Unusable;
    const std::optional<registermap::MapRead> read = readMap(line, o, exit);
    if (!read)
        return exit;
    return addRows(*read, line, o.add, line.positional().at(1));
}

namespace {

// The rows of a project that --rows (1,3-5) or --only name; all rows without either. Empty with a problem
// when --rows names no row of the table.
QList<int> chosenRows(const QString &list, const VariableTable &table, const QRegularExpression &only, QString &problem)
{
    // Indices are zero-based; with no --rows, every row starts out chosen.
    QList<int> rows;
    for (int i = 0; i < table.Count; ++i)
        if (list.isEmpty())
            rows << i;
    // Each part is one row or a range: on a table of 6 rows, "1,3-5" gives 0, 2, 3, 4. A row
    // already chosen is not added again, so "2,1-3" gives 1, 0, 2, in the order first named.
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool firstOk = false, lastOk = true;
        const int first = ends.at(0).trimmed().toInt(&firstOk);
        const int last = ends.size() == 2 ? ends.at(1).trimmed().toInt(&lastOk) : first;
        // Refused: a part that is not a number ("-3" splits into an empty first end), more than
        // one dash, a row below 1 or past Count, or a range that runs backwards.
        if (!firstOk || !lastOk || ends.size() > 2 || first < 1 || last < first || last > table.Count) {
            problem = QStringLiteral("--rows: %1 names no rows of 1 to %2").arg(part).arg(table.Count);
            return {};
        }
        for (int row = first; row <= last; ++row)
            if (!rows.contains(row - 1))
                rows << row - 1;
    }
    // --only applies after --rows, to the names decoded from GBK. A filter that leaves nothing
    // returns an empty list with no problem, which templateSave reports as nothing to save.
    if (!only.pattern().isEmpty())
        rows.removeIf(
            [&](int row) { return !only.match(gbk::decode(table.Entries[size_t(row)].VarName.text())).hasMatch(); });
    return rows;
}

// Adds to line the options a template command takes.
void addTemplateOptions(CommandLine &line, const QList<const QCommandLineOption *> &options)
{
    for (const QCommandLineOption *option : options)
        line.add(*option);
}

// Prints every readable template as a tab-separated line or, with --json, as one object holding
// them all. An unreadable template file is reported on standard error and skipped, without
// changing the exit status.
int templateList(const QStringList &args, const TemplateOptions &o)
{
    CommandLine line(QStringLiteral("template list"), QString::fromUtf8(TemplateHelp));
    addTemplateOptions(line, {&o.add.json});
    if (const int early = line.parse(args); early != GoOn)
        return early;
    QJsonArray array;
    QString lines;
    for (const variabletemplate::Listed &l : variabletemplate::list()) {
        if (!l.content.read) {
            printErr(Tr::tr("%1：%2").arg(QDir::toNativeSeparators(l.path), l.content.problem));
            continue;
        }
        const variabletemplate::Template &t = *l.content.read;
        array.append(QJsonObject{{QStringLiteral("name"), t.name},
                                 {QStringLiteral("plcModel"), t.plcModel},
                                 {QStringLiteral("variables"), int(t.entries.size())},
                                 {QStringLiteral("note"), t.note},
                                 {QStringLiteral("file"), QDir::toNativeSeparators(l.path)}});
        lines += QStringList{escapeField(t.name), escapeField(t.plcModel), QString::number(t.entries.size()),
                             escapeField(t.note)}
                     .join(QLatin1Char('\t')) +
                 QLatin1Char('\n');
    }
    if (line.isSet(o.add.json))
        return writeOut(QJsonDocument(QJsonObject{{QStringLiteral("templates"), array}}).toJson()) ? Done : Unusable;
    return printOut(lines) ? Done : Unusable;
}

// Saves the chosen rows of PROJECT (positional 0) under NAME (positional 1). Bad --only or --rows
// values are reported before the name is checked, and an empty choice gives NothingAdded without
// saving.
int templateSave(const QStringList &args, const TemplateOptions &o)
{
    CommandLine line(QStringLiteral("template save"), QString::fromUtf8(TemplateHelp));
    addTemplateOptions(line, {&o.rows, &o.add.only, &o.model, &o.note, &o.force});
    line.setPositional(2);
    std::unique_ptr<OpenedProject> project;
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    int exit = Done;
    const std::optional<QRegularExpression> only = onlyPattern(line, o.add.only, exit);
    if (!only)
        return exit;
    QString problem;
    const QList<int> rows = chosenRows(line.value(o.rows), project->table, *only, problem);
    if (!problem.isEmpty())
        return line.usageError(problem);
    // Surrounding spaces are dropped, so a name made only of spaces is a usage error.
    const QString name = line.positional().at(1).trimmed();
    if (name.isEmpty())
        return line.usageError(QStringLiteral("the template needs a name"));
    if (rows.isEmpty()) {
        printErr(Tr::tr("没有要保存的变量，模板没有保存。"));
        return NothingAdded;
    }
    // Name, model and note, plus the entries, which are filled next in the order chosenRows gave.
    variabletemplate::Template t{name, line.value(o.model), line.value(o.note), {}};
    for (const int row : rows)
        t.entries << project->table.Entries[size_t(row)];
    // save gives an empty text on success and a message otherwise; without --force, an existing
    // template with that name is kept.
    if (const QString failed = variabletemplate::save(t, line.isSet(o.force)); !failed.isEmpty()) {
        printErr(failed);
        return Unusable;
    }
    printErr(Tr::tr("已把 %1 个变量保存为模板“%2”：%3")
                 .arg(t.entries.size())
                 .arg(escapeField(name), QDir::toNativeSeparators(variabletemplate::pathOf(name))));
    return Done;
}

// The positionals run NAME then PROJECT, the reverse of save.
int templateInsert(const QStringList &args, const TemplateOptions &o)
{
    CommandLine line(QStringLiteral("template insert"), QString::fromUtf8(TemplateHelp));
    addTemplateOptions(line, {&o.station, &o.offset, &o.add.only, &o.add.dryRun, &o.add.json});
    line.setPositional(2);
    if (const int early = line.parse(args); early != GoOn)
        return early;
    int exit = Done;
    // Both numbers are checked even when unset; an unset --station yields 1, but only a given one
    // is used.
    const std::optional<int> station = numberOption(line, o.station, 1, 1, 247, exit);
    const std::optional<int> offset = numberOption(line, o.offset, 0, -65535, 65535, exit);
    if (!station || !offset)
        return exit;
    const variabletemplate::Read t = variabletemplate::find(line.positional().at(0));
    if (!t.read) {
        printErr(t.problem);
        return Unusable;
    }
    // Without --station, the template's rows keep the stations they were saved with.
    const std::optional<int> at = line.isSet(o.station) ? station : std::nullopt;
    // rowsOf turns the template into a MapRead, so insert shares map's filtering, limit check,
    // output and exit status.
    return addRows(variabletemplate::rowsOf(*t.read, at, *offset), line, o.add, line.positional().at(1));
}

} // namespace

// Dispatches on the first argument and passes the rest to the subcommand; with no arguments the
// first is empty, and the usage error says that list, save or insert is missing.
int runTemplate(const QStringList &args)
{
    const TemplateOptions o;
    const QString sub = args.value(0);
    if (sub == QLatin1String("list"))
        return templateList(args.mid(1), o);
    if (sub == QLatin1String("save"))
        return templateSave(args.mid(1), o);
    if (sub == QLatin1String("insert"))
        return templateInsert(args.mid(1), o);
    if (sub == QLatin1String("-h") || sub == QLatin1String("--help")) {
        // The options of all three, each saying which it belongs to.
        CommandLine line(QStringLiteral("template"), QString::fromUtf8(TemplateHelp));
        addTemplateOptions(line, {&o.add.json, &o.rows, &o.add.only, &o.model, &o.note, &o.force, &o.station, &o.offset,
                                  &o.add.dryRun});
        return printOut(line.helpText()) ? Done : Unusable;
    }
    return usageError(QStringLiteral("template"), sub.isEmpty()
                                                      ? QStringLiteral("missing list, save or insert")
                                                      : QStringLiteral("unknown %1: list, save or insert").arg(sub));
}

} // namespace cli
