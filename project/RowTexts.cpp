#include "RowTexts.h"

#include "Gbk.h"

namespace {

QString dataTypeText(unsigned dataType)
{
    static const char *const texts[] = {"位变量", "有符号16位", "无符号16位", "有符号32位", "无符号32位", "10进制浮点数"};
    if (dataType < 6)
        return QString::fromUtf8(texts[dataType]);
    // Only a damaged file holds 6 or 7; show the code so the row is still complete and the fault visible.
    return QStringLiteral("未知(%1)").arg(dataType);
}

QString registerText(unsigned registerType, quint16 address)
{
    static const char *const prefixes[] = {"0X(M)", "1X(M)", "3X(D)", "4X(D)"};
    if (registerType < 4)
        return QString::fromUtf8(prefixes[registerType]) + QString::number(address);
    return QStringLiteral("未知(%1)%2").arg(registerType).arg(address);
}

} // namespace

QStringList variableRowTexts(const TVariableRecord &e)
{
    QStringList row;
    row << QString::number(e.StationAddress());
    row << dataTypeText(e.DataType());
    row << registerText(e.RegisterType(), e.RegisterAddress());
    row << QString::number(e.DecimalPlaces());
    if (e.DataType() <= DataUInt16)
        row << QStringLiteral("NULL");
    else
        row << QString::fromUtf8(e.WordOrder() ? "低位前高位后" : "高位前低位后");
    row << gbk::decode(e.VarName.text());
    row << gbk::decode(e.VarUnit.text());
    row << QString::fromUtf8(e.ReadWrite ? "读写" : "只读");
    row << QString::fromUtf8(e.SafeConfig ? "启用" : "不启用");
    row << QString::fromUtf8(e.StoreMode ? "存储" : "不存储");
    row << (e.StoreMode ? gbk::decode(e.Period.text()) + QString::fromUtf8("分钟") : QString());
    return row;
}

QStringList variableColumnCaptions()
{
    return {QString::fromUtf8("站地址"),   QString::fromUtf8("本地数据类型"), QString::fromUtf8("变量地址"),
            QString::fromUtf8("小数位数"), QString::fromUtf8("32位寄存器顺序"), QString::fromUtf8("变量名称"),
            QString::fromUtf8("变量单位"), QString::fromUtf8("读写类型"),     QString::fromUtf8("启用安全配置"),
            QString::fromUtf8("存储方式"), QString::fromUtf8("采集周期")};
}
