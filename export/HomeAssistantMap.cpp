// The entities of Home Assistant's `modbus:` integration as register-map rows.
#include "RegisterMap.h"

#include "CellText.h"

#include <QCoreApplication>
#include <QHash>

#include <yaml-cpp/yaml.h>

namespace registermap {

namespace {

// The texts of this file are translated under the context "RegisterMap", with the tab-separated reader's.
struct Tr {
    // Gives this local struct a tr() that translates under the context RegisterMap.
    Q_DECLARE_TR_FUNCTIONS(RegisterMap)
};

// The trimmed text of node[key] when it is a scalar; an empty QString when the key is missing or
// holds a map or list, so callers treat missing and empty alike.
QString scalar(const YAML::Node &node, const char *key)
{
    const YAML::Node value = node[key];
    return value && value.IsScalar() ? QString::fromStdString(value.Scalar()).trimmed() : QString();
}

// The kinds of entity the gateway can poll, with the input type each takes when it names none.
struct EntityKind {
    // key names the hub's list, typeKey the entity key holding its register area, defaultType the
    // area used when that key is absent.
    const char *key;
    const char *typeKey;
    const char *defaultType;
};
// Only these three lists of a hub are read; switches name their area under write_type.
const EntityKind EntityKinds[] = {
    {"sensors", "input_type", "holding"},
    {"binary_sensors", "input_type", "coil"},
    {"switches", "write_type", "holding"},
};

// The 16- and 32-bit data types and the swaps the gateway reads.
struct HaType {
    DataTypeCode dataType;
    // True for the 32-bit types, the only ones a word swap applies to.
    bool wide;
};
const QHash<QString, HaType> &haTypes()
{
    // Built once on first use; "int", "uint" and "float" are read as int16, uint16 and float32.
    static const QHash<QString, HaType> types = {
        {QStringLiteral("int16"), {DataInt16, false}},  {QStringLiteral("uint16"), {DataUInt16, false}},
        {QStringLiteral("int32"), {DataInt32, true}},   {QStringLiteral("uint32"), {DataUInt32, true}},
        {QStringLiteral("float32"), {DataFloat, true}}, {QStringLiteral("int"), {DataInt16, false}},
        {QStringLiteral("uint"), {DataUInt16, false}},  {QStringLiteral("float"), {DataFloat, true}},
    };
    return types;
}

// Type, word order and decimals of a register entity; the reason when the gateway cannot read it.
QString readRegister(const YAML::Node &entity, bool isSwitch, MapRow &row)
{
    // A switch is always read as uint16, whatever data_type it names; no data_type means int16,
    // compared in lower case.
    const QString typeText = isSwitch ? QStringLiteral("uint16") : scalar(entity, "data_type");
    const QString dataType = typeText.isEmpty() ? QStringLiteral("int16") : typeText.toLower();
    const auto type = haTypes().constFind(dataType);
    if (type == haTypes().constEnd())
        return Tr::tr("数据类型“%1”网关读不了（可读 int16、uint16、int32、uint32、float32）")
            .arg(celltext::quoted(dataType));
    row.dataType = type->dataType;
    const QString swap = scalar(entity, "swap").toLower();
    // A word swap on a 16-bit type is neither applied nor refused: row.wordOrder is left as it
    // was.
    if (swap == QLatin1String("word") && type->wide)
        row.wordOrder = 1;
    else if (!swap.isEmpty() && swap != QLatin1String("none") && swap != QLatin1String("word"))
        return Tr::tr("交换方式“%1”交换了字节，网关读不了").arg(celltext::quoted(swap));
    const QString offset = scalar(entity, "offset");
    // Any offset that parses to a nonzero number is refused; one that does not parse gives 0.0 and
    // passes.
    if (!offset.isEmpty() && offset.toDouble() != 0.0)
        return Tr::tr("偏移量%1不为0，网关不能加偏移量").arg(celltext::quoted(offset));
    // A scale with no decimals count is refused with the reason scaleOf gives.
    const Scale scale = scaleOf(scalar(entity, "scale"), QString());
    if (!scale.decimals)
        return scale.problem;
    bool precisionOk = false;
    const int precision = scalar(entity, "precision").toInt(&precisionOk);
    // Floats carry no scaling: a scale with decimals other than 0 is refused, and decimals come
    // from precision when it is 0 to 4, else 2; precision 6 or none gives 2.
    if (row.dataType == DataFloat) {
        if (*scale.decimals != 0)
            return Tr::tr("浮点数带有倍数，网关不能换算浮点数");
        row.decimals = precisionOk && precision >= 0 && precision <= 4 ? precision : 2;
    } else {
        // Integer types take their decimals from the scale.
        row.decimals = *scale.decimals;
    }
    return QString();
}

// One entity as a row, or the reason it is skipped.
QString readEntity(const YAML::Node &entity, const EntityKind &kind, const Options &options, MapRow &row)
{
    bool ok = false;
    // address must parse as an integer from 0 to 65535; it becomes the row's offset.
    const int address = scalar(entity, "address").toInt(&ok);
    if (!ok || address < 0)
        return Tr::tr("地址“%1”不是数").arg(celltext::quoted(scalar(entity, "address")));
    if (address > 65535)
        return Tr::tr("偏移%1超过65535").arg(address);
    row.offset = address;
    QString station = scalar(entity, "slave");
    if (station.isEmpty())
        station = scalar(entity, "device_address");
    // slave is preferred and device_address is the fallback; a station that is not a number or
    // lies outside 1 to 247 takes options.station.
    const int number = station.toInt(&ok);
    row.station = ok && number >= 1 && number <= 247 ? number : options.station;
    row.unit = scalar(entity, "unit_of_measurement");
    const QString typeText = scalar(entity, kind.typeKey).toLower();
    // The area comes from the kind's type key in lower case, or the kind's default.
    const QString type = typeText.isEmpty() ? QLatin1String(kind.defaultType) : typeText;
    const bool isSwitch = qstrcmp(kind.key, "switches") == 0;
    static const QHash<QString, RegisterTypeCode> areas = {
        {QStringLiteral("holding"), Reg4X},
        {QStringLiteral("input"), Reg3X},
        {QStringLiteral("coil"), Reg0X},
        {QStringLiteral("discrete"), Reg1X},
    };
    const auto area = areas.constFind(type);
    // Unknown areas are refused, and a switch may only write holding registers or coils.
    if (area == areas.constEnd() || (isSwitch && *area != Reg4X && *area != Reg0X))
        return Tr::tr("寄存器类型“%1”网关读不了").arg(celltext::quoted(type));
    row.area = *area;
    row.writable = isSwitch;
    // Coils and discrete inputs are bits, so no data type, swap or scale is read for them.
    if (row.area == Reg0X || row.area == Reg1X) {
        row.dataType = DataBit;
        return QString();
    }
    // A binary sensor on an input or holding register would be one bit of a word, which is
    // refused.
    if (qstrcmp(kind.key, "binary_sensors") == 0)
        return Tr::tr("寄存器中的一位网关读不了");
    return readRegister(entity, isSwitch, row);
}

// The hubs of the document: `modbus:` holding a list or one hub, or the list or hub itself.
QList<YAML::Node> hubsOf(const YAML::Node &root)
{
    // With a modbus key its value holds the hubs, without one the root itself; sequence items that
    // are not maps are dropped.
    YAML::Node hubs = root.IsMap() && root["modbus"] ? root["modbus"] : root;
    QList<YAML::Node> list;
    if (hubs.IsSequence()) {
        for (const YAML::Node &hub : hubs)
            if (hub.IsMap())
                list << hub;
    } else if (hubs.IsMap()) {
        list << hubs;
    }
    return list;
}

} // namespace

MapRead readHomeAssistant(const QByteArray &bytes, const Options &options)
{
    MapRead out;
    YAML::Node root;
    try {
        root = YAML::Load(bytes.toStdString());
    } catch (const YAML::Exception &e) {
        // The refusal carries the 1-based line of the parse error's mark.
        out.refusal = Tr::tr("不是可读的 YAML（第 %1 行：%2）").arg(e.mark.line + 1).arg(QString::fromStdString(e.msg));
        return out;
    }
    bool anyKind = false;
    for (const YAML::Node &hub : hubsOf(root)) {
        for (const EntityKind &kind : EntityKinds) {
            const YAML::Node entities = hub[kind.key];
            // A missing list, or one that is not a sequence, is passed over for this hub.
            if (!entities || !entities.IsSequence())
                continue;
            anyKind = true;
            for (const YAML::Node &entity : entities) {
                MapRow row;
                row.line = entity.Mark().line + 1;
                row.name = entity.IsMap() ? scalar(entity, "name") : QString();
                // Each entity ends in exactly one of rows or skipped, in document order, with its
                // name when it has one.
                const QString reason = entity.IsMap() ? readEntity(entity, kind, options, row) : Tr::tr("不是一个实体");
                if (reason.isEmpty())
                    out.rows << row;
                else
                    out.skipped << Skipped{row.line, row.name, reason};
            }
        }
    }
    // Given only when no hub had any of the three lists; lists whose entities were all skipped
    // still count.
    if (!anyKind)
        out.refusal = Tr::tr("没有 modbus 的 sensors、binary_sensors 或 switches，不是 Home Assistant 寄存器配置");
    return out;
}

} // namespace registermap
