#include "lineitems/LinePopupForm.h"

#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/Test.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"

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

void LinePopupForm::commit()
{
    ListMaker &maker = m_state.widget();
    if (m_isNew) {
        maker.lines.append(m_line);
        m_isNew = false;
    }
    m_state.checkRowIds();
    ListMaker::loadControllers(*m_line);
    if (maker.refresh)
        maker.refresh();
}

void LinePopupForm::removeRow()
{
    if (m_isNew)
        return;
    m_line->is_remove = true;
    m_state.checkRowIds();
    ListMaker::loadControllers(*m_line);
    ListMaker &maker = m_state.widget();
    if (maker.refresh)
        maker.refresh();
}
