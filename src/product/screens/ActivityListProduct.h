#pragma once

#include "product/ProductListData.h"

#include <QList>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>

class MyAppBar;
class MyText;
class QGridLayout;
class QVBoxLayout;
class QToolButton;

// The products tab: the searchable list (or grid on wide windows) of the products, with the
// order, filter and tools menus, the bar of active filters, the selection and the new-product
// button.
class ActivityListProduct : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityListProduct(std::function<void()> refresh = {}, std::function<void(QWidget *)> openDrawer = {},
                                 QWidget *parent = nullptr);

    ProductListData &data() { return m_data; }
    MyAppBar *appBar() const { return m_bar; }
    QWidget *countBar() const { return m_countBar; }
    QToolButton *modeSwitch() const { return m_mode; }
    QWidget *filterBar() const { return m_filterBar; }
    // Columns of the grid; 0 while the list is shown.
    int gridColumns() const { return m_columns; }
    QList<QWidget *> items() const { return m_items; }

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
    bool isSelectionMode() const { return !m_selected.isEmpty(); }
    void toggleSelection(qint64 productId);
    // The selection's pin action.
    void togglePinnedSelected();
    QList<qint64> selected() const { return m_selected; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void repaintList();
    void rebuildFilterBar();
    QWidget *item(const Product_i &p);

    ProductListData m_data;
    std::function<void()> m_refresh;
    MyAppBar *m_bar = nullptr;
    QWidget *m_countBar = nullptr;
    MyText *m_count = nullptr;
    QToolButton *m_mode = nullptr;
    QWidget *m_filterBar = nullptr;
    QWidget *m_listHost = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_items;
    QList<qint64> m_selected; // in the order they were chosen
    QTimer m_search;
    int m_columns = -1;
};
