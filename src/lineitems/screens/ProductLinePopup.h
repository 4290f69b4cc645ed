#pragma once

#include "lineitems/ListMakerState.h"
#include "lineitems/ProductLineForm.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class MyDateView;
class MyEditText;
class MyPopupDialog;
class MyText;
class QToolButton;

// The product line popup: the dialog of one product or variant line (ProductLineForm holds its
// rules).
class ProductLinePopup : public QWidget
{
    Q_OBJECT
public:
    // Opens the dialog for the request (a line, or a key for a new one).
    static ProductLinePopup *open(const ListMakerState::PopupRequest &request);

    ProductLineForm &form() { return m_form; }
    MyPopupDialog *dialog() const { return m_dialog; }

    // The buttons, as a tap runs them.
    void save();
    void removeRow();
    void addAll();
    void switchUnit();
    void editFormula();
    void pickStore();
    void takeReference(ProductLineForm::Reference which);
    void updatePrice();

private:
    ProductLinePopup(ListMakerState &state, const QString &key, std::shared_ptr<ListStruct> line);
    void build();
    void refresh();
    void finish(const LinePopupForm::Outcome &outcome);

    ProductLineForm m_form;
    QPointer<MyPopupDialog> m_dialog;
    MyEditText *m_count = nullptr;
    MyEditText *m_store = nullptr;
    MyEditText *m_fee = nullptr;
    MyText *m_rowSum = nullptr;
    MyText *m_buyPrice = nullptr;
    QWidget *m_references = nullptr;
    QList<QWidget *> m_referenceItems; // in the order of m_referenceOrder (Reference values)
    QList<int> m_referenceOrder;
    QToolButton *m_priceUpdate = nullptr;
    QToolButton *m_unitSwitch = nullptr;
};
