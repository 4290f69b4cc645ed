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
