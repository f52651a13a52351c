// Masking the secrets in a device's reply, also where the reply was cut inside an echoed secret.
#include "SecretMask.h"
#include "AtExchange.h"

#include <gtest/gtest.h>

namespace {

const QByteArray Mask = QByteArrayLiteral("******");
const QByteArray Echo =
    QByteArrayLiteral("AT+DSCADDRV2@mqtt,mqtt.example.net,1883,user1,secret,300,sub,pub,ack,2,100\r\n");

// A reply of noise then the echo, cut at the reply cap as the exchange cuts it.
QByteArray cutReply(int noise)
{
    return (QByteArray(noise, '#') + Echo + "ERROR\r\n").left(at::ReplyBytes);
}

TEST(SecretMask, EveryOccurrenceAndACutOffBeginningAreMasked)
{
    const struct {
        const char *name;
        QByteArray reply;
        bool cut;
        QByteArray shown;
    } cases[] = {
        {"whole_echo", Echo + Echo, false,
         "AT+DSCADDRV2@mqtt,mqtt.example.net,1883,user1,******,300,sub,pub,ack,2,100\r\n"
         "AT+DSCADDRV2@mqtt,mqtt.example.net,1883,user1,******,300,sub,pub,ack,2,100\r\n"},
        // Cut after the secret, mid-line: a line-based mask would miss it.
        {"cut_after_the_secret", cutReply(946), true,
         QByteArray(946, '#') + "AT+DSCADDRV2@mqtt,mqtt.example.net,1883,user1,******,3"},
        // Cut inside the secret: its beginning "sec" is masked.
        {"cut_inside_the_secret", cutReply(1000 - 49), true,
         QByteArray(951, '#') + "AT+DSCADDRV2@mqtt,mqtt.example.net,1883,user1,******"},
        {"cut_after_one_letter", cutReply(1000 - 47), true,
         QByteArray(953, '#') + "AT+DSCADDRV2@mqtt,mqtt.example.net,1883,user1,******"},
        // A reply that was not cut keeps a text that merely looks like a beginning.
        {"not_cut", "OK sec", false, "OK sec"},
        {"device_key", "k3y k3y", false, "****** ******"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray shown = maskSecretTexts(c.reply, {"secret", "k3y", QByteArray()}, Mask, c.cut);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        EXPECT_FALSE(shown.contains("secret"));
    }
}

// The bytes of a literal, zero bytes included.
template <size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

TEST(SecretMask, ControlBytesInsideASecretDoNotHideIt)
{
    const struct {
        const char *name;
        QByteArray reply;
        bool cut;
        QByteArray shown;
    } cases[] = {
        {"zero_byte", bytes("u,sec\0ret,3"), false, "u,******,3"},
        {"several_controls", bytes("u,s\x1b\x07" "ec\r\n\0ret,3"), false, "u,******,3"},
        {"controls_around_stay", bytes("\0secret\0"), false, bytes("\0******\0")},
        {"cut_after_a_zero_byte", bytes("u,secr\0"), true, "u,******"},
        // A control byte where the secret has another character ends the match; so does other text.
        {"not_the_secret", bytes("sec\0x"), false, bytes("sec\0x")},
        {"text_inside", bytes("sec[2J\0ret"), false, bytes("sec[2J\0ret")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(maskSecretTexts(c.reply, {"secret"}, Mask, c.cut).toStdString(), c.shown.toStdString());
    }
}

} // namespace
