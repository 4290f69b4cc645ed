#include "product/ShownNumbers.h"

#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/Test.h"
#include "db/KeyValue.h"

QString ShownNumbers::show(int field, double stored, const QString &longText)
{
    const QString t = Formater::amount(stored, longText);
    m_shown.insert(field, {t, stored, longText});
    return t;
}

double ShownNumbers::value(int field, const QString &text) const
{
    const auto it = m_shown.constFind(field);
    if (it != m_shown.constEnd() && it->text == text)
        return it->stored;
    return Test::tDouble(text);
}

bool ShownNumbers::isShown(int field, const QString &text) const
{
    const auto it = m_shown.constFind(field);
    return it != m_shown.constEnd() && it->text == text;
}

QString ShownNumbers::number(int field, const QString &text) const
{
    if (isShown(field, text)) {
        const Shown &s = *m_shown.constFind(field);
        return s.longText.isEmpty() ? KeyValue::doubleText(s.stored) : s.longText;
    }
    // A typed amount is written with every digit it was typed with, in the stored texts' form
    // ("1500.0"): through a double, 23 nines would come back as "1e+23".
    return Test::amountText(text);
}
