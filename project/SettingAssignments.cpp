/*
 * Checks KEY=VALUE assignments and applies them to the values of the window's settings controls.
 * parseAssignment splits one text. assignmentProblem checks one value, either against its
 * settings-field row or, for the four serial-line keys, against the items of the matching box.
 * applyAssignments first gathers every per-value problem and every repeated key. It then applies
 * the assignments to a copy of the controls in settingKeys() order, and finally refuses block
 * fields of another protocol and a registration packet whose check box stays unticked. The
 * caller's controls change only when no problem is left.
 */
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
    // An unknown key yields an empty span, which assignmentProblem takes to mean the key is not a
    // serial key either.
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

// The comparison is exact and case-sensitive, so a value must be spelled as the box shows it. The
// result is -1 when no item matches.
int itemIndex(std::span<const char *const> items, const QString &text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (text == QLatin1String(items[i]))
            return int(i);
    return -1;
}

// Joins the box's items with a translated separator, for the message that lists the allowed
// values.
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
    // The baud part is tested by a round trip: the code is turned into an index and back, and only
    // a code that comes back unchanged passes. The other three parts are indexes checked against
    // their boxes' sizes.
    return serialword::baudCodeFromIndex(baudIndexFromCode(serialword::baudCode(w))) == serialword::baudCode(w) &&
           serialword::dataBitsIndex(w) < std::size(DataBitsItems) &&
           serialword::parityIndex(w) < std::size(ParityItems) &&
           serialword::stopBitsIndex(w) < std::size(StopBitsItems);
}

// Index and shown text are set together so they agree; Parity has no text member, so only its
// index changes. The index must lie inside the box: callers pass one from itemIndex after the
// value was accepted, or from a serial word that passed serialWordNamesItems. An unknown key
// changes nothing.
void setSerialItem(SettingsControls &c, const QString &key, int index)
{
    if (key == QLatin1String("Baud")) {
        c.baudIndex = index;
        c.baudText = QString::fromLatin1(BaudItems[index]);
    } else if (key == QLatin1String("DataBits")) {
        c.dataBitsIndex = index;
        c.dataBitsText = QString::fromLatin1(DataBitsItems[index]);
    } else if (key == QLatin1String("Parity")) {
        c.parityIndex = index;
    } else if (key == QLatin1String("StopBits")) {
        c.stopBitsIndex = index;
        c.stopBitsText = QString::fromLatin1(StopBitsItems[index]);
    }
}

// Routes one Number row to its control members; value has already passed the row's range check.
void setNumber(SettingsControls &c, const SettingsField &f, int value, bool intervalGiven)
{
    const QLatin1StringView name(f.name);
    // The controls hold the serial word as four box selections, so it is unpacked here;
    // CollectSettings packs it again.
    if (name == QLatin1String("SerialWord")) {
        const quint16 w = quint16(value);
        setSerialItem(c, QStringLiteral("Baud"), baudIndexFromCode(serialword::baudCode(w)));
        setSerialItem(c, QStringLiteral("DataBits"), int(serialword::dataBitsIndex(w)));
        setSerialItem(c, QStringLiteral("Parity"), int(serialword::parityIndex(w)));
        setSerialItem(c, QStringLiteral("StopBits"), int(serialword::stopBitsIndex(w)));
    } else if (name == QLatin1String("UploadPeriod")) {
        c.uploadPeriod = value;
        c.uploadPeriodText = QString::number(value);
    } else if (name == QLatin1String("ReplyWait")) {
        c.replyWait = value;
        // Example: ReplyWait=150 alone gives an interval of 300. ReplyWait=150 with
        // CommandInterval=500 leaves the interval at 500.
        if (!intervalGiven)
            c.commandInterval = 2.0 * value; // the window keeps the interval at twice the wait
    } else if (name == QLatin1String("CommandInterval")) {
        c.commandInterval = value;
    } else if (name == QLatin1String("CloudProtocol")) {
        c.protocolIndex = value;
    }
}

} // namespace

// Rebuilt on each call. applyAssignments walks this order, so ReplyWait is applied before
// CommandInterval and TcpBlock.RegEnabled before TcpBlock.REGPag.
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
    // The prefix match ignores case, so "mqttblock.pswXYZ" typed without '=' still hides what
    // follows the name. text.left keeps the user's own casing, and an ellipsis character stands in
    // for the rest.
    for (const SettingsField &f : settingsFields())
        if (f.secret && text.startsWith(f.qualifiedName(), Qt::CaseInsensitive))
            return text.left(f.qualifiedName().size()) + QChar(0x2026);
    return celltext::quoted(text);
}

} // namespace

