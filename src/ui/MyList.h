#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QGraphicsOpacityEffect;
class QLabel;
class QListView;
class QPropertyAnimation;
class QPushButton;
class QToolButton;

// The scrolling list of the record lists: the caller's rows (a model and the delegate that
// draws them, all rows one height, so tens of thousands scroll smoothly), an optional header,
// a "more" button while not all rows are loaded, a row counter and a back-to-top button.
// Loading is the caller's: the list calls onLoadMore and shows what the model holds.
class MyList : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QWidget *header = nullptr;
        std::optional<qint64> totalCount;
        std::function<void()> onLoadMore;
    };

    MyList(QAbstractItemModel *model, QAbstractItemDelegate *delegate, const Options &options,
           QWidget *parent = nullptr);

    void setTotalCount(std::optional<qint64> total);
    QListView *view() const { return m_view; }
    QPushButton *moreButton() const { return m_more; }
    QLabel *counter() const { return m_counter; }
    QToolButton *toTopButton() const { return m_toTop; }
    bool toTopShown() const { return m_toTopShown; }
    void scrollToTop();
    // Room the view leaves below its last row, so that a button floating over the list's
    // bottom covers no row once the list is scrolled to its end.
    void setRoomBelowRows(int pixels);
    // Keeps a new-record button floating over the list's own area, 16 pixels from its bottom
    // and left edges, wherever the list lies in the button's parent (beside a side panel, say,
    // never over it), and leaves room below the last row for it. inPlaceOf: widgets shown
    // in the list's place instead of it (the empty view), over which the button stays too.
    void holdFloatingButton(QWidget *button, const QList<QWidget *> &inPlaceOf = {});

    // The part of a row its card takes: a row wider than the forms' readable column keeps
    // its card that wide and centred, so that a card's name and its buttons stay together on
    // a wide window. Every card list and picker of the program lays its cards in it.
    static QRect cardColumn(const QRect &row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void onScrolled(int offset);
    void placeOverlays();

    QAbstractItemModel *m_model;
    Options m_opt;
    QListView *m_view = nullptr;
    QWidget *m_footer = nullptr;
    QPushButton *m_more = nullptr;
    QLabel *m_counter = nullptr;
    QToolButton *m_toTop = nullptr;
    QGraphicsOpacityEffect *m_toTopOpacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    QPropertyAnimation *m_scrollAnim = nullptr;
    bool m_toTopShown = false;
};

// A plain row drawer for lists of texts: the display text in bold and the tool-tip text under
// it, right to left, on alternating backgrounds, every row the same height.
class MyListTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit MyListTextDelegate(int rowHeight = 56, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_rowHeight;
};
