/*
 * Declares a popup widget that owns its form; open is the only way to create one, since the
 * constructor is private.
 */
#pragma once

#include "lineitems/InvoiceCostLineForm.h"
#include "lineitems/ListMakerState.h"

#include <QPointer>
#include <QWidget>

class MyPopupDialog;
class MyText;

// The invoice-cost line popup (InvoiceCostLineForm holds its rules).
class InvoiceCostLinePopup : public QWidget
{
    Q_OBJECT
public:
    static InvoiceCostLinePopup *open(const ListMakerState::PopupRequest &request);

    InvoiceCostLineForm &form() { return m_form; }
    MyPopupDialog *dialog() const { return m_dialog; }

private:
    InvoiceCostLinePopup(ListMakerState &state, qint64 invoiceCostId, std::shared_ptr<ListStruct> line);
    void build();
    void refresh();

    InvoiceCostLineForm m_form;
    // Clears itself when the dialog is destroyed, so no dangling pointer is left for refresh.
    QPointer<MyPopupDialog> m_dialog;
    // Null until build has run.
    MyText *m_rowSum = nullptr;
};
