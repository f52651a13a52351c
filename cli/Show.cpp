// show: a project file's settings and variables, as text lines or as one JSON object.
#include "Cli.h"

#include "Gbk.h"
#include "RowTexts.h"
#include "SettingsFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>

namespace cli {

namespace {

const char *const ShowHelp =
    "Usage: cloudcfg-cli show FILE [--json] [--reveal-secrets]\n"
    "\n"
    "Shows the settings stored in the project file FILE and its variables.\n"
    "\n"
    "Text form: one line per setting, \"NAME<tab>VALUE\" (the fields of the stored protocol's block as\n"
    "BLOCK.FIELD), an empty line, then one line per variable with the eleven texts of its row in the\n"
    "variable list, separated by tabs. Backslash, tab, CR and LF inside a text are written \\\\, \\t, \\r, \\n.\n";

using Field = QPair<QString, QJsonValue>;

// Decodes the field's fixed-width GBK bytes into a JSON string.
template <int W> QJsonValue textOf(const FixedText<W> &field)
{
    return gbk::decode(field.text());
}

// Text fields stay strings; other kinds go through toInt, which gives 0 for a text that is not a
// number, while "20" gives 20.
QJsonValue valueOf(const TProjectSettings &s, const SettingsField &f)
{
    const QString text = settingText(s, f);
    return f.kind == SettingKind::Text ? QJsonValue(text) : QJsonValue(text.toInt());
}

// The stored settings in file order: the five numbers, then the fields of the stored protocol's block (none
// for a protocol value other than 0, 1, 2).
QList<const SettingsField *> storedFields(const TProjectSettings &s)
{
    QList<const SettingsField *> fields;
    for (const SettingsField &f : settingsFields()) {
        // Numbers are kept for every protocol; a block field only when its protocol equals
        // CloudProtocol, so protocol 5 yields the numbers alone.
        if (f.kind == SettingKind::Number || f.protocol == int(s.CloudProtocol))
            fields.append(&f);
    }
    return fields;
}

// The packed numbers are read through accessors, the last three through members, and the texts are
// GBK-decoded.
QList<Field> variableFields(const TVariableRecord &e)
{
    return {
        {QStringLiteral("StationAddress"), int(e.StationAddress())},
        {QStringLiteral("RegisterType"), int(e.RegisterType())},
        {QStringLiteral("DataType"), int(e.DataType())},
        {QStringLiteral("RegisterAddress"), int(e.RegisterAddress())},
        {QStringLiteral("DecimalPlaces"), int(e.DecimalPlaces())},
        {QStringLiteral("WordOrder"), int(e.WordOrder())},
        {QStringLiteral("VarName"), textOf(e.VarName)},
        {QStringLiteral("ReadWrite"), int(e.ReadWrite)},
        {QStringLiteral("SafeConfig"), int(e.SafeConfig)},
        {QStringLiteral("StoreMode"), int(e.StoreMode)},
        {QStringLiteral("VarUnit"), textOf(e.VarUnit)},
        {QStringLiteral("Period"), textOf(e.Period)},
    };
}

QString plain(const QJsonValue &v)
{
    // Strings are escaped as in the text form; numbers are written in decimal.
    return v.isString() ? escapeField(v.toString()) : QString::number(v.toInteger());
}

QByteArray asText(const TProjectSettings &s, const VariableTable &table)
{
    QString text;
    for (const SettingsField *f : storedFields(s))
        text += f->qualifiedName() + QLatin1Char('\t') + plain(valueOf(s, *f)) + QLatin1Char('\n');
    // The blank line separating settings from variables is written even when the table is empty.
    text += QLatin1Char('\n');
    // Only the first Count entries are variables.
    for (int i = 0; i < table.Count; ++i) {
        QStringList row = variableRowTexts(table.Entries[size_t(i)]);
        for (QString &t : row)
            t = escapeField(t);
        text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QJsonObject settingsObject(const TProjectSettings &s)
{
    QJsonObject settings;
    QJsonObject block;
    for (const SettingsField *f : storedFields(s)) {
        if (f->kind == SettingKind::Number)
            settings.insert(QString::fromLatin1(f->name), valueOf(s, *f));
        else
            block.insert(QString::fromLatin1(f->name), valueOf(s, *f));
    }
    if (const QString name = blockName(s.CloudProtocol); !name.isEmpty())
        settings.insert(name, block);
    return settings;
}

QByteArray asJson(const TProjectSettings &s, const VariableTable &table)
{
    QJsonArray variables;
    for (int i = 0; i < table.Count; ++i) {
        const TVariableRecord &e = table.Entries[size_t(i)];
        QJsonObject variable;
        for (const Field &f : variableFields(e))
            variable.insert(f.first, f.second);
        // The same texts as the text form, unescaped here, since JSON does its own escaping.
        variable.insert(QStringLiteral("row"), QJsonArray::fromStringList(variableRowTexts(e)));
        variables.append(variable);
    }
    QJsonObject root;
    root.insert(QStringLiteral("settings"), settingsObject(s));
    root.insert(QStringLiteral("variables"), variables);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace

int runShow(const QStringList &args)
{
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Print one JSON object instead: \"settings\" (SerialWord, UploadPeriod, ReplyWait, "
                       "CommandInterval, CloudProtocol and the stored block under MqttBlock, TcpBlock or CloudBlock) "
                       "and \"variables\" (per variable its fields and \"row\", the eleven texts)."));
    const QCommandLineOption revealSecrets(
        QStringLiteral("reveal-secrets"),
        QStringLiteral("Show the MQTT password and the device key instead of ******."));
    CommandLine line(QStringLiteral("show"), QString::fromUtf8(ShowHelp));
    line.add(json);
    line.add(revealSecrets);
    line.setPositional(1);
    std::unique_ptr<OpenedProject> project;
    // parseWithProject opens FILE and prints its own message on failure.
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    // Masking works on a copy of the stored settings; --reveal-secrets shows them as stored.
    const TProjectSettings shown = line.isSet(revealSecrets) ? project->stored : withSecretsMasked(project->stored);
    const QByteArray out = line.isSet(json) ? asJson(shown, project->table) : asText(shown, project->table);
    // Unusable when standard output could not be written.
    return writeOut(out) ? Done : Unusable;
}

} // namespace cli
