#pragma once

#include <QByteArrayView>
#include <QHash>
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

private:
    QHash<QString, QString> m_texts;
};
