/*
 * Edits the keypad's text key by key and evaluates it against the base anew on each query, so
 * there is no stored result to keep in step. An operator sits at the front of the text and "%" at
 * its end, which is why those keys look only at the first or last character.
 */
#include "bulk/BulkNumPadState.h"

#include "core/grid/BulkNumPadTools.h"

BulkNumPadState::BulkNumPadState(const QString &current, const Decimal &base)
    : m_text(BulkNumPadTools::toEn(current).trimmed()), m_base(base)
{ }

Decimal BulkNumPadState::result() const { return BulkNumPadTools::eval(m_text, m_base); }

int BulkNumPadState::direction() const
{
    if (!hasEntry())
        return 0;
    const Decimal r = result();
    return r > m_base ? 1 : r < m_base ? -1 : 0;
}

void BulkNumPadState::put(const QString &digits)
{
    // Only digits and dots are counted, so "+12.5%" has two integer digits. An entry that would
    // pass the limit is dropped whole.
    const QString candidate = m_text + digits;
    QString kept;
    for (const QChar c : candidate)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept += c;
    const qsizetype dot = kept.indexOf(u'.');
    const qsizetype integer = dot < 0 ? kept.size() : dot;
    if (integer <= kMaxIntegerDigits)
        m_text = candidate;
}

void BulkNumPadState::putDot()
{
    if (m_text.contains(u'.'))
        return;
    m_text = m_text.isEmpty() ? QStringLiteral("0.") : m_text + u'.';
}

void BulkNumPadState::setOp(QChar op)
{
    if (!m_text.isEmpty() && QStringLiteral("+-*/").contains(m_text.at(0)))
        m_text.remove(0, 1);
    m_text.prepend(op);
}

void BulkNumPadState::togglePercent()
{
    if (m_text.endsWith(u'%'))
        m_text.chop(1);
    else if (!m_text.isEmpty())
        m_text += u'%';
}

void BulkNumPadState::back()
{
    if (!m_text.isEmpty())
        m_text.chop(1);
}

void BulkNumPadState::percent(int p)
{
    m_text = (p > 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(qAbs(p)) + u'%';
}

void BulkNumPadState::round()
{
    // toFixed rounds halves away from zero.
    const Decimal thousands = result().movePoint(-3);
    // 12500 is 12.5 thousands, rounds to 13 and moves back to 13000.
    const std::optional<Decimal> whole = Decimal::fromText(thousands.toFixed(0));
    m_text = BulkNumPadTools::norm(whole ? whole->movePoint(3) : result());
}
