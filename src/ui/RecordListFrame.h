#pragma once

#include "ui/MyList.h"

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>
#include <QVariant>
#include <functional>
#include <optional>

class QAbstractItemDelegate;
class QPainter;
class QStyleOptionViewItem;
class QAbstractItemModel;
class QListView;
class QMouseEvent;
class QProgressBar;
class QStackedLayout;
class QVBoxLayout;
class MyAppBar;
class QWidget;

// The delegate of a record list whose rows are all `Height` pixels high, as wide as the list.
template <int Height>
class RecordRowDelegate : public QStyledItemDelegate
{
public:
    static constexpr int rowHeight = Height;
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), Height};
    }
};

// The frame every record list stands on, so that a list screen keeps only its rows' drawing,
// its data and what a row opens: the rows (a plain list view, or the kit's list with its row
// counter and its "more" button for paging), the empty page shown in their place when there
// are none, the pull-down refresh over both, the thin bar of a running refresh, the floating
// new button at the page's lower end corner, and the clicks on a row (open it, or its sheet).
// It belongs to the page it was made for; the page adds rows() to its column where the rows go.
class RecordListFrame : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QAbstractItemModel *model = nullptr;
        QAbstractItemDelegate *delegate = nullptr;
        // The kit's list with these options (counter, paging), else a plain view.
        std::optional<MyList::Options> paged;
        // A plain view lets a click select its row.
        bool selectable = false;
        QString viewName;
        // The list's look on the page's background (no frame, the light colour, hover).
        bool pageLook = true;
        std::function<void(int row)> onOpen;
        std::function<void(int row)> onSheet;
        // Where on a row a left click opens its sheet instead of the row; a right click
        // opens the sheet anywhere.
        std::function<QRect(const QRect &row)> sheetSpot;
        // An upward wheel turn over the rows or the empty page at their top.
        std::function<void()> onPull;
        // The empty page; by default the kit's "nothing found".
        QWidget *empty = nullptr;
    };

    RecordListFrame(QWidget *page, Options options);

    // The rows and the empty page, one of them shown.
    QStackedLayout *rows() const { return m_stack; }
    void showRows(bool any);
    bool showsEmpty() const;
    QListView *view() const { return m_view; }
    MyList *list() const { return m_list; }
    QWidget *empty() const { return m_empty; }

    // The thin running bar, made at the first call, for the page to put in its column.
    QProgressBar *refreshBar();
    // Shows the bar for a synchronisation run and calls `reload` when it has ended. With
    // onePerRun, a pull while a run is active does nothing; without, it starts another run,
    // whose end is then the one that counts.
    void syncThenReload(std::function<void()> reload, bool onePerRun = true);
    bool refreshing() const { return m_refreshing; }
    // The same for a page that keeps its own bar and flag: one run at a time, and `onNewData`
    // only when the run brought something; nothing once the page has gone.
    static void syncOnPull(QWidget *page, bool *refreshing, QWidget *bar, std::function<void()> onNewData);

    // Keeps `button` 16 pixels above the page's bottom and from its left edge (the page runs
    // right to left: the end corner), over the rows, whenever the page is resized.
    void holdFloatingButton(QWidget *button);
    static void placeFloatingButton(QWidget *button);

    // The list page's column: the page named, right to left on the light background, the
    // column without margins or spacing.
    static QVBoxLayout *pageColumn(QWidget *page, const QString &name);
    // The list's search bar (the page's name is its search context); `onChange` at each change
    // of the text.
    static MyAppBar *searchBar(QWidget *page, const QString &title, const QString &hint,
                               std::function<void()> onChange);

    // A mouse button let go over a row of `view` hands the release and the row to `clicked`.
    using RowClick = std::function<void(const QMouseEvent &release, const QModelIndex &row)>;
    static void onRowReleased(QListView *view, RowClick clicked);
    // A click on a row of `view` runs `open`, on its `sheetSpot` or with the right button `sheet`.
    static void connectRows(QListView *view, std::function<void(int row)> open, std::function<void(int row)> sheet,
                            std::function<QRect(const QRect &row)> sheetSpot);
    // The record lists' look on the page's background.
    static void pageLook(QListView *view);
    // A refused list shows only the no-permission page in its column; answers the refusal.
    static bool refused(QVBoxLayout *column, bool allowed);
    // The row's title for the views and the screen readers (DisplayRole, AccessibleTextRole).
    static bool titleRole(int role);
    // A row's data: its title (titleRole) and its record's id (Qt::UserRole).
    static QVariant titleAndId(int role, const QString &title, qint64 id);
    // A row's "more" button: a square of `side` pixels, `inset` from the left of the row's
    // column, centred in its height.
    static QRect moreSpot(const QRect &row, int inset, int side);

    // Painting a row: its rounded card, `inset` inside the row's column on the theme's white
    // (grey under the pointer), after the painter is saved (the delegate restores it); the
    // "more" icon; the bold title over its second line of the given weight and colour (the
    // text colour by default).
    static QRect paintCard(QPainter *p, const QStyleOptionViewItem &option, const QMargins &inset, qreal radius);
    static void paintMore(QPainter *p, const QRect &more);
    static void paintLines(QPainter *p, const QRect &title, const QString &titleText, const QRect &second,
                           const QString &secondText, int secondWeight = 400, std::optional<QColor> secondColor = {});

    // The page's `slot` (with the row), called while the page is there: what a list's options,
    // buttons and reloads name.
    template <class Page>
    static std::function<void(int row)> onRow(Page *page, void (Page::*slot)(int))
    {
        QPointer<Page> self(page);
        return [self, slot](int row) {
            if (self)
                (self.data()->*slot)(row);
        };
    }
    template <class Page>
    static std::function<void()> on(Page *page, void (Page::*slot)())
    {
        QPointer<Page> self(page);
        return [self, slot] {
            if (self)
                (self.data()->*slot)();
        };
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_page;
    QListView *m_view = nullptr;
    MyList *m_list = nullptr;
    QWidget *m_empty = nullptr;
    QStackedLayout *m_stack = nullptr;
    QProgressBar *m_refreshBar = nullptr;
    QWidget *m_floating = nullptr;
    bool m_refreshing = false;
};
