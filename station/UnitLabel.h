#pragma once
// What a passed unit's label says: a small template (its size in mm, lines of text with fields such as
// {ClientID}, {IMEI}, {time}, and the field its QR code holds) filled with the unit's values. Drawing it is
// the label library's (station/label), which alone needs Qt Gui.
#include "SettingAssignments.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

struct LabelTemplate {
    QSizeF sizeMm{50, 30};
    QStringList lines{QStringLiteral("{identity}"), QStringLiteral("IMEI {IMEI}"), QStringLiteral("{time}")};
    // The field the QR code holds; empty: all of the row's values and the device's answer as JSON.
    QString qrField;
};

// Reads a template file: JSON {"width_mm": 50, "height_mm": 30, "lines": ["{ClientID}", ...], "qr": "IMEI"}
// (every member may be left out). Nothing with *error when the file cannot be read or is not such a JSON.
std::optional<LabelTemplate> readLabelTemplate(const QString &path, QString *error);

// The unit a label is for.
struct LabelFacts {
    int row = 0;
    QString identity;
    std::optional<QString> device;         // the answer to the identity question
    QList<SettingAssignment> values;       // the row's settings as the sheet gives them (secrets included)
    QList<SettingAssignment> deviceValues; // the row's device columns (IMEI)
    QString slot;
    QDateTime time;
};

// The fields a template may name: each setting by its key (MqttBlock.ClientID) and by the part after the
// dot (ClientID), the device columns and IMEI as the device says it, identity, device, row, slot, time.
// Secrets are masked.
QHash<QString, QString> labelFields(const LabelFacts &facts);
// The QR code's text when the template names no field: the row's values (secrets masked) and "device",
// as compact JSON with the keys in order.
QByteArray labelValuesJson(const LabelFacts &facts);

struct UnitLabel {
    QSizeF sizeMm;
    QStringList lines;
    QByteArray qrText; // UTF-8
};
UnitLabel makeUnitLabel(const LabelTemplate &labelTemplate, const LabelFacts &facts);
// The label's file name in the labels folder: the identity with every character a file name cannot safely
// hold replaced, and the row, so two labels never share a name.
QString labelFileName(const LabelFacts &facts);
