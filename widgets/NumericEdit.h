#pragma once
// A numeric edit for whole numbers shown with a thousands separator and negatives in parentheses
// (display ",0;(,0)"). Unlike a spin box it lets any whole number be typed: the range, when there is
// one, is applied only when the edit loses the focus, by bringing the value to the nearer bound.
#include <QLineEdit>

class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget *parent = nullptr);

    // The value the text holds right now, before any bound: "1,000" -> 1000, "(5)" -> -5, "" -> 0.
    double value() const;
    // Shows v in the display format; the text change runs the change handlers.
    void setValue(double v);

    // Brings the text to the display format and the range, as losing the focus does.
    void commit();

    void setRange(double min, double max);
    void clearRange();

    static QString format(long long v);
    static double parse(const QString &text);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_hasRange = false;
    double m_min = 0;
    double m_max = 0;
};
