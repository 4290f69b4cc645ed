#pragma once

#include "shop/OnlineShopLists.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class MyAppBar;
class MyList;
class QProgressBar;
class QStackedLayout;
class ShopSalesModel;

// The online shop's sales with their payment state, searchable; a sale with an invoice opens
// it. Without the online-shop right it shows only the no-permission view and asks nothing.
class ActivityOnlineSellList : public QWidget
{
    Q_OBJECT
public:
    using Struct = OnlineSellList::Struct;

    explicit ActivityOnlineSellList(QWidget *parent = nullptr);
    // Shows these sales and asks nothing of the server (the gallery).
    explicit ActivityOnlineSellList(const QList<Struct> &shown, QWidget *parent = nullptr);

    // Reads the sales again (a pull, F5): both lists are emptied until the reply.
    void read();
    // The reply of "pay_list".
    void takeReply(const OnlineShop::Result<QList<OnlineSale>> &r);
    // The search field's text changed.
    void search(const QString &text);
    // A click, Enter or a double-click on a shown entry.
    void openRow(int shownRow);

    const QList<Struct> &allRecords() const { return m_all; }
    const QList<int> &shownIndexes() const { return m_shown; }
    QList<Struct> shownRecords() const;
    bool loaded() const { return m_loaded; }
    // The view in front: "noPermission", "loading", "list" or "empty".
    QString shownView() const;
    MyAppBar *appBar() const { return m_bar; }
    MyList *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(const std::optional<QList<Struct>> &shown);
    void takeRecords(QList<Struct> all);
    void showRecords();

    QList<Struct> m_all;
    QList<int> m_shown;
    OnlineSellList::SearchTexts m_search; // the records' search texts, one after another
    QString m_currency; // read once per read
    bool m_sameLines = true; // every record's description has as many lines
    bool m_loaded = false;
    bool m_allowed = false;
    QStackedLayout *m_stack = nullptr;
    QStackedLayout *m_body = nullptr;
    QPointer<QWidget> m_noPermission;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_page;
    QWidget *m_empty = nullptr;
    MyAppBar *m_bar = nullptr;
    MyList *m_list = nullptr;
    ShopSalesModel *m_model = nullptr;
    QProgressBar *m_indicator = nullptr;
    qint64 m_lastOpened = 0;
    QElapsedTimer m_openedAt;
};
