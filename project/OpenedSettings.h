#pragma once
// Stored settings -> the settings as the window holds them once a project is opened: the items of the
// serial boxes, the bounds of the numbers, the panels of the protocols. The window's controls
// (app/SettingsControls.h) and the command-line tool both follow these rules, so they agree on what an
// opened file means.
#include "Model.h"

// Item texts of the PLC-side serial boxes, in item order; the baud items are the rates of BaudRates.
inline constexpr const char *BaudItems[] = {"9600", "19200", "38400", "57600", "115200"};
// The baud rates of the baud box's items, in item order.
inline constexpr qint32 BaudRates[] = {9600, 19200, 38400, 57600, 115200};
inline constexpr const char *DataBitsItems[] = {"7", "8"};
inline constexpr const char *ParityItems[] = {"NONE", "ODD", "EVEN"};
inline constexpr const char *StopBitsItems[] = {"1", "2"};

// Bounds of the upload period (seconds); the settings table holds them, and the window's box takes them from there.
inline constexpr int UploadPeriodMin = 8;
inline constexpr int UploadPeriodMax = 3000;
// Bounds of the reply wait (milliseconds), likewise.
inline constexpr int ReplyWaitMin = 100;
inline constexpr int ReplyWaitMax = 1000;

// Item index of the baud box for a stored BaudCode: 2 -> 0 ("9600"), 4 -> 1, 5 -> 2, 7 -> 3, 9 -> 4.
// Any other code (only a damaged or hand-made file has one) selects "9600", the box's initial item: the
// serial boxes are disabled, so a box left without a selection could never be set right by the user, and
// saving it again would store BaudCode 0.
int baudIndexFromCode(unsigned baudCode);

// The texts of the serial boxes for a stored SerialWord, as the boxes show it once it is opened: an index
// that names no item gives the box's initial item ("9600", "8", "NONE", "1").
namespace serialword {
// The baud rate the word names, as its box shows it: the rate itself, no text in between.
qint32 baudRate(quint16 w);
QString baudText(quint16 w);
QString dataBitsText(quint16 w);
QString stopBitsText(quint16 w);
// The item of the parity box (0 NONE, 1 ODD, 2 EVEN).
int parityItem(quint16 w);
// The word the boxes store once w has been opened: every index one of its box's items.
quint16 opened(quint16 w);
} // namespace serialword

// The settings as the window holds them once stored has been opened: SerialWord naming the items its boxes
// show, CloudProtocol kept (0xFFFF, no selected protocol, for a value other than 0, 1, 2), the reply wait and
// the command interval as stored, the upload period brought into 8..3000, the stored protocol's block as
// stored (byte for byte), and the other blocks as they were in before (the panels of the other protocols
// keep their texts).
TProjectSettings openedSettings(const TProjectSettings &stored, const TProjectSettings &before);

// What Save keeps of the settings as shown: the five numbers and only the selected protocol's block (none
// when no protocol is selected); stored's other blocks keep what they held.
void storeShownSettings(const TProjectSettings &shown, TProjectSettings &stored);
