// The window's settings controls: the control of each row of the settings table, and the copy of the
// controls' values into the project settings.
#include "SettingsControls.h"
#include "LineScanWindow.h"
#include "Utf8.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(SettingsControls, EveryRowHasItsControlOnceAndTheMemberOfItsKind)
{
    QSet<QString> objectNames;
    ASSERT_EQ(settingsFieldControls().size(), settingsFields().size());
    for (const SettingsFieldControl &f : settingsFieldControls()) {
        if (*f.objectName) {
            EXPECT_FALSE(objectNames.contains(QString::fromLatin1(f.objectName))) << f.objectName;
            objectNames.insert(QString::fromLatin1(f.objectName));
        }
        EXPECT_EQ(f.text != nullptr, f.kind == SettingKind::Text) << f.name;
        EXPECT_EQ(f.flag != nullptr, f.kind == SettingKind::Flag) << f.name;
        EXPECT_EQ(&controlOf(*settingsFieldByName(f.qualifiedName())), &f) << f.name;
    }
}

TEST(SettingsControls, FoundByObjectName)
{
    const SettingsFieldControl *byControl = settingsFieldByObjectName(u"EditClientIDMQTT");
    ASSERT_NE(byControl, nullptr);
    EXPECT_EQ(byControl->qualifiedName(), QStringLiteral("MqttBlock.ClientID"));
    EXPECT_EQ(byControl->width, 100);
    EXPECT_EQ(u(byControl->label), u("客户ID："));
    EXPECT_EQ(controlOf(*settingsFieldByName(u"ReplyWait")).objectName, std::string("RzSpinEditComInt"));
    EXPECT_EQ(settingsFieldByObjectName(u""), nullptr);
}

TEST(SettingsControls, ControlValuesByRow)
{
    SettingsControls c;
    setControlText(c, *settingsFieldByObjectName(u"EditPswZTY"), QStringLiteral("key"));
    setControlText(c, *settingsFieldByObjectName(u"CheckBox1"), QStringLiteral("1"));
    EXPECT_EQ(c.pswZty, QStringLiteral("key"));
    EXPECT_TRUE(c.regEnabledTcp);
    EXPECT_EQ(controlText(c, *settingsFieldByObjectName(u"CheckBox1")), QStringLiteral("1"));
    EXPECT_EQ(controlText(c, *settingsFieldByObjectName(u"EditPswZTY")), QStringLiteral("key"));
    EXPECT_TRUE(settingsFieldByObjectName(u"EditPswZTY")->secret);
}

TEST(CollectSettings, RefreshesOnlyTheSelectedProtocolsBlock)
{
    TProjectSettings s;
    SettingsControls c;
    c.protocolIndex = 0;
    c.addrMqtt = QStringLiteral("mqtt.example");
    c.addrTcp = QStringLiteral("tcp.example");
    CollectSettings(c, s);
    EXPECT_EQ(s.MqttBlock.Addr.text(), QByteArray("mqtt.example"));
    EXPECT_EQ(s.TcpBlock.Addr.text(), QByteArray());

    c.protocolIndex = 1;
    c.addrMqtt = QStringLiteral("changed");
    c.regEnabledTcp = false;
    c.regPagTcp = QStringLiteral("1234");
    CollectSettings(c, s);
    EXPECT_EQ(s.CloudProtocol, 1);
    EXPECT_EQ(s.MqttBlock.Addr.text(), QByteArray("mqtt.example")); // kept from the last MQTT collect
    EXPECT_EQ(s.TcpBlock.Addr.text(), QByteArray("tcp.example"));
    EXPECT_EQ(s.TcpBlock.RegEnabled, 0);
    EXPECT_EQ(s.TcpBlock.REGPag.text(), QByteArray("1234")); // stored although not allowed

    c.protocolIndex = -1; // no selected item
    c.addrTcp = QStringLiteral("other");
    CollectSettings(c, s);
    EXPECT_EQ(s.CloudProtocol, 65535);
    EXPECT_EQ(s.TcpBlock.Addr.text(), QByteArray("tcp.example"));
}

TEST(CollectSettings, NumbersAndSerialWord)
{
    TProjectSettings s;
    SettingsControls c;
    c.baudIndex = 4;
    c.dataBitsIndex = 1;
    c.parityIndex = 2;
    c.stopBitsIndex = 1;
    c.replyWait = 300.9;
    c.commandInterval = 70000; // kept to its low 16 bits
    c.uploadPeriod = 3000;
    CollectSettings(c, s);
    EXPECT_EQ(s.SerialWord, 0x2419);
    EXPECT_EQ(s.ReplyWait, 300);
    EXPECT_EQ(s.CommandInterval, 70000 - 65536);
    EXPECT_EQ(s.UploadPeriod, 3000);
    EXPECT_EQ(toU16(-1.5), 65535);
}

TEST(CollectSettings, ChineseTextsAreStoredAsGbk)
{
    TProjectSettings s;
    SettingsControls c;
    c.protocolIndex = 2;
    c.deviceIdZty = QString::fromUtf8("设备1");
    CollectSettings(c, s);
    EXPECT_EQ(s.CloudBlock.DeviceID.text(), QByteArray("\xC9\xE8\xB1\xB8"
                                                       "1"));
}

TEST(ApplyScanLine, SetsTheSerialBoxesIndexesAndTexts)
{
    SettingsControls c;
    c.dataBitsIndex = 0; // "7" before
    c.dataBitsText = QStringLiteral("7");
    applyScanLine({57600, QSerialPort::EvenParity, QSerialPort::OneStop}, c);
    EXPECT_EQ(c.baudIndex, 3);
    EXPECT_EQ(c.baudText, QStringLiteral("57600"));
    EXPECT_EQ(c.dataBitsIndex, 1);
    EXPECT_EQ(c.dataBitsText, QStringLiteral("8"));
    EXPECT_EQ(c.parityIndex, 2); // the box lists NONE, ODD, EVEN
    EXPECT_EQ(c.stopBitsIndex, 0);
    applyScanLine({115200, QSerialPort::OddParity, QSerialPort::TwoStop}, c);
    EXPECT_EQ(c.baudIndex, 4);
    EXPECT_EQ(c.parityIndex, 1);
    EXPECT_EQ(c.stopBitsIndex, 1);
    EXPECT_EQ(c.stopBitsText, QStringLiteral("2"));
}
