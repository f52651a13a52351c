/*
 * Checks how a stored TProjectSettings is turned into what the settings controls show:
 * applyOpenedSettings writes into a SettingsControls, and the cases below cover the serial word,
 * clamped numbers, protocol panels and fixed-width text fields. The serial word packs four
 * selections; the tables trace them as stop bits in bits 0–1, parity in bits 2–3, data bits in
 * bits 4–5 and a baud code in bits 10–15. For example, 0x2419 gives stop 1, parity 2, data bits 1
 * and baud code 9, which is baud index 4. The last test sends the same stored settings down a
 * controls path and a settings-only path and requires byte-identical results.
 */
#include "OpenedSettings.h"
#include "Gbk.h"
#include "SettingsControls.h"
#include "SettingsFields.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Controls as they might stand before Open, different from anything a file below holds.
SettingsControls before()
{
    // Each field gets a value no test file stores, so a later check can tell whether
    // applyOpenedSettings overwrote it or left it alone; protocolIndex starts at 0, the MQTT
    // panel.
    SettingsControls c;
    c.hartStepMqtt = u("h-m");
    c.addrMqtt = u("a-m");
    c.userMqtt = u("user-m");
    c.hartTcp = u("h-t");
    c.addrTcp = u("a-t");
    c.regPagTcp = u("00");
    c.regEnabledTcp = true;
    c.addrZty = u("a-z");
    c.deviceIdZty = u("id-z");
    c.protocolIndex = 0;
    return c;
}

} // namespace

TEST(OpenedSettings, SerialBoxesFromSerialWord)
{
    // Each case is one serial word and the four indexes and three texts the boxes should show
    // after opening it.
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
        SettingsControls c = before();
        // Each case starts from the same before() controls, so no case depends on what an earlier
        // case set.
        applyOpenedSettings(s, c);
        EXPECT_EQ(c.baudIndex, k.baud);
        EXPECT_EQ(c.dataBitsIndex, k.bits);
        EXPECT_EQ(c.parityIndex, k.parity);
        EXPECT_EQ(c.stopBitsIndex, k.stop);
        EXPECT_EQ(c.baudText, u(k.baudText));
        EXPECT_EQ(c.dataBitsText, u(k.bitsText));
        EXPECT_EQ(c.stopBitsText, u(k.stopText));
    }
}

TEST(OpenedSettings, BaudCodeRule)
{
    // Only codes 4, 5, 7 and 9 name a rate, as indexes 1 to 4; every other code, including 2 from
    // 0x0810, falls back to index 0.
    const int expected[64] = {0, 0, 0, 0, 1, 2, 0, 3, 0, 4}; // the rest 0
    // A 6-bit code has exactly 64 values, so this loop covers every code the serial word can hold;
    // 0xFC10 above carries 63.
    for (unsigned code = 0; code < 64; ++code)
        EXPECT_EQ(baudIndexFromCode(code), expected[code]) << code;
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
        SettingsControls c = before();
        applyOpenedSettings(s, c);
        EXPECT_EQ(c.uploadPeriod, p.shown) << p.upload;
        EXPECT_EQ(c.uploadPeriodText, QString::number(p.shown));
        EXPECT_EQ(c.replyWait, 300);
        EXPECT_EQ(c.commandInterval, 500); // the stored interval, not twice the wait
    }
}

TEST(OpenedSettings, OnlyTheStoredProtocolsPanelChanges)
{
    TProjectSettings s;
    s.CloudProtocol = ProtocolTcp;
    // Stored text is GBK-encoded bytes; the check at 272 needs them decoded back to the same
    // Unicode text.
    s.TcpBlock.Hart.setText(gbk::encode(u("心跳")));
    s.TcpBlock.HartStep.setText("60");
    s.TcpBlock.Addr.setText("10.1.2.3");
    s.TcpBlock.Port.setText("502");
    s.TcpBlock.RegEnabled = 0;
    s.TcpBlock.REGPag.setText("1234");
    s.MqttBlock.Addr.setText("not shown");
    s.CloudBlock.Addr.setText("not shown");

    SettingsControls c = before();
    applyOpenedSettings(s, c);
    // The stored protocol picks the combo index: TCP is 1, MQTT 0 and cloud 2, as the three parts
    // of this test show.
    EXPECT_EQ(c.protocolIndex, 1);
    EXPECT_EQ(c.hartTcp, u("心跳"));
    EXPECT_EQ(c.hartStepTcp, u("60"));
    EXPECT_EQ(c.addrTcp, u("10.1.2.3"));
    EXPECT_EQ(c.portTcp, u("502"));
    EXPECT_FALSE(c.regEnabledTcp);
    EXPECT_EQ(c.regPagTcp, u("1234")); // stored packet, though registration is off
    // The MQTT and cloud panels keep their before() values even though the stored blocks hold
    // other text.
    EXPECT_EQ(c.addrMqtt, u("a-m"));
    EXPECT_EQ(c.userMqtt, u("user-m"));
    EXPECT_EQ(c.addrZty, u("a-z"));

    s.CloudProtocol = ProtocolMqtt;
    s.MqttBlock.ClientID.setText(gbk::encode(u("客户1")));
    s.MqttBlock.Psw.setText("pw");
    // Resetting to before() keeps the TCP values written by the first apply from passing the
    // checks below.
    c = before();
    applyOpenedSettings(s, c);
    EXPECT_EQ(c.protocolIndex, 0);
    EXPECT_EQ(c.addrMqtt, u("not shown"));
    EXPECT_EQ(c.clientIdMqtt, u("客户1"));
    EXPECT_EQ(c.pswMqtt, u("pw"));
    EXPECT_EQ(c.hartStepMqtt, QString()); // the stored empty text replaces the control's
    EXPECT_EQ(c.addrTcp, u("a-t"));
    // Stays true from before(), because only the MQTT panel is written this time.
    EXPECT_TRUE(c.regEnabledTcp);

    s.CloudProtocol = ProtocolCloud;
    s.CloudBlock.DeviceID.setText("DTU9");
    c = before();
    applyOpenedSettings(s, c);
    EXPECT_EQ(c.protocolIndex, 2);
    EXPECT_EQ(c.addrZty, u("not shown"));
    EXPECT_EQ(c.deviceIdZty, u("DTU9"));
    EXPECT_EQ(c.addrMqtt, u("a-m"));
}

