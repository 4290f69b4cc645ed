#pragma once

#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "product/screens/CatalogRows.h"

#include <QColor>
#include <QWidget>

class MyAppBar;
class MyList;
class QListView;

// The frame of the service and invoice-cost lists: the search bar, the rows or the empty
// page, the pull-down that synchronises and reads the list again, and the round button of
// a new record.
class CatalogListPage : public QWidget
{
    Q_OBJECT
public:
    virtual void loadData() = 0;
    virtual void search() = 0;
    // A synchronisation run, and a new load when it has ended.
    void pullToRefresh();

    bool refreshing() const;
    bool showsEmpty() const;
    MyAppBar *appBar() const { return m_bar; }
    QListView *view() const;
    MyList *list() const;
    QWidget *addButton() const { return m_add; }

protected:
    struct Frame
    {
        QString title;
        QString hint;
        QString picturePrefix;
        MyIcons::Kind icon = MyIcons::Kind::Badge;
        QWidget *above = nullptr; // between the bar and the rows
        bool counter = true; // the kit's list with its row counter, else a plain one
        QString addTip;
        QColor addColor;
    };

    explicit CatalogListPage(const QString &objectName, QWidget *parent = nullptr);
    void build(const Frame &frame);
    void showRows(QList<CatalogRow> rows, const QString &currency);
    // Opens a screen and reads the list again when it has closed.
    void openAndReload(const QString &screen, const ScreenHooks::Args &args);
    std::function<void()> reloader();

    virtual void openItem(int shownIndex) = 0;
    virtual void openSheet(int shownIndex) = 0;
    virtual void addItem() = 0;

private:
    MyAppBar *m_bar = nullptr;
    CatalogRowModel *m_model = nullptr;
    class RecordListFrame *m_rows = nullptr;
    QWidget *m_add = nullptr;
};
