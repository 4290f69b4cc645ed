#pragma once

#include "core/MyIcons.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class GridHistory;
class GridNoticeQueue;
class MyPopupDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

// The page of a bulk grid: its app bar (back arrow; a two-line title with the grid's counters;
// the grid's own actions, the search toggle, save with a red badge of the change count, redo
// and undo that follow the grid's history, faint while there is nothing to do, and "بیشتر"
// with the grid's menu entries), the search strip under it, the body (the grid, or a button
// to choose columns while there is none), and the bars under the body, each appearing over
// 240 ms. Leaving (the back arrow, an Esc nothing inside took) goes through the grid's guard;
// Ctrl+S saves as the save button does. What every action does is the grid's.
class GridPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSearchHeight = 50;
    static constexpr int kAnimationMs = 240;

    struct Options
    {
        QString title;
        QString searchHint;
        QString saveTip = QStringLiteral("ثبت تغییرات");
        // The page's own Ctrl+S; a grid that binds it on its table (only outside an editor)
        // turns it off.
        bool saveKey = true;
    };

    explicit GridPage(const Options &options, QWidget *parent = nullptr);
    ~GridPage() override;

    // App bar.
    void setTitle(const QString &title);
    QString title() const;
    void setCounters(const QString &counters);
    QString counters() const;
    // An action of the grid's own, placed before the search toggle (right to left).
    QToolButton *addAction(MyIcons::Kind icon, const QString &tip, std::function<void()> fn);
    void setSaveCount(int count);
    QLabel *saveBadge() const { return m_badge; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *undoButton() const { return m_undo; }
    QToolButton *redoButton() const { return m_redo; }
    QToolButton *searchButton() const { return m_searchToggle; }
    QToolButton *moreButton() const { return m_more; }
    QToolButton *backButton() const { return m_back; }
    // The undo and redo buttons follow the history's stacks.
    void setHistory(GridHistory *history);
    std::function<void()> onSave;
    std::function<void()> onUndo; // by default the history's undo
    std::function<void()> onRedo;
    // When set, the more button runs it in place of showing the menu.
    std::function<void()> onMore;

    // The more menu: entries in the order added.
    void addMenuEntry(const QString &value, const QString &text, MyIcons::Kind icon, std::function<void()> fn);
    QMenu *moreMenu() const { return m_menu; }
    // Runs the entry of that value as a tap on it does; false when there is none.
    bool triggerMenuEntry(const QString &value);

    // Search strip: the toggle or Ctrl+F opens it, the toggle or Esc in its field closes it.
    bool searchOpen() const { return m_searchOpen; }
    void setSearchOpen(bool open);
    QLineEdit *searchField() const { return m_field; }
    QWidget *searchStrip() const { return m_searchStrip; }

    // Body: the grid, shown while the grid has columns; the column button otherwise.
    void setBody(QWidget *body);
    void setHasColumns(bool has);
    bool hasColumns() const { return m_hasColumns; }
    QToolButton *chooseColumnsButton() const { return m_chooseColumns; }
    std::function<void()> onChooseColumns;
    // The body of a user without the right to the grid: the notice that says so (its own Esc
    // off, so that Esc leaves the page as the back arrow does).
    void showNoPermission();
    // On an entry grid's body, placed by the grid: the grey note of an empty grid (hidden) and
    // the round accent button that adds a row.
    static QLabel *makeEmptyNote(const QString &text, QWidget *body);
    static QToolButton *makeAddRowButton(QWidget *body);
    // A bar under the body (the selection bar), hidden until shown; the page takes it over.
    void addBar(QWidget *bar);
    void setBarShown(QWidget *bar, bool shown);

    // Leaving. The guard gets the routine that leaves; it may call it at once, later (after a
    // question) or never. Without a guard the page leaves at once. A leave that comes after
    // the page has gone does nothing.
    void setLeaveGuard(std::function<void(std::function<void()> leave)> guard) { m_guard = std::move(guard); }
    void requestLeave();

    // A question with two buttons; the action runs on yes, nothing on no.
    static MyPopupDialog *askConfirm(const QString &title, const QString &text, std::function<void()> action,
                                     MyIcons::Kind icon, const QString &yes = QStringLiteral("تایید"),
                                     const QString &no = QStringLiteral("انصراف"));

    // The exit list of an entry grid that keeps a draft: "ذخیره پیش‌نویس و خروج" runs keep and
    // leaves when it answers true (the draft is kept); "خروج بدون ذخیره" runs drop and leaves;
    // "بازگشت" stays. The list closes before any of them runs.
    static MyPopupDialog *askExitWithDraft(std::function<bool()> keep, std::function<void()> drop,
                                           std::function<void()> leave);

    // The settings sheet's frame: a centred panel of reading width with the title and the
    // entries, switches (title, subtitle, state), choices (icon, title, one marked choice of a
    // few) and rows (icon, title, colour; the sheet closes before the row's work runs). Esc
    // closes it; Space flips the focused switch. Pages that are no GridPage open it too. With
    // an anchor the panel takes its natural width and hangs beside that button.
    struct SettingsEntry
    {
        QString title{};
        QString subtitle{};
        // A switch when set: the state it shows and what a flip does.
        std::function<bool()> value{};
        std::function<void(bool)> setValue{};
        // A row otherwise.
        std::optional<MyIcons::Kind> icon{};
        QColor iconColor{};
        std::function<void()> action{};
        // A choice when set: the choices' texts, the index marked and what picking one does.
        QStringList choices{};
        std::function<int()> choice{};
        std::function<void(int)> setChoice{};
    };
    static MyPopupDialog *openSettings(const QString &title, const QList<SettingsEntry> &entries,
                                       QWidget *anchor = nullptr,
                                       std::optional<MyIcons::Kind> titleIcon = std::nullopt);

    // Files dragged over the page (pictures for the rows): once set, a drag that carries files
    // is taken, hover gets each of its positions on the page and leave runs when it goes away.
    void setFileDrags(std::function<void(const QPoint &posInPage)> hover, std::function<void()> leave);

    // Short notices, one at a time, each 1.6 s after the one showing.
    void notice(const QString &text);
    GridNoticeQueue *notices() const { return m_notices; }
    QString lastNotice() const { return m_lastNotice; }

signals:
    void searchChanged(const QString &text);
    void searchClosed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;

private:
    QToolButton *barButton(MyIcons::Kind icon, const QString &tip);
    void tintBar();
    void placeBadge();
    void updateHistoryButtons();

    Options m_opt;
    QWidget *m_bar = nullptr;
    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_counters = nullptr;
    class QHBoxLayout *m_actions = nullptr;
    QToolButton *m_searchToggle = nullptr;
    QToolButton *m_save = nullptr;
    QLabel *m_badge = nullptr;
    QToolButton *m_redo = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_more = nullptr;
    QMenu *m_menu = nullptr;
    QHash<QString, std::function<void()>> m_menuFns;
    QList<QPair<QToolButton *, MyIcons::Kind>> m_tinted;

    QWidget *m_searchStrip = nullptr;
    QLineEdit *m_field = nullptr;
    QVariantAnimation *m_searchAnim = nullptr;
    bool m_searchOpen = false;

    QStackedWidget *m_stack = nullptr;
    QToolButton *m_chooseColumns = nullptr;
    QWidget *m_body = nullptr;
    bool m_hasColumns = false;
    QVBoxLayout *m_barsLayout = nullptr;

    QPointer<GridHistory> m_history;
    std::function<void(std::function<void()>)> m_guard;
    GridNoticeQueue *m_notices = nullptr;
    QString m_lastNotice;
    int m_saveCount = 0;
    std::function<void(const QPoint &)> m_dragHover;
    std::function<void()> m_dragLeave;
};
