// What an opened file means: the items the serial boxes show for a stored word, the bounds of the numbers,
// the panels of the protocols. The window's document and cloudcfg-cli both take it from openedSettings().
#include "OpenedSettings.h"
#include "Gbk.h"
#include "SettingsFields.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Settings as they might stand before Open, different from anything a file below holds.
TProjectSettings before()
{
    // Starts from the initial settings and puts distinct text into each protocol panel and into
    // the TCP registration fields. A test can then tell a panel that openedSettings kept from one
    // it took from the stored settings.
    TProjectSettings s = initialSettings();
    s.MqttBlock.HartStep.setText("h-m");
    s.MqttBlock.Addr.setText("a-m");
    s.MqttBlock.User.setText("user-m");
    s.TcpBlock.Hart.setText("h-t");
    s.TcpBlock.Addr.setText("a-t");
    s.TcpBlock.REGPag.setText("00");
    s.TcpBlock.RegEnabled = 1;
    s.CloudBlock.Addr.setText("a-z");
    s.CloudBlock.DeviceID.setText("id-z");
    return s;
}

// Looks a field up by its dotted name and renders it with settingText. The lookup's result is
// dereferenced without a check, so every name passed must exist.
QString text(const TProjectSettings &s, const char *field)
{
    return settingText(s, *settingsFieldByName(QString::fromLatin1(field)));
}

} // namespace

TEST(OpenedSettings, SerialBoxesFromSerialWord)
{
    // Each row gives a stored serial word, the box indexes expected after opening, and the texts
    // that the serialword helpers give for the stored word itself.
    const struct {
        quint16 word;
        int baud, bits, parity, stop;
        const char *baudText, *bitsText, *stopText;
    } cases[] = {
        {0x0810, 0, 1, 0, 0, "9600", "8", "1"},
        {0x2419, 4, 1, 2, 1, "115200", "8", "2"},
        {0x1000 | 0x04, 1, 0, 1, 0, "19200", "7", "1"},
        {0x1404, 2, 0, 1, 0, "38400", "7", "1"},
        {0x1C10, 3, 1, 0, 0, "57600", "8", "1"},
        // BaudCodes that name no rate select "9600", the box's initial item, never an empty box.
        {0x0010, 0, 1, 0, 0, "9600", "8", "1"},
        {0x0C10, 0, 1, 0, 0, "9600", "8", "1"},
        {0xFC10, 0, 1, 0, 0, "9600", "8", "1"},
        {0x2810, 0, 1, 0, 0, "9600", "8", "1"},
        // Indexes beyond the items (data bits 2..3, parity 3, stop bits 2..3) select the initial item too.
        {0x0830, 0, 1, 0, 0, "9600", "8", "1"},
        {0x082C, 0, 1, 0, 0, "9600", "8", "1"},
        {0x0803, 0, 0, 0, 0, "9600", "7", "1"},
        {0x0812, 0, 1, 0, 0, "9600", "8", "1"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.word);
        TProjectSettings s;
        s.SerialWord = k.word;
        // The second argument's serial word plays no part: the result must equal
        // serialword::opened applied to the stored word alone.
        const quint16 shown = openedSettings(s, before()).SerialWord;
        EXPECT_EQ(shown, serialword::opened(k.word));
        // The baud code of the opened word, passed through baudIndexFromCode, gives the box index.
        // For example, 0x1404 has code 5, which is index 2, "38400".
        EXPECT_EQ(baudIndexFromCode(serialword::baudCode(shown)), k.baud);
        EXPECT_EQ(int(serialword::dataBitsIndex(shown)), k.bits);
        EXPECT_EQ(int(serialword::parityIndex(shown)), k.parity);
        EXPECT_EQ(int(serialword::stopBitsIndex(shown)), k.stop);
        // The text helpers get the raw stored word, not the opened one, and still give the initial
        // item for out-of-range fields. 0x2810 has baud code 10 and shows "9600". 0x0803 has stop
        // bits field 3 and shows "1".
        EXPECT_EQ(serialword::baudText(k.word), u(k.baudText));
        EXPECT_EQ(serialword::baudRate(k.word), u(k.baudText).toInt());
        EXPECT_EQ(serialword::dataBitsText(k.word), u(k.bitsText));
        EXPECT_EQ(serialword::stopBitsText(k.word), u(k.stopText));
    }
}

TEST(OpenedSettings, BaudCodeRule)
{
    // Only codes 4, 5, 7 and 9 pick a rate other than the first. expected[code] is the box index
    // for that code, and every code up to 63 is tried.
    const int expected[64] = {0, 0, 0, 0, 1, 2, 0, 3, 0, 4}; // the rest 0
    for (unsigned code = 0; code < 64; ++code)
        EXPECT_EQ(baudIndexFromCode(code), expected[code]) << code;
    // The box's items are the rates, in the same order.
    ASSERT_EQ(std::size(BaudItems), std::size(BaudRates));
    // BaudItems and BaudRates run in parallel. Each item's text, read as a number, must equal the
    // rate at the same index.
    for (std::size_t i = 0; i < std::size(BaudItems); ++i)
        EXPECT_EQ(QString::fromLatin1(BaudItems[i]).toInt(), BaudRates[i]);
}

