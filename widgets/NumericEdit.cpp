/*
 * A right-aligned line edit for whole numbers, shown with thousands separators and with negatives
 * in parentheses. value() parses the text back through parse(). On focus loss, commit() clamps the
 * value to the optional range and rewrites the text in that form.
 */
#include "NumericEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <cmath>

NumericEdit::NumericEdit(QWidget *parent) : QLineEdit(parent)
{
    // Whole numbers only: digits with separators, optionally negative as "-" or in parentheses.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\(?-?[0-9,]{0,12}\)?)")), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The edit starts as "0" rather than empty.
    setText(format(0));
}

double NumericEdit::parse(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('('))) {
        negative = true;
        t.remove(QLatin1Char('('));
        t.remove(QLatin1Char(')'));
    }
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Text that does not read as a number, including empty text, counts as 0.
    if (!ok)
        return 0;
    return negative ? -v : v;
}

QString NumericEdit::format(long long v)
{
    const bool negative = v < 0;
    QString digits = QString::number(negative ? -v : v);
    // Commas are inserted from the right, so earlier positions stay valid. Example: 1234567 gets a
    // comma at index 4, then at 1, giving "1,234,567".
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    // -1234 gives "(1,234)".
    return negative ? QStringLiteral("(%1)").arg(digits) : digits;
}

double NumericEdit::value() const
{
    return parse(text());
}

void NumericEdit::setValue(double v)
{
    // Truncation goes toward zero: 2.9 shows as "2" and -2.9 as "(2)".
    setText(format(static_cast<long long>(std::trunc(v))));
}

void NumericEdit::setRange(double min, double max)
{
    m_hasRange = true;
    m_min = min;
    m_max = max;
}

void NumericEdit::clearRange()
{
    m_hasRange = false;
}

void NumericEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QLineEdit::focusOutEvent(event);
}

void NumericEdit::commit()
{
    double v = value();
    // std::clamp needs m_min <= m_max.
    if (m_hasRange)
        v = std::clamp(v, m_min, m_max);
    const QString shown = format(static_cast<long long>(std::trunc(v)));
    // The text is rewritten only when it differs, for example "1234" becoming "1,234".
    if (shown != text())
        setText(shown);
}
