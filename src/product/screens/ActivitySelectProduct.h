#pragma once

#include "product/ProductPicker.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <memory>

class MyAppBar;
class MyBtn;
class MyCheckBox;
class MyList;
class QStackedLayout;

// The product picker: every product and variant the user may see, searchable, grouped or not,
// filtered by group and tags. A tap picks one (single mode); in multi mode rows are ticked and
// the apply button hands over the keys. The callback runs after the picker has closed; leaving
// it any other way calls nothing.
class ActivitySelectProduct : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QStringList &keys)>;

    // A line on screen: a row of the working list and how deep it sits in open groups.
    struct Line
    {
        int row = 0;
        int depth = 0;
    };

    ActivitySelectProduct(Callback onSelected, std::shared_ptr<QStringList> selected_ids, bool multi,
                          QWidget *parent = nullptr);
    // Pushes a new picker on the root stack and returns at once.
    static ActivitySelectProduct *select(bool multi, Callback onSelected,
                                         std::shared_ptr<QStringList> selected_ids = {});
    // The registry's entry "ActivitySelectProduct".
    static void install();

    ProductPicker &state() { return m_state; }
    bool multi() const { return m_multi; }

    void loadProduct();
    void filter();
    void settingsPopup();
    void openFilter();
    void addNew();
    void apply();
    // Gestures on a line on screen (by its place among the lines).
    void tapLine(int line);
    void tickLine(int line);
    void setSelectAll(bool on);
    void setOnlyAvailable(bool on);

    const QList<Line> &lines() const { return m_lines; }
    MyAppBar *appBar() const { return m_bar; }
    MyList *list() const { return m_list; }
    MyCheckBox *selectAllBox() const { return m_selectAll; }
    MyCheckBox *onlyAvailableBox() const { return m_onlyAvailable; }
    QWidget *headerLine() const { return m_header; }
    QWidget *filterStrip() const { return m_strip; }
    MyBtn *applyButton() const { return m_apply; }
    bool showsEmptyView() const;
    QString applyLabel() const;
    // Where a line's tick box (or a header's "همه" box) lies, in the view's coordinates.
    QRect tickRect(int line) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildLines();
    void repaintRows();
    void rebuildStrip();
    void placeApply();
    void close();

    ProductPicker m_state;
    Callback m_onSelected;
    bool m_multi = false;
    bool m_closing = false;
    QList<Line> m_lines;

    MyAppBar *m_bar = nullptr;
    QWidget *m_strip = nullptr;
    QWidget *m_header = nullptr;
    MyCheckBox *m_selectAll = nullptr;
    MyCheckBox *m_onlyAvailable = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    MyList *m_list = nullptr;
    MyBtn *m_apply = nullptr;
    class ProductPickerModel *m_model = nullptr;
    class ProductPickerDelegate *m_delegate = nullptr;
};

// The lines on screen as a list model; the delegate reads the rows directly.
class ProductPickerModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ProductPickerModel(ActivitySelectProduct *screen) : QAbstractListModel(screen), m_screen(screen) { }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void reset();
    void changed();

private:
    ActivitySelectProduct *m_screen;
};

class ProductPickerDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ProductPickerDelegate(ActivitySelectProduct *screen) : QStyledItemDelegate(screen), m_screen(screen) { }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static int heightOf(const ProductPickerRow &row);
    // The tick box of a product or variant line, the "همه" box of a header.
    QRect tickRect(const QRect &line, const ProductPickerRow &row) const;
    void forgetChips() { m_chips.clear(); }

private:
    ActivitySelectProduct *m_screen;
    // A variant's attribute values, read when the line is first painted.
    mutable QHash<qint64, QList<QPair<QString, QColor>>> m_chips;
};
