#pragma once

#include "product/ProductPriceChange.h"

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QWidget>

class MyBtn;
class MyCheckBox;
class MyEditText;
class MyList;
class MyText;
class QListView;
class SegmentedControl;

class ActivityChangeProductPrice;

// The listed rows, each one fixed-height line of the view: fifty thousand of them scroll as
// smoothly as ten.
class PriceRowModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { CurrentLine = Qt::UserRole + 1, NewLine, ProductId };
    explicit PriceRowModel(ActivityChangeProductPrice *screen, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void reset();

private:
    ActivityChangeProductPrice *m_screen;
};

// Draws a row; in the typed mode its editor holds the row's new-price fields.
class PriceRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PriceRowDelegate(ActivityChangeProductPrice *screen, QObject *parent = nullptr);
    static int rowHeight(bool typed) { return typed ? 126 : 84; }
    // Where the new-price fields lie in a row of the typed mode.
    static QRect inputsRect(const QRect &row);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void setEditorData(QWidget *, const QModelIndex &) const override { }
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

private:
    ActivityChangeProductPrice *m_screen;
};

// One price column of many products and variants changed at once (owner and administrators
// only): the preview follows the typing, and the save writes only the prices that change.
class ActivityChangeProductPrice : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityChangeProductPrice(QWidget *parent = nullptr);
    // The registry's entry "ActivityChangeProductPrice".
    static void install();

    ProductPriceChange &logic() { return m_logic; }
    bool showsNoPermission() const { return m_noPermission; }

    void loadProducts(const std::optional<QStringList> &selection);
    void setPriceField(int field);
    void setDirection(int direction);
    void setChangeType(int type);
    void setAllProducts(bool all);
    // The picker's answer after "همه کالاها" was unticked.
    void pickedKeys(const QStringList &keys);
    // The save button: the confirmation, then checkMinues.
    void confirmSave();
    void checkMinues();
    void saveList();
    void showHelp();
    // The typed mode's fields of the row in focus; they store what is typed in the row.
    void focusRow(int row);

    MyEditText *percentField() const { return m_percent; }
    MyEditText *amountField() const { return m_amount; }
    MyEditText *roundField() const { return m_round; }
    MyCheckBox *allBox() const { return m_all; }
    MyBtn *saveButton() const { return m_save; }
    MyList *list() const { return m_list; }
    QListView *view() const;
    SegmentedControl *directionChooser() const { return m_direction; }
    QWidget *directionBlock() const { return m_directionBlock; }
    // The new-price fields open on the row in focus, none when no editor is open.
    QList<MyEditText *> rowEditors() const;
    QString saveLabel() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void controlsChanged();
    void rowsChanged();
    void placeSave();
    void openRow(int row);

    ProductPriceChange m_logic;
    bool m_noPermission = false;
    PriceRowModel *m_model = nullptr;
    MyList *m_list = nullptr;
    SegmentedControl *m_field = nullptr;
    SegmentedControl *m_direction = nullptr;
    SegmentedControl *m_type = nullptr;
    QWidget *m_directionBlock = nullptr;
    MyEditText *m_percent = nullptr;
    MyEditText *m_amount = nullptr;
    MyEditText *m_round = nullptr;
    MyCheckBox *m_all = nullptr;
    MyBtn *m_save = nullptr;
    QPersistentModelIndex m_editing;
};
