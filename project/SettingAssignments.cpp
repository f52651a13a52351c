#include "SettingAssignments.h"

#include "CellText.h"
#include "OpenedSettings.h"
#include "SettingsFields.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <span>

namespace {

// The texts of this file are translated under the context "SettingAssignments".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(SettingAssignments)
};

// The items of the serial box a serial-line key stands for.
std::span<const char *const> serialItems(const QString &key)
{
    if (key == QLatin1String("Baud"))
        return BaudItems;
    if (key == QLatin1String("DataBits"))
        return DataBitsItems;
    if (key == QLatin1String("Parity"))
        return ParityItems;
    if (key == QLatin1String("StopBits"))
        return StopBitsItems;
    return {};
}

int itemIndex(std::span<const char *const> items, const QString &text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (text == QLatin1String(items[i]))
            return int(i);
    return -1;
}

QString itemList(std::span<const char *const> items)
{
    QStringList texts;
    for (const char *item : items)
        texts << QString::fromLatin1(item);
    return texts.join(Tr::tr("、"));
}

// A stored serial word names an item of each of the four boxes.
bool serialWordNamesItems(quint16 w)
{
    return serialword::baudCodeFromIndex(baudIndexFromCode(serialword::baudCode(w))) == serialword::baudCode(w) &&
           serialword::dataBitsIndex(w) < std::size(DataBitsItems) &&
           serialword::parityIndex(w) < std::size(ParityItems) &&
           serialword::stopBitsIndex(w) < std::size(StopBitsItems);
}

// The serial word with the box of key set to its item index.
quint16 withSerialItem(quint16 w, const QString &key, int index)
{
    int baud = baudIndexFromCode(serialword::baudCode(w));
    int dataBits = int(serialword::dataBitsIndex(w));
    int parity = int(serialword::parityIndex(w));
    int stopBits = int(serialword::stopBitsIndex(w));
    if (key == QLatin1String("Baud"))
        baud = index;
    else if (key == QLatin1String("DataBits"))
        dataBits = index;
    else if (key == QLatin1String("Parity"))
        parity = index;
    else if (key == QLatin1String("StopBits"))
        stopBits = index;
    return serialword::pack(baud, dataBits, parity, stopBits);
}

// A value as the window's controls would take it: the rules that tie them together followed.
void setValue(TProjectSettings &s, const SettingsField &f, const QString &value, bool intervalGiven)
{
    const QLatin1StringView name(f.name);
    const bool wasTicked = s.TcpBlock.RegEnabled != 0;
    setSettingText(s, f, value);
    if (name == QLatin1String("ReplyWait") && !intervalGiven)
        s.CommandInterval = quint16(2 * s.ReplyWait); // the window keeps the interval at twice the wait
    if (qstrcmp(f.block, "TcpBlock") == 0 && name == QLatin1String("RegEnabled") && wasTicked && !s.TcpBlock.RegEnabled)
        s.TcpBlock.REGPag.setText("00"); // unticking resets the packet, as the check box does
}

} // namespace

QStringList settingKeys()
{
    QStringList keys;
    for (const SettingsField &f : settingsFields())
        keys << f.qualifiedName();
    for (const char *key : SerialLineKeys)
        keys << QString::fromLatin1(key);
    return keys;
}

bool isSettingKey(const QString &key)
{
    return settingKeys().contains(key);
}

namespace {

// A text that is no assignment, as its message may quote it: a secret field's name stands alone (what
// follows it may be the password), anything else is quoted with its control characters escaped.
QString shownMalformed(const QString &text)
{
    for (const SettingsField &f : settingsFields())
        if (f.secret && text.startsWith(f.qualifiedName(), Qt::CaseInsensitive))
            return text.left(f.qualifiedName().size()) + QChar(0x2026);
    return celltext::quoted(text);
}

} // namespace

bool parseAssignment(const QString &text, SettingAssignment *assignment, QString *problem)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0) {
        *problem = Tr::tr("“%1”不是 KEY=VALUE 的形式").arg(shownMalformed(text));
        return false;
    }
    *assignment = {text.left(eq), text.mid(eq + 1)};
    return true;
}

QString assignmentProblem(const SettingAssignment &a)
{
    if (const SettingsField *f = settingsFieldByName(a.key)) {
        const QString problem = settingValueProblem(*f, a.value);
        if (problem.isEmpty() && a.key == QLatin1String("SerialWord") && !serialWordNamesItems(a.value.toUShort()))
            return Tr::tr("SerialWord：%1 不对应串口参数的任何选项").arg(a.value);
        return problem;
    }
    const std::span<const char *const> items = serialItems(a.key);
    if (items.empty())
        return Tr::tr("未知的设置项“%1”（可用：%2）")
            .arg(shownMalformed(a.key), settingKeys().join(QLatin1String(", ")));
    if (itemIndex(items, a.value) < 0)
        return Tr::tr("%1：“%2”不是可选值（%3）").arg(a.key, celltext::quoted(a.value), itemList(items));
    return {};
}

QStringList applyAssignments(TProjectSettings &settings, const QList<SettingAssignment> &assignments)
{
    QStringList problems;
    QSet<QString> given;
    for (const SettingAssignment &a : assignments) {
        if (given.contains(a.key)) {
            problems << Tr::tr("“%1”给出了不止一次").arg(a.key);
            continue;
        }
        given.insert(a.key);
        if (const QString problem = assignmentProblem(a); !problem.isEmpty())
            problems << problem;
    }
    if (!problems.isEmpty())
        return problems;

    TProjectSettings s = settings;
    const bool intervalGiven = given.contains(QStringLiteral("CommandInterval"));
    for (const QString &key : settingKeys()) {
        const auto a = std::find_if(assignments.begin(), assignments.end(),
                                    [&](const SettingAssignment &x) { return x.key == key; });
        if (a == assignments.end())
            continue;
        if (const SettingsField *f = settingsFieldByName(key))
            setValue(s, *f, a->value, intervalGiven);
        else
            s.SerialWord = withSerialItem(s.SerialWord, key, itemIndex(serialItems(key), a->value));
    }

    // A block's field is stored only when its protocol is the one chosen: refuse rather than drop it.
    for (const SettingAssignment &a : assignments) {
        const SettingsField *f = settingsFieldByName(a.key);
        if (f && f->protocol >= 0 && f->protocol != int(s.CloudProtocol))
            problems << Tr::tr("%1：项目的协议是 CloudProtocol=%2，这一项不会保存（需同时设置 CloudProtocol=%3）")
                            .arg(a.key)
                            .arg(s.CloudProtocol)
                            .arg(f->protocol);
    }
    if (given.contains(QStringLiteral("TcpBlock.REGPag")) && !s.TcpBlock.RegEnabled && s.CloudProtocol == ProtocolTcp &&
        s.TcpBlock.REGPag.text() != "00")
        problems << Tr::tr("TcpBlock.REGPag：注册包未启用，只能是“00”（需同时设置 TcpBlock.RegEnabled=1）");
    if (problems.isEmpty())
        settings = s;
    return problems;
}
