/*
 * Carries one line through a popup, from the typed fields to the document's list. Edits land
 * directly in the shared ListStruct, and showRowSum turns its current amounts into the text and
 * the negative flag. A new line stays outside the list until commit appends it, while an existing
 * one is already there and changes in place. commit checks nothing itself, so the refusals have to
 * run before it.
 */
#include "lineitems/LinePopupForm.h"

#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/Test.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"

// A null line means a new one: the form makes its own ListStruct, so m_line is never null. The
// parameter is copied, not moved, because m_isNew still reads it afterwards.
LinePopupForm::LinePopupForm(ListMakerState &state, std::shared_ptr<ListStruct> line)
    : m_state(state), m_line(line ? line : std::make_shared<ListStruct>()), m_isNew(!line)
{ }

bool LinePopupForm::isBuyPrice() const { return m_state.isBuyPrice; }

QString LinePopupForm::negativeText()
{
    return QStringLiteral("جمع ردیف نمی‌تواند منفی باشد");
}

void LinePopupForm::showRowSum(bool plainSum, bool emptyAtZero, bool notify)
{
    const Decimal sum = m_state.rowSumDecimal(*m_line);
    m_negative = sum.sign() < 0;
    if (m_negative)
        m_rowSumText = negativeText();
    else if (emptyAtZero && sum.sign() == 0)
        m_rowSumText.clear();
    else if (plainSum)
        m_rowSumText = QStringLiteral("جمع ردیف: ") + Formater::amount(sum.toDouble(), m_state.rowSumText(*m_line));
    else
        m_rowSumText = QStringLiteral("جمع ردیف: ")
                       + Test::bold(Formater::amount(sum.toDouble(), m_state.rowSumText(*m_line))) + u' '
                       + Test::small(G::currency());
    if (notify)
        m_state._refreshParentTotals();
}

std::optional<QString> LinePopupForm::refuseNegative() const
{
    if (m_state.rowSumDecimal(*m_line).sign() < 0)
        return negativeText();
    return std::nullopt;
}

std::optional<QString>
LinePopupForm::refuseTyped(std::initializer_list<std::pair<const LinePopupField *, QString>> fields)
{
    for (const auto &[field, label] : fields) {
        if (!field->edited)
            continue;
        const QString refusal = AmountField::typedRefusal(field->text, label.trimmed());
        if (!refusal.isEmpty())
            return refusal;
    }
    return std::nullopt;
}

std::optional<QString>
LinePopupForm::refuseSave(std::initializer_list<std::pair<const LinePopupField *, QString>> fields) const
{
    if (auto refusal = refuseTyped(fields))
        return refusal;
    return refuseNegative();
}

bool LinePopupForm::flipUnit()
{
    if (!canSwitchUnit())
        return false;
    ListStruct &l = *m_line;
    l.isSub = !l.isSub;
    // isSub is flipped first, so that the column is looked up for the unit the line has now.
    l.selectedPriceColumName = m_state.priceColumnFor(l);
    if (isBuyPrice() && ListMakerState::buyPriceHidden(l.product_id))
        l.fee = 0;
    else
        ListMakerState::setCatalogueFee(l, l.selectedPriceColumName);
    return true;
}

LinePopupForm::Outcome LinePopupForm::addQueued(bool withRows)
{
    if (const auto refusal = refuseNegative())
        return {.refusal = *refusal};
    // Both queues are copied and emptied before the first load, so the loops walk lists that no
    // load can change. Without withRows the movement rows stay queued; a refusal above leaves both
    // queues as they were.
    const QList<qint64> rows = withRows ? m_state.selected_inouts : QList<qint64>();
    const QStringList keys = m_state.selected_products;
    if (withRows)
        m_state.selected_inouts.clear();
    m_state.selected_products.clear();
    for (const qint64 row : rows)
        m_state.loadProductToListFast(QString(), row);
    for (const QString &k : keys)
        m_state.loadProductToListFast(k);
    return {};
}

void LinePopupForm::commit()
{
    ListMaker &maker = m_state.widget();
    if (m_isNew) {
        maker.lines.append(m_line);
        // Clearing the flag keeps a second commit from appending the same line twice.
        m_isNew = false;
    }
    m_state.checkRowIds();
    ListMaker::loadControllers(*m_line);
    if (maker.refresh)
        maker.refresh();
}

void LinePopupForm::removeRow()
{
    // A new line is not in the list yet, so there is nothing to mark.
    if (m_isNew)
        return;
    m_line->is_remove = true;
    m_state.checkRowIds();
    ListMaker::loadControllers(*m_line);
    ListMaker &maker = m_state.widget();
    if (maker.refresh)
        maker.refresh();
}
