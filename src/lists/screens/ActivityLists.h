#pragma once

#include "core/ViewRowsModel.h"
#include "lists/ActivityListsState.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class MyAppBar;
class MyCheckBox;
class MyList;
class ShippingBoxes;
class QStackedLayout;
class TimeRangeBar;

// The loaded entries of a document list as a model (the delegate reads them directly).
class DocumentListModel : public ViewRowsModel
{
    Q_OBJECT
public:
    explicit DocumentListModel(const ActivityListsState *state, QObject *parent = nullptr)
        : ViewRowsModel(parent), m_state(state)
    { }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const DocumentListEntry *entryAt(int row) const;

    std::optional<qint64> highlighted;

private:
    const ActivityListsState *m_state;
};

class DocumentListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    DocumentListDelegate(const DocumentListModel *model, const ActivityListsState *state, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the more button of a row of that rectangle lies.
    static QRect moreRect(const QRect &row);
    static bool isWide(int width) { return width > 700; }
    static QString ageText(const QString &dateTime);
    // The line under the title of an invoice ("تسویه شده", "مانده: " …), markup.
    // With the remaining sum's long text where it has one (DocumentListEntry::remainingLong).
    static QString remainingText(double remaining, const QString &currency, const QString &longText = {});

private:
    const DocumentListModel *m_model;
    const ActivityListsState *m_state;
};

// A list of one kind of document ("sells", "buyes", "recives", "payes", "back_buy",
// "back_sell"), page by page: search, time range, shipping states for sales; a tap opens the
// document's view and marks its row on return, the more button or the right button its sheet.
class ActivityLists : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityLists(const QString &kind, QWidget *parent = nullptr);

    static constexpr int highlightMs = 2000;

    QString getTitle() const { return ActivityListsState::getTitle(m_state.kind); }
    QString gethintText() const { return ActivityListsState::gethintText(m_state.kind); }

    void loadData();
    void filter();
    void _loadNextBatch();
    void _reloadAndHighlight(qint64 id);
    void pullToRefresh();
    void tapRow(int row);
    void openSheet(int row);
    void setShipping(int state, bool on);

    // For the tests and the gallery.
    ActivityListsState &state() { return m_state; }
    std::optional<qint64> highlighted() const { return m_model->highlighted; }
    bool showsNoPermission() const { return m_noPermission != nullptr; }
    bool showsEmptyView() const;
    MyAppBar *appBar() const { return m_appBar; }
    TimeRangeBar *timeBar() const { return m_timeBar; }
    MyCheckBox *shippingBox(int state) const;
    MyList *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void showError(const QString &error);

    ActivityListsState m_state;
    int m_highlightToken = 0;
    DocumentListModel *m_model = nullptr;
    MyAppBar *m_appBar = nullptr;
    TimeRangeBar *m_timeBar = nullptr;
    ShippingBoxes *m_shipping = nullptr;
    QStackedLayout *m_stack = nullptr;
    MyList *m_list = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_noPermission = nullptr;
};