TEST(OpenedSettings, NumbersAsTheControlsShowThem)
{
    const struct {
        quint16 upload;
        int shown;
    } periods[] = {{0, 8}, {7, 8}, {8, 8}, {120, 120}, {3000, 3000}, {3001, 3000}, {65535, 3000}};
    for (const auto &p : periods) {
        TProjectSettings s;
        s.UploadPeriod = p.upload;
        s.ReplyWait = 300;
        s.CommandInterval = 500;
        const TProjectSettings shown = openedSettings(s, before());
        EXPECT_EQ(shown.UploadPeriod, p.shown) << p.upload;
        EXPECT_EQ(shown.ReplyWait, 300);
        EXPECT_EQ(shown.CommandInterval, 500); // the stored interval, not twice the wait
    }
}

TEST(OpenedSettings, OnlyTheStoredProtocolsPanelChanges)
{
    TProjectSettings s;
    s.CloudProtocol = ProtocolTcp;
    // Text is stored as GBK bytes. settingText decodes it back, so the Chinese heartbeat text must
    // come out as the same characters.
    s.TcpBlock.Hart.setText(gbk::encode(u("心跳")));
    s.TcpBlock.HartStep.setText("60");
    s.TcpBlock.Addr.setText("10.1.2.3");
    s.TcpBlock.Port.setText("502");
    s.TcpBlock.RegEnabled = 0;
    s.TcpBlock.REGPag.setText("1234");
    // The MQTT and cloud panels of the stored settings carry text that must not appear, because
    // only the panel of the stored protocol is taken.
    s.MqttBlock.Addr.setText("not shown");
    s.CloudBlock.Addr.setText("not shown");

    TProjectSettings c = openedSettings(s, before());
    EXPECT_EQ(c.CloudProtocol, ProtocolTcp);
    EXPECT_EQ(text(c, "TcpBlock.Hart"), u("心跳"));
    EXPECT_EQ(text(c, "TcpBlock.HartStep"), u("60"));
    EXPECT_EQ(text(c, "TcpBlock.Addr"), u("10.1.2.3"));
    EXPECT_EQ(text(c, "TcpBlock.Port"), u("502"));
    EXPECT_EQ(c.TcpBlock.RegEnabled, 0);
    EXPECT_EQ(text(c, "TcpBlock.REGPag"), u("1234")); // stored packet, though registration is off
    // The panels of the other protocols keep what before() put there.
    EXPECT_EQ(text(c, "MqttBlock.Addr"), u("a-m"));
    EXPECT_EQ(text(c, "MqttBlock.User"), u("user-m"));
    EXPECT_EQ(text(c, "CloudBlock.Addr"), u("a-z"));

    s.CloudProtocol = ProtocolMqtt;
    s.MqttBlock.ClientID.setText(gbk::encode(u("客户1")));
    s.MqttBlock.Psw.setText("pw");
    // Now the MQTT panel comes from the stored settings, including fields left empty there. The
    // TCP panel goes back to before()'s values.
    c = openedSettings(s, before());
    EXPECT_EQ(c.CloudProtocol, ProtocolMqtt);
    EXPECT_EQ(text(c, "MqttBlock.Addr"), u("not shown"));
    EXPECT_EQ(text(c, "MqttBlock.ClientID"), u("客户1"));
    EXPECT_EQ(text(c, "MqttBlock.Psw"), u("pw"));
    EXPECT_EQ(text(c, "MqttBlock.HartStep"), QString()); // the stored empty text replaces the one before
    EXPECT_EQ(text(c, "TcpBlock.Addr"), u("a-t"));
    // 1 is before()'s registration flag, not the stored 0, because the TCP panel is not taken when
    // the protocol is MQTT.
    EXPECT_EQ(c.TcpBlock.RegEnabled, 1);

    s.CloudProtocol = ProtocolCloud;
    s.CloudBlock.DeviceID.setText("DTU9");
    c = openedSettings(s, before());
    EXPECT_EQ(c.CloudProtocol, ProtocolCloud);
    EXPECT_EQ(text(c, "CloudBlock.Addr"), u("not shown"));
    EXPECT_EQ(text(c, "CloudBlock.DeviceID"), u("DTU9"));
    EXPECT_EQ(text(c, "MqttBlock.Addr"), u("a-m"));
}

TEST(OpenedSettings, ProtocolWithoutBlockSelectsNothingAndKeepsAllPanels)
{
    // Values 3, 7 and 65535 name no protocol with a block. Each must open as 0xFFFF, which selects
    // nothing, and every panel keeps before()'s text.
    for (quint16 protocol : {quint16(3), quint16(7), quint16(65535)}) {
        TProjectSettings s;
        s.CloudProtocol = protocol;
        s.MqttBlock.Addr.setText("x");
        s.TcpBlock.Addr.setText("x");
        s.CloudBlock.Addr.setText("x");
        const TProjectSettings c = openedSettings(s, before());
        EXPECT_EQ(c.CloudProtocol, 0xFFFF) << protocol;
        EXPECT_EQ(text(c, "MqttBlock.Addr"), u("a-m"));
        EXPECT_EQ(text(c, "TcpBlock.Addr"), u("a-t"));
        EXPECT_EQ(text(c, "CloudBlock.Addr"), u("a-z"));
    }
}

TEST(OpenedSettings, UnterminatedFieldIsReadAsItsWholeWidth)
{
    TProjectSettings s;
    s.CloudProtocol = ProtocolCloud;
    // Every byte of the ten-byte port field is '7'. Reading stops at the field's width instead of
    // running into the field after it.
    std::memset(s.CloudBlock.Port.bytes, '7', sizeof s.CloudBlock.Port.bytes); // no terminator at all
    EXPECT_EQ(text(openedSettings(s, before()), "CloudBlock.Port"), QString(10, QLatin1Char('7')));
}
