/*
 * Builds the eleven column texts of one variable and the column captions, each either as source
 * Chinese or translated. Every fixed text is marked with QT_TRANSLATE_NOOP under "RowTexts", and
 * fixed() chooses between translating it and decoding it as UTF-8. The four public functions are
 * the two cases of rowTexts() and columnCaptions().
 */
#include "RowTexts.h"

#include "Gbk.h"

#include <QCoreApplication>

namespace {

// A fixed text of the list in the program's own Chinese, or translated for the screen.
QString fixed(const char *text, bool translated)
{
    // The context matches the one given to QT_TRANSLATE_NOOP, so translation finds the marked
    // texts.
    return translated ? QCoreApplication::translate("RowTexts", text) : QString::fromUtf8(text);
}

QString dataTypeText(unsigned dataType, bool translated)
{
    // The texts are indexed by the DataType code, 0 to 5.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("RowTexts", "位变量"),     QT_TRANSLATE_NOOP("RowTexts", "有符号16位"),
        QT_TRANSLATE_NOOP("RowTexts", "无符号16位"), QT_TRANSLATE_NOOP("RowTexts", "有符号32位"),
        QT_TRANSLATE_NOOP("RowTexts", "无符号32位"), QT_TRANSLATE_NOOP("RowTexts", "10进制浮点数")};
    if (dataType < 6)
        return fixed(texts[dataType], translated);
    // Only a damaged file holds 6 or 7; show the code so the row is still complete and the fault visible.
    return fixed(QT_TRANSLATE_NOOP("RowTexts", "未知(%1)"), translated).arg(dataType);
}

QString registerText(unsigned registerType, quint16 address, bool translated)
{
    // A prefix is followed by the address with no separator, so type 3 at address 100 shows
    // "4X(D)100". The prefixes are never translated.
    static const char *const prefixes[] = {"0X(M)", "1X(M)", "3X(D)", "4X(D)"};
    if (registerType < 4)
        return QString::fromUtf8(prefixes[registerType]) + QString::number(address);
    // An unknown type still shows its address after the code, keeping the column's form.
    return fixed(QT_TRANSLATE_NOOP("RowTexts", "未知(%1)"), translated).arg(registerType) + QString::number(address);
}

QStringList rowTexts(const TVariableRecord &e, bool translated)
{
    const auto text = [translated](const char *t) { return fixed(t, translated); };
    QStringList row;
    row << QString::number(e.StationAddress());
    row << dataTypeText(e.DataType(), translated);
    row << registerText(e.RegisterType(), e.RegisterAddress(), translated);
    row << QString::number(e.DecimalPlaces());
    // Codes no greater than DataUInt16 show "NULL" in the word-order column; higher codes,
    // including unknown ones, show an order.
    if (e.DataType() <= DataUInt16)
        row << QStringLiteral("NULL");
    else
        row << text(e.WordOrder() ? QT_TRANSLATE_NOOP("RowTexts", "低位前高位后")
                                  : QT_TRANSLATE_NOOP("RowTexts", "高位前低位后"));
    // The name and unit are stored as GBK bytes and are decoded but never translated.
    row << gbk::decode(e.VarName.text());
    row << gbk::decode(e.VarUnit.text());
    row << text(e.ReadWrite ? QT_TRANSLATE_NOOP("RowTexts", "读写") : QT_TRANSLATE_NOOP("RowTexts", "只读"));
    row << text(e.SafeConfig ? QT_TRANSLATE_NOOP("RowTexts", "启用") : QT_TRANSLATE_NOOP("RowTexts", "不启用"));
    row << text(e.StoreMode ? QT_TRANSLATE_NOOP("RowTexts", "存储") : QT_TRANSLATE_NOOP("RowTexts", "不存储"));
    // The period column is empty when storage is off; otherwise the stored period text is placed
    // in the minutes template.
    row << (e.StoreMode ? text(QT_TRANSLATE_NOOP("RowTexts", "%1分钟")).arg(gbk::decode(e.Period.text())) : QString());
    return row;
}

QStringList columnCaptions(bool translated)
{
    // These captions are in the same order as the columns rowTexts() builds.
    static const char *const captions[] = {
        QT_TRANSLATE_NOOP("RowTexts", "站地址"),         QT_TRANSLATE_NOOP("RowTexts", "本地数据类型"),
        QT_TRANSLATE_NOOP("RowTexts", "变量地址"),       QT_TRANSLATE_NOOP("RowTexts", "小数位数"),
        QT_TRANSLATE_NOOP("RowTexts", "32位寄存器顺序"), QT_TRANSLATE_NOOP("RowTexts", "变量名称"),
        QT_TRANSLATE_NOOP("RowTexts", "变量单位"),       QT_TRANSLATE_NOOP("RowTexts", "读写类型"),
        QT_TRANSLATE_NOOP("RowTexts", "启用安全配置"),   QT_TRANSLATE_NOOP("RowTexts", "存储方式"),
        QT_TRANSLATE_NOOP("RowTexts", "采集周期")};
    QStringList texts;
    for (const char *caption : captions)
        texts << fixed(caption, translated);
    return texts;
}

} // namespace

QStringList variableRowTexts(const TVariableRecord &e)
{
    // The untranslated form is the one stored in and read back from the workbook, so it must not
    // depend on the installed language.
    return rowTexts(e, false);
}

QStringList variableColumnCaptions()
{
    return columnCaptions(false);
}

QStringList shownVariableRowTexts(const TVariableRecord &e)
{
    return rowTexts(e, true);
}

QStringList shownVariableColumnCaptions()
{
    return columnCaptions(true);
}
