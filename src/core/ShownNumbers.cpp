/*
 * Keeps each field's last shown text beside its unrounded number, which value() returns while the
 * text still matches exactly.
 */
#include "core/ShownNumbers.h"

#include "core/Formater.h"
#include "core/Test.h"

QString ShownNumbers::show(int field, double stored)
{
    const QString text = Formater::formater(stored);
    // Showing a field again replaces its earlier pair.
    m_shown.insert(field, {text, stored});
    return text;
}

double ShownNumbers::value(int field, const QString &text) const
{
    const auto it = m_shown.constFind(field);
    if (it != m_shown.constEnd() && it->first == text)
        return it->second;
    return Test::tDouble(text);
}