TEST(OpenedSettings, ProtocolWithoutBlockSelectsNothingAndKeepsAllPanels)
{
    // Values 3, 7 and 65535 match none of the three protocols, so the combo shows no selection
    // (-1) and every panel keeps its earlier text.
    for (quint16 protocol : {quint16(3), quint16(7), quint16(65535)}) {
        TProjectSettings s;
        s.CloudProtocol = protocol;
        s.MqttBlock.Addr.setText("x");
        s.TcpBlock.Addr.setText("x");
        s.CloudBlock.Addr.setText("x");
        SettingsControls c = before();
        applyOpenedSettings(s, c);
        EXPECT_EQ(c.protocolIndex, -1) << protocol;
        EXPECT_EQ(c.addrMqtt, u("a-m"));
        EXPECT_EQ(c.addrTcp, u("a-t"));
        EXPECT_EQ(c.addrZty, u("a-z"));
    }
}

TEST(OpenedSettings, UnterminatedFieldIsReadAsItsWholeWidth)
{
    TProjectSettings s;
    s.CloudProtocol = ProtocolCloud;
    // Filling the whole field leaves no zero byte, so the reader must stop at the field's width
    // rather than scan past it.
    std::memset(s.CloudBlock.Port.bytes, '7', sizeof s.CloudBlock.Port.bytes); // no terminator at all
    SettingsControls c = before();
    applyOpenedSettings(s, c);
    // The expected ten characters are the byte width of the Port field, read in full.
    EXPECT_EQ(c.portZty, QString(10, QLatin1Char('7')));
}

// The settings as the window holds them after Open, and what Save keeps of them, agree with the window's
// own path through its controls: cloudcfg-cli's set and download take the first, the window the second.
TEST(OpenedSettings, TheOpenedSettingsAndWhatSaveKeepsAgreeWithTheControlsPath)
{
    const struct {
        const char *what;
        quint16 serialWord, uploadPeriod, protocol;
    } cases[] = {
        {"mqtt", 0x0810, 60, ProtocolMqtt},
        {"tcp_items_out_of_range", quint16((3u << 10) | (3u << 4) | (3u << 2) | 3u), 5, ProtocolTcp},
        {"cloud_long_period", 0x2419, 9000, ProtocolCloud},
        {"no_protocol", 0x0810, 8, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TProjectSettings stored;
        stored.SerialWord = c.serialWord;
        stored.UploadPeriod = c.uploadPeriod;
        stored.ReplyWait = 300;
        stored.CommandInterval = 700;
        stored.CloudProtocol = c.protocol;
        ASSERT_TRUE(stored.MqttBlock.ClientID.setText("client"));
        ASSERT_TRUE(stored.TcpBlock.Addr.setText("tcp.example"));
        ASSERT_TRUE(stored.CloudBlock.DeviceID.setText("device"));

        SettingsControls controls = initialControls();
        applyOpenedSettings(stored, controls);
        // Starting from a copy of stored means fields that CollectSettings does not write keep the
        // same bytes on both paths.
        TProjectSettings byControls = stored;
        CollectSettings(controls, byControls);

        TProjectSettings bySettings = stored;
        // The settings-only path: openedSettings fills in the initial settings from stored, and
        // storeShownSettings writes what Save would keep.
        storeShownSettings(openedSettings(stored, initialSettings()), bySettings);
        // Comparing the raw bytes of the whole struct catches a difference in any field, including
        // ones no named check looks at.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&bySettings), sizeof bySettings),
                  QByteArray(reinterpret_cast<const char *>(&byControls), sizeof byControls));
        // Every panel as the controls show it, the protocols not stored at their initial texts.
        const TProjectSettings shown = openedSettings(stored, initialSettings());
        // Only fields with a protocol of 0 or more are compared here, one panel's fields at a
        // time.
        for (const SettingsField &f : settingsFields())
            if (f.protocol >= 0)
                EXPECT_EQ(settingText(shown, f), controlText(controls, f)) << f.qualifiedName().toStdString();
    }
}
