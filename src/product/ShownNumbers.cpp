#include "product/ShownNumbers.h"

#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/Test.h"
#include "db/KeyValue.h"

QString ShownNumbers::show(int field, double stored)
{
    const QString t = Formater::formater(stored);
    m_shown.insert(field, {t, stored});
    return t;
}

double ShownNumbers::value(int field, const QString &text) const
{
    const auto it = m_shown.constFind(field);
    if (it != m_shown.constEnd() && it->first == text)
        return it->second;
    return Test::tDouble(text);
}

bool ShownNumbers::isShown(int field, const QString &text) const
{
    const auto it = m_shown.constFind(field);
    return it != m_shown.constEnd() && it->first == text;
}

QString ShownNumbers::number(int field, const QString &text) const
{
    if (isShown(field, text))
        return KeyValue::doubleText(m_shown.constFind(field)->second);
    // A typed amount is written with every digit it was typed with, in the stored texts' form
    // ("1500.0"): through a double, 23 nines would come back as "1e+23".
    return Test::amountText(text);
}
