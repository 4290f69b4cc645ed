#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class CatalogItemList;
class CatalogItemModel;
class MyCheckBox;
class MyList;
class QPushButton;
class SegmentedControl;
class TextController;

// Makes a catalogue or edits one: its title, the sale price it shows, its three stock options
// and its items, picked with the product picker. The form lives only here: leaving drops it.
class ActivityAddOrEditCatalog : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditCatalog(qint64 catalogId, QWidget *parent = nullptr);

    void save();
    // Shows the form's state again: the boxes, the items and their names.
    void rebuild();
    void openPicker();
    // The delete button of the item row: the first equal item goes.
    void removeItem(int row);
    void setPriceColumn(int column);
    void setOnlyAvailable(bool on);
    void setOrderUnavailable(bool on);
    void setUnlimited(bool on);

    qint64 catalogId() const { return m_id; }
    bool editing() const { return m_edit; }
    bool showsNoAccess() const { return m_noAccess; }
    QStringList items() const { return *m_items; }
    int priceColumn() const { return m_priceId; }
    bool onlyAvailable() const { return m_onlyAvailable; }
    bool orderUnavailable() const { return m_orderUnavailable; }
    bool unlimited() const { return m_unlimited; }
    TextController *titleText() const { return m_title; }
    MyCheckBox *onlyAvailableBox() const { return m_onlyBox; }
    MyCheckBox *orderUnavailableBox() const { return m_orderBox; }
    MyCheckBox *unlimitedBox() const { return m_unlimitedBox; }
    SegmentedControl *priceControl() const { return m_price; }
    CatalogItemModel *itemModel() const;
    MyList *itemList() const;
    bool showsEmpty() const;
    QPushButton *saveButton() const { return m_save; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    qint64 m_id;
    bool m_edit;
    bool m_noAccess = false;
    TextController *m_title;
    // Shared with the picker, which ticks and unticks in this very list.
    std::shared_ptr<QStringList> m_items = std::make_shared<QStringList>();
    int m_priceId = 0;
    bool m_onlyAvailable = false;
    bool m_orderUnavailable = false;
    bool m_unlimited = false;

    SegmentedControl *m_price = nullptr;
    MyCheckBox *m_onlyBox = nullptr;
    MyCheckBox *m_orderBox = nullptr;
    MyCheckBox *m_unlimitedBox = nullptr;
    CatalogItemList *m_rows = nullptr;
    QPushButton *m_save = nullptr;
};
