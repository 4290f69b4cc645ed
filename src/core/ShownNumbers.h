#pragma once

#include <QHash>
#include <QPair>
#include <QString>

// The numbers an editor fills in as the user reads them: grouped and rounded to the account's
// decimals. A field still showing the text it was filled with gives back the stored value, so
// opening a record and saving it unchanged does not round what was stored; any other text is
// read as typed.
class ShownNumbers
{
public:
    // The text to fill the field with; remembered for the field.
    QString show(int field, double stored);
    double value(int field, const QString &text) const;

private:
    QHash<int, QPair<QString, double>> m_shown; // field -> (text shown, stored value)
};
