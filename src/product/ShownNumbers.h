#pragma once

#include <QHash>
#include <QString>

// The number fields of an editor opened on a stored row. A field still showing the text it
// showed when the row was read writes the stored value back (the shown text is rounded to the
// account's decimals, and writing it would change a value the user never touched); any other
// text is read as a number.
class ShownNumbers
{
public:
    // Remembers the stored value of a field and returns the text the field shows for it. A long
    // stored text (Test::longAmountText) is shown with every digit and written back as it is.
    QString show(int field, double stored, const QString &longText = {});
    // The value the field writes, and its decimal text (a typed one keeps all its digits).
    double value(int field, const QString &text) const;
    QString number(int field, const QString &text) const;
    // Whether the field still shows the text it showed at opening.
    bool isShown(int field, const QString &text) const;

private:
    struct Shown
    {
        QString text; // shown at opening
        double stored = 0;
        QString longText; // the stored text, where the double does not hold it whole
    };
    QHash<int, Shown> m_shown;
};
