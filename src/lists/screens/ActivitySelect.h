#pragma once

#include "core/ViewRowsModel.h"
#include "lists/SelectKinds.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <memory>

class MyAppBar;
class MyCheckBox;
class MyList;
class QPushButton;
class QStackedLayout;
class ShippingBoxes;
class TimeRangeBar;
class QVBoxLayout;

// The generic picker: lists the rows of one kind (SelectKinds), lets the user search and sort
// them and hands the chosen id, or in multi mode the chosen ids, to the caller after closing.
class ActivitySelect : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString kind;
        bool is_multi_select = false;
        std::function<void(qint64 id)> onPick; // single mode
        std::function<void(const QList<qint64> &ids)> onApply; // multi mode
        // The caller's own list: every choice edits it in place, also when the picker is left.
        std::shared_ptr<QList<qint64>> selected_ids;
        QList<qint64> hide_ids;
        qint64 product_id = 0;
    };

    explicit ActivitySelect(Options options, QWidget *parent = nullptr);
    // Pushes a new picker on the root stack and returns at once.
    static ActivitySelect *select(Options options);
    // A picker of `kind` (without the `hidden` rows) whose pick goes to `onPick` while `owner`
    // is there.
    static ActivitySelect *pickFor(QObject *owner, const QString &kind, std::function<void(qint64 id)> onPick,
                                   const QList<qint64> &hidden = {});

    void loadData();
    void filter();
    // A tap on a shown row (by its position in the shown rows).
    void tapRow(int shownIndex);
    void editRow(int shownIndex);
    void setSelectAll(bool ticked);
    void apply();
    void addNew();
    void openSortMenu();
    void chooseSort(const QString &value);
    // The sheet of the new label template: the profile editor or the free designer.
    void _showNewLabelTemplatePicker();

    // For the tests and the gallery.
    const QList<SelectKinds::Row> &shownRows() const { return m_shown; }
    const QList<qint64> &selectedIds() const { return *m_opt.selected_ids; }
    QString title() const { return m_kind ? m_kind->title : QString(); }
    MyAppBar *appBar() const { return m_appBar; }
    MyList *list() const { return m_list; }
    QPushButton *applyButton() const { return m_apply; }
    MyCheckBox *selectAllBox() const { return m_selectAll; }
    bool showsNoAccess() const { return m_noAccess; }
    bool showsEmptyView() const;
    TimeRangeBar *timeBar() const { return m_timeBar; }
    ShippingBoxes *shippingBoxes() const { return m_shipping; }
    QString applyLabel() const;

private:
    void rebuildBody();
    void close();
    void openAndReload(const QString &screen, qint64 id);

    Options m_opt;
    std::optional<SelectKinds::Kind> m_kind;
    QString m_userName;
    QList<SelectKinds::Row> m_all;
    QList<SelectKinds::Row> m_shown;
    bool m_noAccess = false;
    bool m_selectAllTicked = false;
    bool m_closing = false;

    MyAppBar *m_appBar = nullptr;
    QWidget *m_saleHeader = nullptr;
    TimeRangeBar *m_timeBar = nullptr;
    ShippingBoxes *m_shipping = nullptr;
    QVBoxLayout *m_body = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_listPage = nullptr;
    QWidget *m_emptyHost = nullptr;
    QWidget *m_emptyPage = nullptr;
    MyList *m_list = nullptr;
    MyCheckBox *m_selectAll = nullptr;
    QPushButton *m_apply = nullptr;
    class RowModel *m_model = nullptr;
};

// The shown rows of a picker as a list model (the delegate reads the rows directly).
class RowModel : public ViewRowsModel
{
    Q_OBJECT
public:
    explicit RowModel(QObject *parent = nullptr) : ViewRowsModel(parent) { }
    void setRows(const QList<SelectKinds::Row> *rows, const QList<qint64> *selected);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const SelectKinds::Row *rowAt(int i) const;
    bool isSelected(qint64 id) const { return m_selected && m_selected->contains(id); }

private:
    const QList<SelectKinds::Row> *m_rows = nullptr;
    const QList<qint64> *m_selected = nullptr;
};

class SelectRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    SelectRowDelegate(const RowModel *model, const SelectKinds::Kind &kind, bool multi, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The edit button's place in a row of that rectangle.
    QRect editRect(const QRect &row) const;
    static constexpr int rowHeight = 72;

private:
    const RowModel *m_model;
    SelectKinds::Kind m_kind;
    bool m_multi;
};
