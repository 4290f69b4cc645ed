/*
 * Declares a popup widget that owns its form and is created only through open, as the constructor
 * is private.
 */
#pragma once

#include "lineitems/FreeRowForm.h"
#include "lineitems/ListMakerState.h"
#include "ui/MyPopup.h"

#include <QPointer>
#include <QWidget>

class MyText;

// The free-row popup (FreeRowForm holds its rules).
class FreeRowPopup : public QWidget
{
    Q_OBJECT
public:
    static FreeRowPopup *open(const ListMakerState::PopupRequest &request);

    FreeRowForm &form() { return m_form; }
    MyPopupDialog *dialog() const { return m_dialog; }

private:
    FreeRowPopup(ListMakerState &state, std::shared_ptr<ListStruct> line);
    void build();
    void refresh();

    FreeRowForm m_form;
    // Turns null by itself when the dialog is destroyed, so refresh can test it.
    QPointer<MyPopupDialog> m_dialog;
    // Null until build creates the label.
    MyText *m_rowSum = nullptr;
};
