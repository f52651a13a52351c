#include "CloudSheet.h"

#include "Gbk.h"
#include "Utf8.h"

#include <algorithm>

namespace cloudsheet {

QStringList header()
{
    return {u("变量名称"), u("变量单位"), u("数据类型"), u("读写类型"), u("启用安全配置"),
            u("存储方式"), u("采集周期"), u("波动上限"), u("波动下限"), u("条件表达式")};
}

QString dataTypeName(const TVariableRecord &entry)
{
    // Any value with decimals is a float for the platform, whatever its register width.
    if (entry.DecimalPlaces() != 0)
        return QStringLiteral("float32");
    switch (entry.DataType()) {
    case DataBit:
        return QStringLiteral("bool");
    case DataInt16:
        return QStringLiteral("int16");
    case DataUInt16:
        return QStringLiteral("uint16");
    case DataInt32:
        return QStringLiteral("int32");
    case DataUInt32:
        return QStringLiteral("uint32");
    case DataFloat:
        // A decimal float stays a float even when it is shown without decimals.
        return QStringLiteral("float32");
    default:
        return QString();
    }
}

QStringList row(const TVariableRecord &entry)
{
    const bool stored = entry.StoreMode != 0;
    return {
        gbk::decode(entry.VarName.text()),
        gbk::decode(entry.VarUnit.text()),
        dataTypeName(entry),
        entry.ReadWrite != 0 ? u("可读可写") : u("只读"),
        entry.SafeConfig != 0 ? u("启用") : u("不启用"),
        stored ? u("存储") : u("不存储"),
        stored ? gbk::decode(entry.Period.text()) + u("分钟") : QString(),
        QString(),
        QString(),
        QString(),
    };
}

QList<QStringList> sheet(const VariableTable &table)
{
    // Count comes from a project file as stored; never read past the storage.
    const int count = std::min<int>(table.Count, VariableTable::Capacity);
    QList<QStringList> rows;
    rows.reserve(count + 1);
    rows.append(header());
    for (int i = 0; i < count; ++i)
        rows.append(row(table.Entries[size_t(i)]));
    return rows;
}

} // namespace cloudsheet
