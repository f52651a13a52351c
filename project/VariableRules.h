#pragma once
// The rules of a variable: what the New and Edit dialogs hold (a draft), the checks that turn a draft into a
// record for the table, and the table operations of the list commands. The checks run in a fixed order and
// the first that fails is the one reported, so the user always fixes the same field first.
#include "Model.h"

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>

// A whole number as the user typed it: an optional sign and decimal digits, nothing else, within the
// range of a signed 32-bit integer. Empty when the text is no such number.
std::optional<int> parseWholeNumber(const QString &text);

// The conversion failure reported for a number field: "'<text>' is not a valid integer value".
QString notAnIntegerText(const QString &text);

// The variable editors' own limits, in GBK bytes (narrower than the record's fields).
namespace variablelimits {
inline constexpr int Name = 10;
inline constexpr int Unit = 8;
inline constexpr int Period = 8;
} // namespace variablelimits

// What a variable name may hold: ASCII letters and digits only (the name edit takes nothing else; a sheet, a
// series and a register map are held to the same). The pattern for the name edit's validator, anchored with \A
// and \z so no trailing line break passes, and the same rule as a plain check.
const QRegularExpression &nameCharacters();
bool hasOnlyNameCharacters(const QString &name);

// A name from outside (a register map) made to follow the name rule: every character other than an ASCII
// letter or digit dropped, cut to variablelimits::Name characters, and, while taken() says the name is in
// use, its end replaced by a number (2, 3, ...) within the same length. A name left empty is "Var".
QString fittedName(const QString &name, const std::function<bool(const QString &)> &taken);

// What a variable dialog holds: the texts of its edits and the item indexes of its boxes (-1 = no item
// selected, which only a record from a damaged file gives). The initial values are a fresh dialog's.
struct VariableDraft {
    QString station = QStringLiteral("0"); // EditPlcAddr
    int registerType = 0;                  // ComboBoxRegType
    int dataType = 0;                      // ComboBoxDataType
    QString address = QStringLiteral("0"); // EditAddr
    int decimalPlaces = 0;                 // ComboBoxDecimal
    int wordOrder = 1;                     // ComboBoxAli32Bit
    QString name = QStringLiteral("D");    // EditVarName
    int readWrite = 0;                     // ComboBoxWrite
    int safeConfig = 0;                    // ComboBoxSafe
    int storeMode = 0;                     // ComboBoxStore
    QString unit;                          // EditUnit
    QString period = QStringLiteral("5");  // EditPeriod
};

// The draft field a problem lies in: the dialog puts the focus there.
enum class DraftField { Address, Name, Station, Unit, Period };

// Puts a value that passes the rules into field of draft, for a field whose problem is already reported, so
// that checking the draft again finds the problems of its other fields (an import or a series lists them all).
void passingStandIn(VariableDraft &draft, DraftField field);

// Why a draft cannot be stored. A number that is no whole number has no title: it is reported in the
// application's standard error box; every other problem has its own title and text.
struct DraftProblem {
    DraftField field;
    QString title; // empty for a conversion failure
    QString text;
};

// The outcome of a check: the record to store, or the first problem found.
struct VariableCheck {
    std::optional<TVariableRecord> record;
    std::optional<DraftProblem> problem;
    bool ok() const { return record.has_value(); }
};

// Checks the draft in this order: register address (whole number, 0..65535), name (not empty, fits its
// field in GBK, unique among the table's entries byte for byte, leaving out entry ownIndex), station
// (whole number, 1..255), unit, period (each fits its field in GBK). Nothing is written before all pass.
// The record is `base` with the draft's values written over it: a box without a selected item keeps the
// base's code, and the bytes after a text's terminator and the spare bits keep what base holds.
VariableCheck checkVariableDraft(const VariableDraft &draft, const VariableTable &table, int ownIndex,
                                 const TVariableRecord &base);

// A record as its dialog shows it. Codes no list item stands for (a damaged file) select no item; any
// non-zero flag reads as set, as the list shows it.
VariableDraft draftOf(const TVariableRecord &record);

// The storage a new entry is written over: the slot after the last entry (it may still hold the bytes of an
// entry deleted earlier).
const TVariableRecord &newEntryBase(const VariableTable &table);

// The station a new variable starts at: that of the row selected (0-based; -1 for none), else that of the
// last entry, else 1; a station outside 1..255 (a damaged file) gives 1.
unsigned newVariableStation(const VariableTable &table, int selectedRow);

// The list commands' table operations. Each returns false and leaves the table alone when the index names
// no entry or the storage is full.
bool appendVariable(VariableTable &table, const TVariableRecord &record);
bool replaceVariable(VariableTable &table, int index, const TVariableRecord &record);
// Closes the gap; the entry that was last keeps its bytes in the storage beyond Count.
bool removeVariable(VariableTable &table, int index);
