#pragma once

#include "core/Decimal.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

// The stored texts of a record's amounts that a double cannot hold whole (Test::longAmountText),
// by column. A record read from its row keeps them beside its doubles; what is shown of such an
// amount, and what an unchanged editor writes back, is this text and never the double. Most
// records keep none, and then hold no more than an empty table.
class LongAmounts
{
public:
    // Keeps the column's stored text when it is long.
    void read(const QString &column, QByteArrayView utf8);
    void read(const QString &column, const QString &stored);
    // A stored amount cell of a statement's row (a db SqlStatement, or anything with
    // utf8(column)): keeps the column's text when it is long and gives the cell's double.
    template <typename Statement>
    double read(const QString &column, const Statement &st, int cell);
    // The kept text of the column, or an empty one.
    QString text(const QString &column) const { return m_texts.value(column); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    // The column now holds a value its double holds whole.
    void forget(const QString &column) { m_texts.remove(column); }
    // The column now holds the value of this text (stored or typed, in any form
    // Test::longAmountText reads): its long text is kept, a short one forgets the column's.
    void set(const QString &column, const QString &text);
    // The kept text of the column when it still reads as `value` (a double set since, without
    // the text, leaves a text that no longer names it); else an empty one.
    QString textOf(const QString &column, double value) const;

    // Whether amount a is below amount b, each given as its double and its long text (or an
    // empty one): the doubles decide, unless they are equal and a long text is given, when the
    // exact values do (two long prices can share one double).
    static bool less(double a, const QString &aText, double b, const QString &bText);

    // Whether the exact value lies at or past 2^53, from where a double no longer holds every
    // whole number: a product or sum of short amounts there is stored as its exact text.
    static bool beyondDouble(const Decimal &value);

    // A stored amount cell (UTF-8) as the program reads it: its double (Test::tDoubleUtf8),
    // with its long text (Test::longAmountTextUtf8) into `longText`, else an empty one.
    static double readStored(QByteArrayView utf8, QString &longText);
    // The long text of the amount's absolute value: the text without its minus sign.
    static QString unsignedText(const QString &longText)
    {
        return longText.startsWith(u'-') ? longText.mid(1) : longText;
    }

    bool operator==(const LongAmounts &other) const = default;

private:
    QHash<QString, QString> m_texts;
};

// readStored of a statement's cell (a db SqlStatement, or anything with utf8(column)).
template <typename Statement>
double readAmountCell(const Statement &st, int cell, QString &longText)
{
    return LongAmounts::readStored(st.utf8(cell), longText);
}

template <typename Statement>
double LongAmounts::read(const QString &column, const Statement &st, int cell)
{
    QString text;
    const double value = readAmountCell(st, cell, text);
    if (!text.isEmpty())
        m_texts.insert(column, std::move(text));
    return value;
}

// A total of many stored amounts, each given as its double with its long text (LongAmounts) or
// as its stored cell. Amounts without a long text are kept as doubles and summed as
// Common::sum sums them; a long one counts with every digit of its text. While no long amount
// has come, value() is the very double Common::sum gives and longText() is empty, so a list of
// ordinary amounts is totalled and shown exactly as before at the cost of a push per amount.
class AmountTotal
{
public:
    void add(double value, const QString &longText = {});
    void subtract(double value, const QString &longText = {});
    // A stored amount cell (UTF-8): its long text where it has one, else its double.
    void addStored(QByteArrayView utf8);
    void subtractStored(QByteArrayView utf8);
    void add(const AmountTotal &other);
    void subtract(const AmountTotal &other);

    // The exact total.
    Decimal exact() const;
    // The total as a double (the nearest to the exact total once a long amount is in it).
    double value() const;
    // The total's stored text when a long amount is in it, or the total passes 2^53 (short
    // amounts whose sum a double no longer holds whole), and its digits do not fit a double;
    // else an empty one. Formater::amount(value(), longText()) shows the total.
    QString longText() const;
    bool hasLong() const { return m_anyLong; }

private:
    QList<double> m_doubles;
    Decimal m_long;
    bool m_anyLong = false;
};
