#pragma once

#include "product/ProductListData.h"

#include <QList>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>

class MyAppBar;
class MyList;
class MyText;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
template <class Source>
class SourceRowModel;
class QListView;
class QProgressBar;
class QStackedLayout;
class QToolButton;

// One text line of a product item: what it shows ("itemName", "itemStock", "itemBuyPrice",
// "itemSellPrice", "itemSellPrice2", "itemExpiry") and its text with markup.
struct ProductItemLine
{
    QString key;
    QString text;
};

// The products tab: the searchable list (or grid on wide windows) of the products, with the
// order, filter and tools menus, the bar of active filters, the selection and the new-product
// button.
class ActivityListProduct : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityListProduct(std::function<void()> refresh = {}, std::function<void(QWidget *)> openDrawer = {},
                                 QWidget *parent = nullptr);
    // The main screen's tab: the side menu, opened with a callback, reports its changes to it.
    using OpenSideMenu = std::function<void(std::function<void()> onChange)>;
    static ActivityListProduct *mainTab(std::function<void()> refresh, OpenSideMenu openSideMenu);

    ProductListData &data() { return m_data; }
    const ProductListData &data() const { return m_data; }
    MyAppBar *appBar() const { return m_bar; }
    QWidget *countBar() const { return m_countBar; }
    QToolButton *modeSwitch() const { return m_mode; }
    QWidget *filterBar() const { return m_filterBar; }
    // The app bar's alert button (hidden until there is something to tell), the place of the
    // selection toolbar above the list and of the side panel beside it.
    QToolButton *alertButton() const { return m_alert; }
    QWidget *selectionToolbarHost() const { return m_toolbarHost; }
    QWidget *sidePanelHost() const { return m_sideHost; }
    QListView *view() const;
    QProgressBar *refreshBar() const { return m_refreshBar; }
    // Columns of the grid; 0 while the list is shown.
    int gridColumns() const { return m_columns; }
    int itemCount() const;
    bool showsEmpty() const;

    // The display settings, read at each repaint.
    struct Look
    {
        bool category = true, inventory = true, buy = true, sell = true, sell2 = true;
        bool grid = true; // the display mode is "1"
        bool chipLine = true; // some shown product has a group or tags to show
    };
    const Look &look() const { return m_look; }
    QSize cellSize(int viewWidth) const;
    QList<ProductItemLine> itemLines(const Product_i &p) const;
    QList<ProductItemLine> itemLines(int shownIndex) const;

    void loadData();
    void filter();
    void sortMenu();
    void filterMenu();
    void toolsMenu();
    void viewSettingPopup();
    // The new-product chooser: asks for a normal product or one with variants and opens its
    // editor on the root stack. done runs once, when the editor has closed, with the editor's
    // answer (the new product's id), 0 when it was left without saving; nothing runs when the
    // question is closed unanswered.
    static void startCreateNewPoroduct(std::function<void(qint64 result)> done);
    void openProduct(qint64 productId);
    void openBottomSheet(qint64 productId);
    // A tap on the item at a place of the view (its marker, its chips, its "more" button or the
    // rest of it), and a long press (or the context menu: a right click, the menu key).
    void tapAt(const QPoint &viewportPos);
    void longPressAt(const QPoint &viewportPos);
    bool isSelectionMode() const { return !m_selected.isEmpty(); }
    void toggleSelection(qint64 productId);
    // The selection's pin action.
    void togglePinnedSelected();
    // The selection's toolbar: its delete action (all or nothing), the pin action by the
    // all-pinned rule, the count and the close button.
    void _clearProductSelection();
    void _deleteSelectedProducts();
    QWidget *selectionToolbar() const { return m_toolbar; }
    QToolButton *selectionPinButton() const { return m_selPin; }
    MyText *selectionCountText() const { return m_selCount; }
    // Recounts the stock alerts after the current frame while the tab is shown (forced: the
    // time of the last recount is forgotten first), then shows their sum on the alert button.
    void _checkProductAlerts(bool force = false);
    // The alert button's dialog: one row per alert with a count above 0.
    void openAlertsDialog();
    // The latest inputs and outputs beside the list, for an admin in a window 700 wide or
    // more; empty otherwise.
    QWidget *recentMovementsPanel() const { return m_panel; }
    QList<qint64> selected() const { return m_selected; }
    // Pulling the list down: a synchronisation run, then a new load whatever it brought.
    void pullToRefresh();
    bool refreshing() const { return m_refreshing; }
    // The side menu changed the account, the theme or the settings.
    void onSideMenuChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct MainTabTag
    {
    };
    ActivityListProduct(MainTabTag, std::function<void()> refresh, OpenSideMenu openSideMenu);
    void build(std::function<void()> openSideMenu);
    void repaintList();
    void relayoutCells();
    void rebuildFilterBar();
    void _productSelectionToolbar();
    void _productAlertsBanner();
    void lastInOut();
    void removeSelection(const QList<qint64> &ids);
    int rowAt(const QPoint &viewportPos) const;

    ProductListData m_data;
    std::function<void()> m_refresh;
    Look m_look;
    int m_buyRight = 2;
    QString m_currency;
    MyAppBar *m_bar = nullptr;
    QToolButton *m_alert = nullptr;
    QWidget *m_countBar = nullptr;
    MyText *m_count = nullptr;
    QToolButton *m_mode = nullptr;
    QWidget *m_filterBar = nullptr;
    QWidget *m_toolbarHost = nullptr;
    QWidget *m_sideHost = nullptr;
    QWidget *m_toolbar = nullptr;
    QToolButton *m_selPin = nullptr;
    MyText *m_selCount = nullptr;
    QGraphicsOpacityEffect *m_selCountOpacity = nullptr;
    QPropertyAnimation *m_selCountFade = nullptr;
    int m_selShown = 0;
    QWidget *m_panel = nullptr;
    QProgressBar *m_refreshBar = nullptr;
    QStackedLayout *m_stack = nullptr;
    MyList *m_list = nullptr;
    QWidget *m_empty = nullptr;
    SourceRowModel<ActivityListProduct> *m_model = nullptr;
    QList<qint64> m_selected; // in the order they were chosen
    QTimer m_search;
    QTimer m_longPress;
    int m_pressedRow = -1;
    QPoint m_pressAt;
    bool m_longDone = false;
    bool m_refreshing = false;
    int m_columns = -1;
    QSize m_cell; // the size the rows were laid out with
};
