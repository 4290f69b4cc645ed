/*
 * Declares the dialog for one return line, which joins a ReturnLineForm to the widgets that show
 * it. Instances come from open(), since the constructor is private and leaves the widgets unbuilt.
 */
#pragma once

#include "lineitems/ListMakerState.h"
#include "lineitems/ReturnLineForm.h"

#include <QPointer>
#include <QWidget>

class MyEditText;
class MyPopupDialog;
class MyText;
class QToolButton;

// The return line popup: the dialog of one line of a return (ReturnLineForm holds its rules).
class ReturnLinePopup : public QWidget
{
    Q_OBJECT
public:
    static ReturnLinePopup *open(const ListMakerState::PopupRequest &request);

    ReturnLineForm &form() { return m_form; }
    MyPopupDialog *dialog() const { return m_dialog; }

    void save();
    void removeRow();
    void addAll();
    void switchUnit();
    void pickStore();

private:
    ReturnLinePopup(ListMakerState &state, const QString &key, qint64 inoutId, std::shared_ptr<ListStruct> line);
    void build();
    void refresh();
    void finish(const LinePopupForm::Outcome &outcome);

    ReturnLineForm m_form;
    // Null until open() has built the popup, and null again once the dialog is destroyed, so
    // callers of dialog() must test it.
    QPointer<MyPopupDialog> m_dialog;
    MyEditText *m_count = nullptr;
    MyEditText *m_store = nullptr;
    MyEditText *m_fee = nullptr;
    MyText *m_rowSum = nullptr;
    QToolButton *m_unitSwitch = nullptr;
};
