#pragma once

#include "shop/SmsBulkSend.h"
#include "shop/SmsList.h"
#include "shop/SmsPanelRequests.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class MyAppBar;
class MyText;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class TopActionCard;

// The home of the text-message panel: the credit, the way to the panel's templates, the
// balance notice to many persons at once, and the messages sent so far, part by part, each
// with its delivery check. Without the text-message right it shows only the no-permission
// view and asks the panel nothing.
class ActivitySmsList : public QWidget
{
    Q_OBJECT
public:
    explicit ActivitySmsList(QWidget *parent = nullptr);
    // Shows this first part and asks nothing of the panel (the gallery).
    explicit ActivitySmsList(const SmsPanelRequests::ListPage &shown, QWidget *parent = nullptr);

    const QList<SmsList::Row> &arrayToShow() const { return m_arrayToShow; }
    int nextPart() const { return m_nextPart; }
    bool loaded() const { return m_loaded; }
    QString creditText() const { return m_credit; }
    bool fetching() const { return m_fetching; }
    // The view in front: "noPermission", "loading" or "list".
    QString shownView() const;

    MyAppBar *appBar() const { return m_bar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QList<TopActionCard *> cards() const { return m_cards; }
    // The shown rows, in list order; the empty-state view when there are none.
    QList<QWidget *> rowViews() const { return m_rowViews; }
    QWidget *emptyView() const { return m_empty; }
    // "بیشتر"; hidden while the list is empty.
    QPushButton *moreButton() const { return m_more; }

    // Asks for the next part ("بیشتر").
    void fetchPart();
    // The delivery check of a shown row (its double-click, Enter, or its menu).
    void checkDelivery(int row);
    // The row's right-click menu with "اطلاعات تکمیلی", shown at the row.
    QMenu *openRowMenu(int row);
    // The "قالب‌های پیامکی" card.
    void openTemplates();
    // The "ارسال گروهی" card.
    void sendToGroup();
    // After the picker: the question, then the sends.
    void confirmGroupSend(const QList<qint64> &personIds);

    // The answer of a delivery check, as its dialog shows it.
    static void showDelivery(const SmsPanelRequests::Delivery &d);
    // The one dialog at the end of a group send: each person with the answer of their send.
    static void showGroupSummary(const QList<SmsBulkSend::Outcome> &outcomes);

private:
    void build(const std::optional<SmsPanelRequests::ListPage> &shown);
    void showView(QWidget *view);
    QWidget *buildPage();
    void applyPage(const SmsPanelRequests::ListPage &page);
    void addRows(qsizetype from);
    QWidget *rowView(int index);
    void focusRow(int index);
    void runGroupSend(const QList<qint64> &personIds);

    QList<SmsList::Row> m_arrayToShow;
    int m_nextPart = 0;
    bool m_loaded = false;
    QString m_credit;
    bool m_allowed = false;
    bool m_fetching = false;

    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_page;
    MyAppBar *m_bar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<TopActionCard *> m_cards;
    QVBoxLayout *m_box = nullptr;
    QWidget *m_empty = nullptr;
    QList<QWidget *> m_rowViews;
    QPushButton *m_more = nullptr;
};
