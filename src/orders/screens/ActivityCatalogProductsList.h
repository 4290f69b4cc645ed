#pragma once

#include "orders/OrderCatalog.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class PictureLoader;
class MyCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;
class QToolButton;
class ThemeIconButton;
class ActivityCatalogProductsList;

// The visible products of the order-taking screen, one row each; both views show it.
class CatalogProductsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit CatalogProductsModel(const OrderCatalog *catalog, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_catalog(catalog)
    { }
    // Takes the catalogue's visible list anew (search, filters or data changed).
    void refresh();
    int productAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row) : -1; }
    int rowOf(int product) const { return product >= 0 && product < m_rowOf.size() ? m_rowOf.at(product) : -1; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // One product's card changed (a step): only it repaints.
    void productChanged(int product);

private:
    const OrderCatalog *m_catalog;
    QList<int> m_rows;
    QList<int> m_rowOf; // per product: its row, or -1
};

// Where the parts of a card lie: the picture, the texts and the quantity control with its
// buttons, for the grid card (compact) and the list card alike.
struct CatalogCardGeometry
{
    QRect card;
    QRect picture;
    QRect info;
    QRect control;
    QRect plus, count, minus; // the pill, when the count is above 0
    QRect single; // "افزودن به لیست" or "عدم موجودی" otherwise
    bool compact = false;

    static CatalogCardGeometry of(const QRect &cell, bool compact, bool counted);
};

// Paints the cards of both views; a tap on an enabled button of the quantity control steps the
// count, a tap anywhere else opens the detail pager. What a card draws the same way at every
// paint (its shadowed panel, the picture's rounded corners, the placeholder, the buttons, and
// per product its texts laid out) is made once and kept: a paint copies pictures and glyphs.
class CatalogCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    CatalogCardDelegate(ActivityCatalogProductsList *screen, bool compact, QObject *parent);
    ~CatalogCardDelegate() override;
    // The products' texts were read anew (a load): their laid-out texts go.
    void forgetTexts();
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    void setCellSize(QSize size) { m_cell = size; }
    // The tooltip of the card's control under `at` (the quantity pill's plus and minus), or
    // nothing where the card has none.
    QString toolTipAt(const QRect &cell, const QModelIndex &index, QPoint at) const;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    struct Kept;
    ActivityCatalogProductsList *m_screen;
    bool m_compact;
    QSize m_cell;
    std::unique_ptr<Kept> m_kept;
};

// The order-taking catalogue: the products of a catalogue, of a picked set or of every product
// as cards in a list or a grid, each with its quantity control, a search, a stock filter and a
// group filter, the order's totals and its save. Every way out asks first; a locked screen is
// left only through the start-up password.
class ActivityCatalogProductsList : public QWidget
{
    Q_OBJECT
public:
    ActivityCatalogProductsList(qint64 order_id, qint64 buyer_id, QStringList selected_products, bool show_buy_price,
                                bool show_inventory, QString title, QString date_time, QString info, bool lock_page,
                                qint64 catalog_id, QWidget *parent = nullptr);
    ~ActivityCatalogProductsList() override;

    // What the screen holds besides its controls.
    struct _ActivityCatalogProductsListState
    {
        explicit _ActivityCatalogProductsListState(OrderCatalog::Source source) : catalog(std::move(source)) { }
        OrderCatalog catalog;
        bool listMode = true;
        bool searchOpen = false;
        bool loaded = false;
        QString loadError;
    };

    // False when the edited order's lines could not be read: the screen is then not shown.
    bool isLoaded() const { return m_state.loaded; }
    QString loadError() const { return m_state.loadError; }

    OrderCatalog &catalog() { return m_state.catalog; }
    const OrderCatalog &catalog() const { return m_state.catalog; }
    bool showInventory() const { return m_showInventory; }
    bool listMode() const { return m_state.listMode; }
    bool searchOpen() const { return m_state.searchOpen; }

