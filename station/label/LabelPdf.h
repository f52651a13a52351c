#pragma once
// Drawing a unit's label: the PDF for the labels folder and the page for a printer, with its QR code from
// libqrencode. The only part of the station that needs Qt Gui (fonts) and Qt Print Support, kept apart so a
// program that draws no label loads neither; it needs a QGuiApplication.
#include "UnitLabel.h"

#include <QByteArray>
#include <QString>

// The label as PDF bytes; nothing with *error when its QR code cannot hold the text.
QByteArray labelPdf(const UnitLabel &label, QString *error);
// Writes the label into folder/fileName through the program's checked writer. False with *error.
bool saveLabel(const UnitLabel &label, const QString &folder, const QString &fileName, QString *error);
// Prints the label on the named printer (CUPS on Linux). False with *error when there is no such printer.
bool printLabel(const UnitLabel &label, const QString &printer, QString *error);
