/*
 * Tests the number edit and the GBK validator. The number edit writes thousands separators and
 * shows negatives in parentheses, and it parses those forms back. While typing it accepts any
 * whole number, and its range is applied only when focus leaves. The GBK validator counts the
 * encoded bytes against a limit and refuses any insert that would go over the limit or that holds
 * a character GBK cannot encode.
 */
#include "NumericEdit.h"
#include "GbkValidator.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

TEST(NumericEdit, DisplayFormatWithSeparatorAndParentheses)
{
    const struct {
        long long value;
        const char *text;
    } cases[] = {{0, "0"},    {100, "100"},        {1000, "1,000"}, {2000, "2,000"}, {1234567, "1,234,567"},
                 {-5, "(5)"}, {-12345, "(12,345)"}};
    // Each case is checked both ways, so format and parse must round-trip.
    for (const auto &c : cases) {
        EXPECT_EQ(NumericEdit::format(c.value), QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(NumericEdit::parse(QString::fromLatin1(c.text)), double(c.value)) << c.text;
    }
    // An empty text parses as 0, and a plain leading minus is accepted besides parentheses.
    EXPECT_EQ(NumericEdit::parse(QString()), 0);
    EXPECT_EQ(NumericEdit::parse(QStringLiteral("-7")), -7);
}

TEST(NumericEdit, AnyWholeNumberCanBeTypedAndTheRangeAppliesOnLeaving)
{
    NumericEdit edit;
    edit.setRange(100, 1000);
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("5000"));
    EXPECT_EQ(edit.text(), QStringLiteral("5000"));
    QTest::keyClicks(&edit, QStringLiteral("x."));
    EXPECT_EQ(edit.text(), QStringLiteral("5000")); // letters and fractions are refused
    // The range is applied on leaving: 5000 is clamped to the upper bound 1000, and later 50 is
    // raised to the lower bound 100.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), QStringLiteral("1,000"));
    EXPECT_EQ(edit.value(), 1000);

    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("50"));
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.value(), 100);
}

TEST(GbkValidator, CountsGbkBytesAndRefusesWhatGbkCannotHold)
{
    QLineEdit edit;
    // The limit is 9 GBK bytes. An ASCII digit takes one byte, so the tenth digit is refused.
    limitToGbk(&edit, 9);
    QTest::keyClicks(&edit, QStringLiteral("1234567890"));
    EXPECT_EQ(edit.text(), QStringLiteral("123456789"));

    edit.clear();
    edit.insert(QString::fromUtf8("中文字")); // 6 bytes
    // Each of these characters takes 2 bytes, so 6 + 4 = 10 exceeds 9. The insert is refused
    // whole, not cut, while "abc" fits exactly at 9.
    edit.insert(QString::fromUtf8("中文"));   // would make 10: refused whole
    EXPECT_EQ(edit.text(), QString::fromUtf8("中文字"));
    edit.insert(QStringLiteral("abc"));
    EXPECT_EQ(edit.text(), QString::fromUtf8("中文字abc"));

    edit.clear();
    // The whole insert is refused, including the encodable 'a', when any character in it has no
    // GBK form.
    edit.insert(QString::fromUtf8("a\U0001F600")); // an emoji has no GBK form
    EXPECT_EQ(edit.text(), QString());
}
