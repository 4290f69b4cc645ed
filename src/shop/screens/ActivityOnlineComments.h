#pragma once

#include "shop/OnlineShopLists.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class MyAppBar;
class QMenu;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The customers' comments on the shop's goods, each with buttons to approve, reject or delete
// it. Without the online-shop right it shows only the no-permission view and asks nothing.
class ActivityOnlineComments : public QWidget
{
    Q_OBJECT
public:
    using Struct = OnlineComments::Struct;

    explicit ActivityOnlineComments(QWidget *parent = nullptr);
    // Shows these comments and asks nothing of the server (the gallery).
    explicit ActivityOnlineComments(const QList<Struct> &shown, QWidget *parent = nullptr);

    // Reads the comments again (a pull, F5).
    void read();
    // One of the entry's buttons: 1 approve, 2 reject, 3 delete.
    void changeStatus(qint64 id, int status);

    const QList<Struct> &comments() const { return m_list; }
    bool loaded() const { return m_loaded; }
    // The view in front: "noPermission", "loading", "list" or "retry".
    QString shownView() const;
    MyAppBar *appBar() const { return m_bar; }
    // The shown entries, in list order, and the button of an entry for a status.
    QList<QWidget *> entries() const { return m_entries; }
    QPushButton *button(int entry, int status) const;
    // The entry's menu (its right-click), shown at the entry.
    QMenu *openMenu(int entry);

private:
    void build(const std::optional<QList<Struct>> &shown);
    void showView(QWidget *view);
    void redraw();
    QWidget *entry(int index);

    QList<Struct> m_list;
    bool m_loaded = false;
    bool m_allowed = false;
    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_noPermission;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_retry;
    MyAppBar *m_bar = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<QWidget *> m_entries;
};
