/*
 * Accepts line-edit text only within a GBK byte budget and, optionally, matching a whole-text
 * pattern. The helpers install such a validator on an edit, which becomes its parent.
 */
#include "GbkValidator.h"

#include "Gbk.h"

#include <QLineEdit>

GbkValidator::GbkValidator(int maxBytes, QObject *parent) : QValidator(parent), m_maxBytes(maxBytes) {}

GbkValidator::GbkValidator(int maxBytes, const QRegularExpression &pattern, QObject *parent)
    : QValidator(parent), m_maxBytes(maxBytes), m_pattern(pattern)
{
}

QValidator::State GbkValidator::validate(QString &input, int &) const
{
    const int bytes = gbk::byteLength(input);
    // A negative length is refused like an over-long one. No Intermediate state is ever returned,
    // so the edit rejects the change outright.
    if (bytes < 0 || bytes > m_maxBytes)
        return Invalid;
    // A default-constructed pattern is empty, so the one-argument constructor checks bytes only.
    if (m_pattern.isValid() && !m_pattern.pattern().isEmpty() && !m_pattern.match(input).hasMatch())
        return Invalid;
    return Acceptable;
}

void limitToGbk(QLineEdit *edit, int maxBytes)
{
    edit->setValidator(new GbkValidator(maxBytes, edit));
}

void limitToSentField(QLineEdit *edit, int maxBytes, bool commaSeparated)
{
    // \A and \z anchor the whole text. The class excludes C0 controls and DEL, and also the comma
    // when commaSeparated is set.
    const QRegularExpression pattern(commaSeparated ? QStringLiteral("\\A[^\\x00-\\x1F\\x7F,]*\\z")
                                                    : QStringLiteral("\\A[^\\x00-\\x1F\\x7F]*\\z"));
    edit->setValidator(new GbkValidator(maxBytes, pattern, edit));
}
