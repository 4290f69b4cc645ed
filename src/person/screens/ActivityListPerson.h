#pragma once

#include "db/SearchEngin.h"
#include "person/Person.h"
#include "ui/SourceRowModel.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class MyAppBar;
class MyList;
class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;
class QLabel;

// The persons tab of the main screen: the searchable, sortable list of persons with its group
// and birthday filters, pins, selection and deletion, and for admins on wide windows the shop's
// last documents beside it.
class ActivityListPerson : public QWidget
{
    Q_OBJECT
public:
    ActivityListPerson(std::function<void()> refresh, bool birthdayAlerts, QWidget *parent = nullptr);

    // The main screen's way to its side menu: the bar's start button opens it (the menu
    // reports a change, and the tab loads again) instead of closing the page.
    using OpenSideMenu = std::function<void(std::function<void()> onChange)>;
    void setSideMenu(OpenSideMenu open);

    void loadData();
    void filter();
    void setLastSort(int code);
    void showBirthdayAlerts();
    void clearBirthdayAlerts();
    void openSortMenu();
    void openGroupPicker();
    void openMoreMenu();
    void addPerson();
    void openPerson(int shownIndex);
    void openBottomSheet(int shownIndex);
    void addTagFilter(qint64 groupId);
    // The pull-down (the wheel turned up at the top of the list or the empty view): a
    // synchronisation run, and a new load when it brought new data.
    void pullToRefresh();
    bool refreshing() const { return m_refreshing; }
    // The action sheet of a side-panel entry (its right click): an invoice's or a payment's.
    void openPanelSheet(bool invoice, qint64 id, qint64 personId);
    void removeTagFilter(qint64 groupId);

    // Selection, pins and deletion.
    void togglePersonSelection(qint64 id);
    void clearPersonSelection();
    bool isPersonSelectionMode() const { return !m_selected.isEmpty(); }
    void togglePinnedSelectedPersons();
    void openSelectedPersonsDeleteOptions();
    bool canEditSelectedPersons(const QList<qint64> &ids);
    void confirmSelectedPersonDeletion(const QString &text, const QList<qint64> &ids, bool history, bool persons,
                                       const QString &title);
    void removeFromLists(qint64 id);

    const QList<Person_i> &shown() const { return m_shown; }
    const QList<qint64> &pinned() const { return m_pins; }
    const QList<qint64> &selected() const { return m_selected; }
    int birthdayAlertCount() const { return m_birthdayAlertCount; }
    bool birthdayMode() const { return m_birthdayMode; }
    bool showsNoAccess() const { return m_noAccess; }
    bool showsSidePanel() const;
    MyAppBar *appBar() const { return m_appBar; }
    QString summaryText() const;
    QString balanceLine(const Person_i &p) const;
    QWidget *selectionToolbar() const { return m_toolbar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadData(bool startRecompute);
    void rebuild();
    void buildAppBar();
    void buildSidePanel();
    QWidget *panelSection(const QString &title, const QColor &head, const QString &sql, const QString &personColumn,
                          bool invoice);

    std::function<void()> m_refresh;
    OpenSideMenu m_openSideMenu;
    bool m_noAccess = false;
    QList<Person_i> m_all;
    SearchEngin::Index m_search; // over m_all; cleared whenever m_all changes
    QList<Person_i> m_shown;
    QList<qint64> m_pins;
    QList<qint64> m_selected;
    int m_birthdayAlertCount = 0;
    bool m_birthdayMode = false;
    QString m_currency;

    QVBoxLayout *m_col = nullptr;
    QHBoxLayout *m_row = nullptr;
    MyAppBar *m_appBar = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_summaryCount = nullptr;
    QLabel *m_summaryTotal = nullptr;
    QWidget *m_chip = nullptr;
    QWidget *m_chipHost = nullptr;
    QWidget *m_toolbar = nullptr;
    QStackedLayout *m_stack = nullptr;
    MyList *m_list = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_side = nullptr;
    QWidget *m_sideHost = nullptr;
    SourceRowModel<ActivityListPerson> *m_model = nullptr;
    bool m_panelStale = true;
    int m_countShown = 0; // the selection count the toolbar showed last, for its fade
    bool m_refreshing = false;
    QWidget *m_refreshBar = nullptr;
};

// The persons shown, one row each.
using PersonRowModel = SourceRowModel<ActivityListPerson>;
template <>
int PersonRowModel::rowCount(const QModelIndex &parent) const;
template <>
QVariant PersonRowModel::data(const QModelIndex &index, int role) const;

class PersonRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the row's group tags and its three-dot button lie.
    static QList<std::pair<QRect, qint64>> tagRects(const QRect &row, const Person_i &p, const QFont &font);
    static QRect moreRect(const QRect &row);
    static constexpr int rowHeight = 92;
};