    void _loadCatalog();
    void _increase(int product);
    void _decrease(int product);
    void _closeSearch();
    void openSearch();
    void setListMode(bool list);
    void setOnlyAvailable(bool on);
    void _openGroupFilter();
    void _openDetails(int product);
    void _toggleTheme();
    void _confirmSaveOrder();
    void _saveOrder();
    void _askForClose();
    void _closePage();
    QString _selectedFilterTitle() const;
    // The grid's columns at a width: 5 from 1260, 4 from 980, 3 from 620, else 2.
    static int gridColumnsFor(int width);
    int gridColumns() const { return gridColumnsFor(width()); }

    // The count animation of a product's card: the number it leaves, the direction, the
    // progress from 0 to 1; none when it is not moving.
    struct CountMotion
    {
        QString from;
        int direction = 1;
        double progress = 1;
    };
    std::optional<CountMotion> countMotion(int product) const;

    PictureLoader *pictures() const { return m_pictures; }
    // A card waits for its picture: when it comes, that card repaints.
    void awaitPicture(const QString &file, int product);
    CatalogProductsModel *productsModel() const { return m_model; }
    QListView *listView() const { return m_list; }
    QListView *gridView() const { return m_grid; }
    QWidget *emptyView() const { return m_empty; }
    QWidget *shownArea() const;
    QLineEdit *searchField() const { return m_search; }
    QToolButton *searchButton() const { return m_searchButton; }
    QToolButton *closeSearchButton() const { return m_closeSearch; }
    QToolButton *closeButton() const { return m_close; }
    QToolButton *filterButton() const { return m_filterButton; }
    bool filterBadgeShown() const;
    QToolButton *layoutButton() const { return m_layoutButton; }
    ThemeIconButton *themeButton() const { return m_themeButton; }
    MyCheckBox *onlyAvailableBox() const { return m_onlyAvailable; }
    QPushButton *groupFilterButton() const { return m_groupButton; }
    QLabel *countChip() const { return m_chip; }
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *saveButton() const { return m_save; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildAppBar();
    void buildFilterBar();
    void buildProducts();
    void buildOrderSummary();
    // The search, a filter or the data changed: the visible list is taken anew.
    void refreshList();
    // Counts changed behind the cards (the pager, a normalising): cards and totals repaint.
    void refreshCounts();
    void refreshSummary();
    void refreshBars();
    void layoutGrid();
    void applyColours();
    void startCountMotion(int product, const QString &from, int direction);
    // The old area's picture fades out while the new area scales up into place.
    void crossFade(const QPixmap &from, QWidget *to);

    _ActivityCatalogProductsListState m_state;
    bool m_showBuyPrice;
    bool m_showInventory;
    bool m_lockPage;
    PictureLoader *m_pictures = nullptr;
    CatalogProductsModel *m_model = nullptr;
    CatalogCardDelegate *m_gridDelegate = nullptr;
    CatalogCardDelegate *m_listDelegate = nullptr;
    QWidget *m_appBar = nullptr;
    QWidget *m_filterBar = nullptr;
    QWidget *m_bottom = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_searchBox = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_searchButton = nullptr;
    QToolButton *m_closeSearch = nullptr;
    QToolButton *m_filterButton = nullptr;
    QToolButton *m_layoutButton = nullptr;
    ThemeIconButton *m_themeButton = nullptr;
    MyCheckBox *m_onlyAvailable = nullptr;
    QPushButton *m_groupButton = nullptr;
    QLabel *m_chip = nullptr;
    QListView *m_list = nullptr;
    QListView *m_grid = nullptr;
    QWidget *m_empty = nullptr;
    QStackedLayout *m_area = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_save = nullptr;

    struct Motion
    {
        QString from;
        int direction = 1;
        QElapsedTimer clock;
    };
    QHash<int, Motion> m_motions;
    QMultiHash<QString, int> m_awaited; // picture file → products whose cards wait for it
    QTimer m_motionTimer;
};
