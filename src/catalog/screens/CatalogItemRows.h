#pragma once

#include "catalog/CatalogItems.h"
#include "ui/RecordRowsModel.h"

#include <QObject>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class MyList;
class QListView;
class QPushButton;
class QStackedLayout;
class QString;
class QVBoxLayout;
class QWidget;

// The item rows of a catalogue's editor and view: one model and one painting delegate, so a
// catalogue of twenty thousand items costs the rows on screen. A product row of the editor
// carries a delete button; a variant row never does.
class CatalogItemModel : public RecordRowsModel<CatalogItems::Row>
{
    Q_OBJECT
public:
    using RecordRowsModel::RecordRowsModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

class CatalogItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    CatalogItemDelegate(bool deletable, QObject *parent) : QStyledItemDelegate(parent), m_deletable(deletable) { }

    // The delete button of a product row, at the row's end.
    static QRect deleteRect(const QRect &row);
    bool hasDelete(const CatalogItems::Row &row) const
    {
        return m_deletable && row.item.kind == CatalogItem::Kind::Product;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_deletable;
};

namespace CatalogItemRows {

// A catalogue screen's page and its column; for an employee without the catalogue right the
// refusal fills it and *refused is set.
QVBoxLayout *page(QWidget *page, const QString &objectName, bool *refused);
// The rows, or the empty page in their place ("no item added"), under the rest of the column.
QStackedLayout *listOrEmpty(QVBoxLayout *column, QWidget *list, QWidget **empty);

// The kit's list of the rows (with `header` above them, if any): a left click on a row's
// delete button runs `onDelete`, elsewhere `onOpen`, each with the row.
MyList *list(CatalogItemModel *model, bool deletable, std::function<void(int row)> onOpen,
             std::function<void(int row)> onDelete, QWidget *header = nullptr);
// The item's own view: a product's or a variant's.
void open(const CatalogItems::Row &row);

// The wide floating button of the catalogue screens (a plus and the caption) at the lower
// end corner of `page`; place it again from the page's resize.
QPushButton *floatingButton(QWidget *page, const QString &text, std::function<void()> onClick);
void placeFloatingButton(QPushButton *button);

} // namespace CatalogItemRows

// A catalogue screen's items at the foot of its column: their rows in the kit's list (a click
// opens the item's own view; with onDelete a product row carries the delete button that runs
// it), or the empty page in their place. It belongs to the page it was made for.
class CatalogItemList : public QObject
{
    Q_OBJECT
public:
    CatalogItemList(QWidget *page, QVBoxLayout *column, std::function<void(int row)> onDelete = {});

    // The rows of these items, or the empty page while there are none.
    void show(const QStringList &items);
    // The same of a catalogue's stored content.
    void showContent(const QString &content);
    bool showsEmpty() const;
    CatalogItemModel *model() const { return m_model; }
    MyList *list() const { return m_list; }

private:
    void showRows(QList<CatalogItems::Row> rows);

    CatalogItemModel *m_model = nullptr;
    MyList *m_list = nullptr;
    QWidget *m_empty = nullptr;
    QStackedLayout *m_stack = nullptr;
};
