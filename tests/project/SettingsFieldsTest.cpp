// The settings-field table: each stored setting once, where the model holds it, and the generic access.
#include "SettingsFields.h"
#include "Utf8.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cstring>

// The fields are walked in table order. Within one protocol block each field must start where the
// one before it ends, each qualified name must be new, and each field needs a message label. The
// sum of all widths must then equal the 10 head bytes plus the three block structs, so a field
// that is missing, doubled or resized fails this check.
TEST(SettingsFields, CoverEachStoredByteOnceInFileOrder)
{
    // The head's five numbers, then each block's fields back to back: together they are the whole layout.
    QSet<QString> names;
    std::size_t covered = 0;
    int previousProtocol = -1;
    std::size_t next = 0;
    for (const SettingsField &f : settingsFields()) {
        // A new protocol value marks a new block, so the expected offset restarts at that field's
        // own offset instead of carrying on from the block before.
        if (f.protocol != previousProtocol) {
            next = f.offset; // a block starts
            previousProtocol = f.protocol;
        }
        EXPECT_EQ(f.offset, next) << f.name << " lies right after the field before it";
        // Example: a field at offset 0 with width 100 means the next field of the same block must
        // sit at offset 100.
        next = f.offset + std::size_t(f.width);
        covered += std::size_t(f.width);
        EXPECT_FALSE(names.contains(f.qualifiedName())) << f.name;
        names.insert(f.qualifiedName());
        // The label is a C string, and its first character must not be the terminator, so an empty
        // label fails.
        EXPECT_TRUE(*f.messageLabel) << f.name << " is named in messages";
    }
    EXPECT_EQ(covered, 10 + sizeof(TMqttBlock) + sizeof(TTcpBlock) + sizeof(TCloudBlock));
}

// Lookup takes the "Block.Field" form and gives nullptr for an unknown name. blockName gives an
// empty string for a protocol number that has no block, such as 7.
TEST(SettingsFields, FoundByQualifiedName)
{
    const SettingsField *clientId = settingsFieldByName(u"MqttBlock.ClientID");
    ASSERT_NE(clientId, nullptr);
    EXPECT_EQ(clientId->qualifiedName(), QStringLiteral("MqttBlock.ClientID"));
    EXPECT_EQ(clientId->width, 100);
    EXPECT_EQ(u(clientId->messageLabel), u("客户ID"));
    EXPECT_TRUE(clientId->commaAllowed);
    EXPECT_EQ(settingsFieldByName(u"MqttBlock.Nothing"), nullptr);
    EXPECT_EQ(blockName(ProtocolTcp), QStringLiteral("TcpBlock"));
    EXPECT_EQ(blockName(7), QString());
}

// Text written through the generic setter must land in the named struct member. Text fields are
// stored as GBK bytes and numbers are parsed into their members. settingText reads both back as
// the same text.
TEST(SettingsFields, TextReachesTheModelFieldItNames)
{
    TProjectSettings s;
    ASSERT_TRUE(setSettingText(s, *settingsFieldByName(u"MqttBlock.ClientID"), u("设备1")));
    EXPECT_EQ(s.MqttBlock.ClientID.text(), QByteArray("\xC9\xE8\xB1\xB8"
                                                      "1"));
    ASSERT_TRUE(setSettingText(s, *settingsFieldByName(u"ReplyWait"), QStringLiteral("300")));
    EXPECT_EQ(s.ReplyWait, 300);
    ASSERT_TRUE(setSettingText(s, *settingsFieldByName(u"TcpBlock.RegEnabled"), QStringLiteral("1")));
    EXPECT_EQ(s.TcpBlock.RegEnabled, 1);
    EXPECT_EQ(settingText(s, *settingsFieldByName(u"MqttBlock.ClientID")), u("设备1"));
    EXPECT_EQ(settingText(s, *settingsFieldByName(u"ReplyWait")), QStringLiteral("300"));
}

// After one accepted write, each refused text must leave the whole struct byte for byte as it was,
// which memcmp checks against the copy. The refusals cover a 10-byte port in a 9-byte field, a
// character with no GBK form, and numbers past the range of their members.
TEST(SettingsFields, RefusedTextsLeaveTheFieldAsItWas)
{
    TProjectSettings s;
    const SettingsField &port = *settingsFieldByName(u"CloudBlock.Port");
    ASSERT_TRUE(setSettingText(s, port, QStringLiteral("1811")));
    const TProjectSettings before = s;
    EXPECT_FALSE(setSettingText(s, port, QStringLiteral("1234567890"))) << "10 bytes do not fit 9";
    EXPECT_FALSE(setSettingText(s, port, u("\xF0\x9F\x98\x80"))) << "no GBK form";
    EXPECT_FALSE(setSettingText(s, *settingsFieldByName(u"UploadPeriod"), QStringLiteral("70000")));
    EXPECT_FALSE(setSettingText(s, *settingsFieldByName(u"TcpBlock.RegEnabled"), QStringLiteral("256")));
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

// Each field's initial text and initialSettings must agree, so a default changed in only one of
// the two places fails here.
TEST(SettingsFields, ANewProjectStartsWithEveryInitialValue)
{
    const TProjectSettings s = initialSettings();
    for (const SettingsField &f : settingsFields())
        EXPECT_EQ(settingText(s, f), u(f.initial)) << f.qualifiedName().toStdString();
}
