#pragma once
// Stored settings -> the values the main window's settings controls show after a project is opened.
// The window's Open command writes these values into its widgets, and the command-line tool reports them,
// so both always agree on what an opened file means.
#include "Model.h"
#include "SettingsControls.h"

// Item texts of the PLC-side serial boxes, in item order.
inline constexpr const char *BaudItems[] = {"9600", "19200", "38400", "57600", "115200"};
inline constexpr const char *DataBitsItems[] = {"7", "8"};
inline constexpr const char *ParityItems[] = {"NONE", "ODD", "EVEN"};
inline constexpr const char *StopBitsItems[] = {"1", "2"};

// Bounds of the upload period's spin box.
inline constexpr int UploadPeriodMin = 8;
inline constexpr int UploadPeriodMax = 3000;
// Bounds of the reply wait's edit (milliseconds).
inline constexpr int ReplyWaitMin = 100;
inline constexpr int ReplyWaitMax = 1000;

// Item index of the baud box for a stored BaudCode: 2 -> 0 ("9600"), 4 -> 1, 5 -> 2, 7 -> 3, 9 -> 4.
// Any other code (only a damaged or hand-made file has one) selects "9600", the box's initial item: the
// serial boxes are disabled, so a box left without a selection could never be set right by the user, and
// saving it again would store BaudCode 0.
int baudIndexFromCode(unsigned baudCode);

// Fills c with what the controls show once s has been opened:
//  - the serial boxes from SerialWord (indexes and the texts baudText, dataBitsText, stopBitsText); an index
//    that names no item of its box selects the box's initial item ("9600", "8", "NONE", "1"), for the
//    reason given above;
//  - protocolIndex = CloudProtocol, or -1 (no selected item) for a value other than 0, 1, 2;
//  - replyWait, commandInterval (the stored interval, not twice the wait) and uploadPeriod with
//    uploadPeriodText as the spin box shows it, brought into 8..3000;
//  - the edits of the stored protocol's panel, decoded from GBK, and for TCP regEnabledTcp.
// The panels of the other protocols (all three when no block is stored) keep the values c had.
void applyOpenedSettings(const TProjectSettings &s, SettingsControls &c);
