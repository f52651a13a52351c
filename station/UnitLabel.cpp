/*
 * Turns a label template and one unit's facts into the label's text lines, QR payload and file
 * name. readLabelTemplate loads size, lines and QR field from JSON and keeps the template's
 * defaults for any member left out. labelFields gathers every value a line may name. makeUnitLabel
 * replaces each {name} in the lines with its value and takes the QR text either from one named
 * field or from labelValuesJson. Secret settings are masked both in the fields and in the JSON,
 * while device values are passed as given.
 */
#include "UnitLabel.h"

#include "SettingsFields.h"
#include "StationRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The texts of this file are translated under the context "UnitLabel".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(UnitLabel)
};

// A setting whose field is marked secret shows MaskedSecretText instead of its value; a key with
// no known field is shown as it is.
QString shownValue(const SettingAssignment &v)
{
    const SettingsField *field = settingsFieldByName(v.key);
    return field && field->secret ? QString::fromLatin1(MaskedSecretText) : v.value;
}

// Labels are small: a size beyond 1 m or below 5 mm is a typing mistake.
bool usableSize(double mm)
{
    // Both bounds are inclusive, so 5 and 1000 pass while 4.9 fails.
    return mm >= 5 && mm <= 1000;
}

} // namespace

std::optional<LabelTemplate> readLabelTemplate(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = Tr::tr("无法读取标签模板“%1”：%2").arg(path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parse;
    // Only the first 1 MiB (1 << 20 bytes) of the file is read.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 20), &parse);
    if (!doc.isObject()) {
        *error = Tr::tr("标签模板“%1”不是 JSON 对象：%2").arg(path, parse.errorString());
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    LabelTemplate t;
    // A missing or non-numeric width or height keeps the default 50 × 30, so {"height_mm": 40}
    // gives a 50 × 40 mm label.
    t.sizeMm = QSizeF(o.value(QStringLiteral("width_mm")).toDouble(t.sizeMm.width()),
                      o.value(QStringLiteral("height_mm")).toDouble(t.sizeMm.height()));
    if (!usableSize(t.sizeMm.width()) || !usableSize(t.sizeMm.height())) {
        *error = Tr::tr("标签模板“%1”：宽度和高度须在 5 到 1000 毫米之间").arg(path);
        return std::nullopt;
    }
    // The default lines are replaced only when "lines" is present: "lines": [] gives a label with
    // no text, and a non-string entry becomes an empty line.
    if (o.contains(QStringLiteral("lines"))) {
        t.lines.clear();
        for (const QJsonValue &line : o.value(QStringLiteral("lines")).toArray())
            t.lines << line.toString();
    }
    // A missing "qr" leaves qrField empty, which later makes the QR code hold labelValuesJson.
    t.qrField = o.value(QStringLiteral("qr")).toString();
    return t;
}

QHash<QString, QString> labelFields(const LabelFacts &facts)
{
    QHash<QString, QString> fields;
    for (const SettingAssignment &v : facts.values) {
        fields.insert(v.key, shownValue(v));
        // A key without a dot is stored twice under the same name; for two settings with the same
        // last part, the later one owns the short name.
        fields.insert(v.key.section(QLatin1Char('.'), -1), shownValue(v));
    }
    // Inserted after the settings, and the device columns after it, so a row's IMEI column
    // overrides what the device said; the fixed names below override anything before them.
    const QString imei =
        facts.device ? deviceValueIn(*facts.device, QString::fromLatin1(StationImeiColumn)) : QString();
    if (!imei.isEmpty())
        fields.insert(QString::fromLatin1(StationImeiColumn), imei);
    for (const SettingAssignment &v : facts.deviceValues)
        fields.insert(v.key, v.value);
    fields.insert(QStringLiteral("identity"), facts.identity);
    fields.insert(QStringLiteral("device"), facts.device.value_or(QString()));
    fields.insert(QStringLiteral("row"), QString::number(facts.row));
    fields.insert(QStringLiteral("slot"), facts.slot);
    // A null time gives an empty string here.
    fields.insert(QStringLiteral("time"), facts.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return fields;
}

QByteArray labelValuesJson(const LabelFacts &facts)
{
    QJsonObject o;
    for (const SettingAssignment &v : facts.values)
        o.insert(v.key, shownValue(v));
    for (const SettingAssignment &v : facts.deviceValues)
        o.insert(v.key, v.value);
    // An absent device answer is stored as JSON null; device columns overwrite settings with the
    // same key.
    o.insert(QStringLiteral("device"), facts.device ? QJsonValue(*facts.device) : QJsonValue());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

UnitLabel makeUnitLabel(const LabelTemplate &labelTemplate, const LabelFacts &facts)
{
    const QHash<QString, QString> fields = labelFields(facts);
    // Matches {name} with no brace inside, so "{a{b}" yields the field "b".
    static const QRegularExpression field(QStringLiteral("\\{([^{}]+)\\}"));
    UnitLabel label;
    label.sizeMm = labelTemplate.sizeMm;
    for (const QString &line : labelTemplate.lines) {
        QString text;
        qsizetype at = 0;
        for (QRegularExpressionMatchIterator it = field.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Copies the text before the match, then the field's value; an unknown field becomes
            // empty, so "IMEI {IMEI}" with no IMEI gives "IMEI ".
            text += line.mid(at, m.capturedStart() - at) + fields.value(m.captured(1));
            at = m.capturedEnd();
        }
        // Appends whatever follows the last match, or the whole line when nothing matched.
        label.lines << text + line.mid(at);
    }
    label.qrText =
        labelTemplate.qrField.isEmpty() ? labelValuesJson(facts) : fields.value(labelTemplate.qrField).toUtf8();
    return label;
}

QString labelFileName(const LabelFacts &facts)
{
    QString name = facts.identity;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    // Each character outside A-Z, a-z, 0-9, '_', '.', '-' becomes one '_', so "gw 1/α" gives
    // "gw_1__".
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    // The name is cut to 80 characters before the row is added, so identity "gw-1" on row 3 gives
    // "gw-1-row3.pdf".
    return QStringLiteral("%1-row%2.pdf").arg(name.left(80)).arg(facts.row);
}
