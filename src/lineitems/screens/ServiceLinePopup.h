/*
 * Declares the dialog for one service line, which joins a ServiceLineForm to its widgets; open()
 * is the way to get a built instance.
 */
#pragma once

#include "lineitems/ListMakerState.h"
#include "lineitems/ServiceLineForm.h"

#include <QPointer>
#include <QWidget>

class MyPopupDialog;
class MyText;
class QToolButton;

// The service line popup (ServiceLineForm holds its rules).
class ServiceLinePopup : public QWidget
{
    Q_OBJECT
public:
    static ServiceLinePopup *open(const ListMakerState::PopupRequest &request);

    ServiceLineForm &form() { return m_form; }
    MyPopupDialog *dialog() const { return m_dialog; }

    void save();
    void removeRow();
    void updatePrice();

private:
    ServiceLinePopup(ListMakerState &state, qint64 serviceId, std::shared_ptr<ListStruct> line);
    void build();
    void refresh();

    ServiceLineForm m_form;
    // Set by open() after the widgets are built and cleared by itself when the dialog is
    // destroyed, so it can be null.
    QPointer<MyPopupDialog> m_dialog;
    MyText *m_rowSum = nullptr;
    QToolButton *m_priceUpdate = nullptr;
};
