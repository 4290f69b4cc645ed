#pragma once

#include "product/ProductArchive.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class MyAppBar;
class MyBtn;
class MyText;
class QListView;
class RecordListFrame;

// The archived products and variants: searched by name, opened, taken out of the archive, and
// joined by more products chosen in the picker. Pulling the list down synchronises and reads
// it again.
class ActivityArchiveProduct : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityArchiveProduct(QWidget *parent = nullptr);
    // The registry's entry "ActivityArchiveProduct".
    static void install();

    const ProductArchive &data() const { return m_data; }
    void loadData();
    void filter();
    void openRow(int shownIndex);
    // The confirmation, then the restore of the shown row.
    void confirmRestore(int shownIndex);
    void restore(int shownIndex);
    void archiveMore();
    // Archives the keys the picker handed over.
    void archiveKeys(const QStringList &keys);
    void pullToRefresh();

    bool showsNoPermission() const { return m_noPermission; }
    bool showsEmptyView() const;
    MyAppBar *appBar() const { return m_bar; }
    QListView *view() const;
    QString countText() const;
    bool countShown() const;
    MyBtn *moreButton() const { return m_more; }

private:
    void repaintRows();

    ProductArchive m_data;
    bool m_noPermission = false;
    MyAppBar *m_bar = nullptr;
    MyText *m_count = nullptr;
    QAbstractListModel *m_model = nullptr;
    RecordListFrame *m_rows = nullptr;
    MyBtn *m_more = nullptr;
};

// The archive's rows: picture, bold name, the restore button at the end.
class ArchiveRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    using QStyledItemDelegate::QStyledItemDelegate;
    static QRect restoreRect(const QRect &row);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