bool parseAssignment(const QString &text, SettingAssignment *assignment, QString *problem)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // eq < 0 means there is no '='; eq == 0 means an empty key, as in "=5". Neither the key nor
    // the value is trimmed.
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
        // The row's range already admits 0..0xFFFF, so this extra test runs only on a value known
        // to be digits in range, and toUShort cannot fail here.
        if (problem.isEmpty() && a.key == QLatin1String("SerialWord") && !serialWordNamesItems(a.value.toUShort()))
            return Tr::tr("SerialWord：%1 不对应串口参数的任何选项").arg(a.value);
        return problem;
    }
    const std::span<const char *const> items = serialItems(a.key);
    // Neither a table row nor a serial key: the message lists every valid key.
    if (items.empty())
        return Tr::tr("未知的设置项“%1”（可用：%2）")
            .arg(shownMalformed(a.key), settingKeys().join(QLatin1String(", ")));
    if (itemIndex(items, a.value) < 0)
        return Tr::tr("%1：“%2”不是可选值（%3）").arg(a.key, celltext::quoted(a.value), itemList(items));
    return {};
}

QStringList applyAssignments(SettingsControls &controls, const QList<SettingAssignment> &assignments)
{
    QStringList problems;
    QSet<QString> given;
    for (const SettingAssignment &a : assignments) {
        // A repeat is reported once per extra occurrence and its value is not checked again. Keys
        // compare case-sensitively.
        if (given.contains(a.key)) {
            problems << Tr::tr("“%1”给出了不止一次").arg(a.key);
            continue;
        }
        given.insert(a.key);
        if (const QString problem = assignmentProblem(a); !problem.isEmpty())
            problems << problem;
    }
    // Nothing is applied while any value is wrong.
    if (!problems.isEmpty())
        return problems;

    // Work on a copy, so the cross-field checks below can still refuse everything.
    SettingsControls c = controls;
    const bool intervalGiven = given.contains(QStringLiteral("CommandInterval"));
    // Walking settingKeys() makes the order independent of the order the user wrote the
    // assignments in. find_if finds the only match, because repeats were refused above.
    for (const QString &key : settingKeys()) {
        const auto a = std::find_if(assignments.begin(), assignments.end(),
                                    [&](const SettingAssignment &x) { return x.key == key; });
        if (a == assignments.end())
            continue;
        if (const SettingsField *f = settingsFieldByName(key)) {
            if (f->kind == SettingKind::Number) {
                // toInt cannot misread here: settingValueProblem accepted digits only.
                setNumber(c, *f, a->value.toInt(), intervalGiven);
            } else {
                // Recorded before setControlText, which may change the flag.
                const bool wasTicked = c.regEnabledTcp;
                setControlText(c, *f, a->value);
                // Fires only when this row is the RegEnabled flag and it went from ticked to
                // unticked. A REGPag given alongside comes later in key order and overrides this
                // "00".
                if (f->flag == &SettingsControls::regEnabledTcp && wasTicked && !c.regEnabledTcp)
                    c.regPagTcp = QStringLiteral("00"); // unticking resets the packet, as the check box does
            }
        } else {
            // The index is never -1 here: assignmentProblem already found the value among the
            // box's items.
            setSerialItem(c, key, itemIndex(serialItems(key), a->value));
        }
    }

    // A block's field is stored only when its protocol is the one chosen: refuse rather than drop it.
    for (const SettingAssignment &a : assignments) {
        const SettingsField *f = settingsFieldByName(a.key);
        // Judged against the protocol after all assignments, so setting CloudProtocol together
        // with the new block's fields passes. A TcpBlock field while the resulting protocol is
        // another one is refused, with both protocol numbers in the message.
        if (f && f->protocol >= 0 && f->protocol != c.protocolIndex)
            problems << Tr::tr("%1：项目的协议是 CloudProtocol=%2，这一项不会保存（需同时设置 CloudProtocol=%3）")
                            .arg(a.key)
                            .arg(c.protocolIndex)
                            .arg(f->protocol);
    }
    // Applies only to an explicitly given REGPag. RegEnabled=0 alone passes, because the reset
    // above has just set "00".
    if (given.contains(QStringLiteral("TcpBlock.REGPag")) && !c.regEnabledTcp && c.protocolIndex == ProtocolTcp &&
        c.regPagTcp != QLatin1String("00"))
        problems << Tr::tr("TcpBlock.REGPag：注册包未启用，只能是“00”（需同时设置 TcpBlock.RegEnabled=1）");
    // Committed in one step, only when nothing was refused.
    if (problems.isEmpty())
        controls = c;
    return problems;
}
