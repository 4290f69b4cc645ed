/*
 * Builds the popup for a free row from the shared field helpers and ties its controls to a
 * FreeRowForm. open creates the popup, builds its fields and only then puts it in a dialog. Typing
 * calls a form setter, and refresh then redraws the row sum from the form. The form holds the
 * values; the widgets only show them and pass on the typed text.
 */
#include "lineitems/screens/FreeRowPopup.h"

#include "core/G.h"
#include "lineitems/screens/LinePopupFrame.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QVBoxLayout>

FreeRowPopup::FreeRowPopup(ListMakerState &state, std::shared_ptr<ListStruct> line) : m_form(state, std::move(line))
{
    setObjectName(QStringLiteral("FreeRowPopup"));
}

FreeRowPopup *FreeRowPopup::open(const ListMakerState::PopupRequest &request)
{
    // The request's state must not be null, since it is dereferenced here.
    auto *popup = new FreeRowPopup(*request.state, request.line);
    // The body is complete before the dialog opens. m_dialog is still null while build runs, so
    // the refresh at its end fills the label without a relayout.
    popup->build();
    popup->m_dialog = LinePopupFrame::openBuilt(popup, popup->m_form);
    return popup;
}

void FreeRowPopup::build()
{
    QVBoxLayout *v = LinePopupFrame::column(this);
    // edit turns a form setter into an onChanged callback, with refresh as the popup's redraw
    // step.
    const auto edit = LinePopupFrame::editing(this, &FreeRowPopup::refresh);
    // Added only to the labels of money fields; the count is also a price-style field but carries
    // no currency.
    const QString currency = QStringLiteral(" (") + G::currency() + QStringLiteral(") ");
    v->addWidget(LinePopupFrame::field(
        {.label = QStringLiteral("عنوان"), .text = m_form.title.text, .onChanged = edit(&FreeRowForm::editTitle)},
        QStringLiteral("title")));
    v->addLayout(LinePopupFrame::pair(
        LinePopupFrame::field({.label = QStringLiteral("مقدار - تعداد"),
                               .text = m_form.count.text,
                               .price = true,
                               .onChanged = edit(&FreeRowForm::editCount)},
                              QStringLiteral("count")),
        LinePopupFrame::field(
            {.label = QStringLiteral("واحد"), .text = m_form.unit.text, .onChanged = edit(&FreeRowForm::editUnit)},
            QStringLiteral("unit"))));
    v->addLayout(LinePopupFrame::pair(LinePopupFrame::field({.label = m_form.feeLabel() + currency,
                                                             .text = m_form.fee.text,
                                                             .price = true,
                                                             .onChanged = edit(&FreeRowForm::editFee)},
                                                            QStringLiteral("fee")),
                                      LinePopupFrame::field({.label = QStringLiteral("تخفیف") + currency,
                                                             .text = m_form.off.text,
                                                             .price = true,
                                                             .onChanged = edit(&FreeRowForm::editOff)},
                                                            QStringLiteral("off"))));
    v->addWidget(LinePopupFrame::field({.label = QStringLiteral("شرح در فاکتور"),
                                        .text = m_form.remark.text,
                                        .onChanged = edit(&FreeRowForm::editRemark)},
                                       QStringLiteral("remark")));
    // Created empty and filled by refresh, which needs the label to exist. A refresh placed
    // earlier in build would use a null pointer.
    m_rowSum = LinePopupFrame::text(QString(), QStringLiteral("rowSum"));
    v->addWidget(m_rowSum);
    v->addWidget(LinePopupFrame::saveAndRemove(this, QStringLiteral("افزودن ردیف به لیست")));
    refresh();
}

// Does nothing to the dialog when m_dialog is null, as during build or after the dialog is
// destroyed.
void FreeRowPopup::refresh() { LinePopupFrame::showRowSum(m_dialog, m_rowSum, m_form); }
