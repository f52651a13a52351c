// GBK conversions: plain ASCII, Chinese, texts without a GBK form, and nothing of one text carried into the
// next.
#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

struct EncodeCase {
    const char *text;
    const char *gbk; // expected bytes; nullptr when the text has no GBK form
};

class GbkEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(GbkEncode, GivesTheBytesOrSaysItCannot)
{
    const EncodeCase c = GetParam();
    bool ok = false;
    const QByteArray bytes = gbk::encode(u(c.text), &ok);
    EXPECT_EQ(ok, c.gbk != nullptr);
    EXPECT_EQ(gbk::canEncode(u(c.text)), c.gbk != nullptr);
    if (c.gbk) {
        EXPECT_EQ(bytes, QByteArray(c.gbk));
        EXPECT_EQ(gbk::byteLength(u(c.text)), int(qstrlen(c.gbk)));
        EXPECT_EQ(gbk::decode(bytes), u(c.text));
    } else {
        EXPECT_EQ(gbk::byteLength(u(c.text)), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GbkEncode,
                         ::testing::Values(EncodeCase{"", ""}, EncodeCase{"Tag0 (x)~\x7F", "Tag0 (x)~\x7F"},
                                           EncodeCase{"中文", "\xD6\xD0\xCE\xC4"},
                                           EncodeCase{"温度1℃", "\xCE\xC2\xB6\xC8\x31\xA1\xE6"},
                                           EncodeCase{"\xF0\x9F\x98\x80", nullptr}, // an emoji
                                           EncodeCase{"a\xE0\xB8\x81", nullptr}));  // a Thai letter

TEST(Gbk, AFailedTextDoesNotSpoilTheNext)
{
    bool ok = true;
    gbk::encode(u("\xF0\x9F\x98\x80中"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(gbk::encode(u("中"), &ok), QByteArray("\xD6\xD0"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(gbk::byteLength(u("中文")), 4);
}

TEST(Gbk, ACutShortTextDoesNotSpoilTheNext)
{
    gbk::decode(QByteArray("\xD6")); // the first byte of 中 alone
    // Carried over, it would pair with the next text's first byte.
    EXPECT_EQ(gbk::decode(QByteArray("\xCE\xC4")), u("文"));
    EXPECT_EQ(gbk::decode(QByteArray("\xD6\xD0"
                                     "a")),
              u("中a"));
}

// Plain ASCII skips the converter: that holds only while GBK keeps the 7-bit range as ASCII, which a text
// with a Chinese character in front (that goes through the converter) shows.
TEST(Gbk, TheSevenBitRangeIsAscii)
{
    QByteArray ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii += char(c);
    EXPECT_EQ(gbk::decode("\xD6\xD0" + ascii), u("中") + QString::fromLatin1(ascii));
    bool ok = false;
    EXPECT_EQ(gbk::encode(u("中") + QString::fromLatin1(ascii), &ok), "\xD6\xD0" + ascii);
    EXPECT_TRUE(ok);
    EXPECT_EQ(gbk::decode(ascii), QString::fromLatin1(ascii));
    EXPECT_EQ(gbk::decode(QByteArray("\x80")), QString(QChar(0x20AC))); // the euro sign, not Latin-1
}

// The program converts with its own tables, made from Qt's GBK converter; they must give what the converter
// gives for every character and every two bytes, and broken bytes (which go to the converter) too.
QString decodedByQt(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

TEST(Gbk, EveryTwoBytesDecodeAsQtsConverterDecodesThem)
{
    int differ = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const QByteArray bytes{char(lead), char(trail)};
            // Alone, and between a Chinese character and ASCII, where a wrong length would show.
            for (const QByteArray &text : {bytes, "\xD6\xD0" + bytes + "z"}) {
                if (gbk::decode(text) != decodedByQt(text) && ++differ <= 5)
                    ADD_FAILURE() << "differs for " << text.toHex().constData();
            }
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(Gbk, EveryCharacterEncodesAsQtsConverterEncodesIt)
{
    int differ = 0;
    for (int c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString text = u("a") + QChar(char16_t(c)) + u("中");
        QStringEncoder encoder("GBK");
        const QByteArray expected = encoder.encode(text);
        bool ok = false;
        const QByteArray bytes = gbk::encode(text, &ok);
        if ((bytes != expected || ok == encoder.hasError()) && ++differ <= 5)
            ADD_FAILURE() << "differs for U+" << QByteArray::number(c, 16).constData();
    }
    EXPECT_EQ(differ, 0);
}

TEST(Gbk, BrokenBytesReadAsQtsConverterReadsThem)
{
    for (const QByteArray &bytes :
         {QByteArray("\xD6"), QByteArray("ab\xD6"), QByteArray("\xD6\x7F\xD0"), QByteArray("\xFF\xD6\xD0"),
          QByteArray("\x81\x30\x81\x30"), QByteArray("\xD6\xD0\x80\xCE")})
        EXPECT_EQ(gbk::decode(bytes), decodedByQt(bytes)) << bytes.toHex().constData();
}

} // namespace
