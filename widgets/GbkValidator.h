#pragma once
// Limits an edit to texts that GBK can encode and that fit a field: at most maxBytes GBK bytes (a Chinese
// character counts two). A keystroke or paste that would break either rule is refused outright, so the
// text later stored in a fixed-width field never has to be cut.
#include <QRegularExpression>
#include <QValidator>

class GbkValidator : public QValidator {
    Q_OBJECT
public:
    GbkValidator(int maxBytes, QObject *parent = nullptr);
    // Also requires the whole text to match pattern (for instance letters and digits only).
    GbkValidator(int maxBytes, const QRegularExpression &pattern, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    int maxBytes() const { return m_maxBytes; }

private:
    int m_maxBytes;
    QRegularExpression m_pattern;
};

class QLineEdit;
// Installs a GbkValidator on edit, owned by it.
void limitToGbk(QLineEdit *edit, int maxBytes);
// Installs a GbkValidator for a text the download sends to the device: control characters are refused (they
// would end the command and start another), and so are commas where the field travels between commas.
void limitToSentField(QLineEdit *edit, int maxBytes, bool commaSeparated);
