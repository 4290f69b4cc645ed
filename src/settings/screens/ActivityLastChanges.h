#pragma once

#include "settings/LastChanges.h"
#include "ui/RecordRowsModel.h"

#include <QCache>
#include <QImage>
#include <QStyledItemDelegate>
#include <QWidget>

class MyAppBar;
class MyCheckBox;
class MyList;
class QStackedLayout;

// The entries of the log as a list model: the shown entries, a line each.
class LastChangesModel : public RecordRowsModel<LastChanges::Struct>
{
    Q_OBJECT
public:
    using RecordRowsModel::RecordRowsModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

// A line of the log: the border of its kind's colour, the record's picture (decoded at line
// size, only for the lines painted, and kept in a small cache), the caption and its age.
class LastChangesDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 68;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static QColor kindColor(int status);

private:
    QImage picture(const LastChanges::Struct &entry, int side) const;
    mutable QCache<QString, QImage> m_pictures{120};
};

// The recent-changes log: the changes of every user, or of one (`insert_by_user`), newest first,
// searched and filtered by kind and section; a line opens its record's view.
class ActivityLastChanges : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityLastChanges(const QString &userName = {}, QWidget *parent = nullptr);

    // Registers the screen under its name.
    static void install();

    const LastChanges &state() const { return m_state; }
    MyAppBar *appBar() const { return m_bar; }
    MyList *list() const { return m_list; }
    bool showsEmpty() const;
    // The check boxes of the filter panel: kinds (added, edited, deleted) then sections.
    QList<MyCheckBox *> filterBoxes() const { return m_boxes; }
    void openRow(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyChk();
    void readAndShow();
    QWidget *filterPanel();

    LastChanges m_state;
    MyAppBar *m_bar = nullptr;
    MyList *m_list = nullptr;
    LastChangesModel *m_model = nullptr;
    QWidget *m_empty = nullptr;
    QStackedLayout *m_stack = nullptr;
    QList<MyCheckBox *> m_boxes;
};
