#pragma once

#include "product/Product.h"
#include "product/ProductViewData.h"
#include "ui/MyBottomSheet.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The screen of one normal product: group, picture and codes, the product's fields, its stock
// in total and per store, its figures and profit, the expiry dates of its stock entries, its
// online-shop fields and the record's information, with the edit button and the action menu.
//
// The stock shown is the cache's: a worker brings the product's cache rows up to date once per
// opening (and redraws when a figure changed), a refresh after an opened screen has closed
// rebuilds them once more; a build itself never recomputes stock.
class ActivityViewProduct_normal : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewProduct_normal(qint64 productId, QWidget *parent = nullptr);

    // The product's action menu (this view's menu button and the products tab). `refresh`
    // follows a screen opened from it, `afterDelete` the removal.
    static void openBottomSheet(QWidget *context, std::function<void()> refresh, const Product_i &product,
                                std::function<void()> afterDelete);
    // Shares the product as text (form 1) or as a picture of its card (form 2); -1 asks which.
    static void shareProduct(int form, qint64 productId, QWidget *context);
    // The removal behind "حذف کالا": refused without "edit_product", else confirmed.
    static void askRemove(const Product_i &product, std::function<void()> afterDelete);
    // The menu's entry that deletes the product after asking (also the advanced view's).
    static BottomSheetStruct removeEntry(const Product_i &product, std::function<void()> afterDelete);

    // Asks the account's server for the product's online link (see ProductOnlineLink): `done`
    // gets "noInternet", "" for a failure, or the reply's text.
    static void getProductOnlineLink(qint64 productId, QObject *context, std::function<void(const QString &)> done);
    // The stored link, else the server's; then the dialog "لینک کالا" or the failure's message.
    static void getProductOnlineLinkAndShow(qint64 productId);

    // Reads the product again, brings its stock up to date (after a worker still running) and
    // rebuilds.
    void refresh();
    // Closes the view (after the product was deleted from the menu).
    void removeItem();
    void edit();
    // Draws the screen from the product read and the stored figures.
    void build();

    qint64 productId() const { return m_id; }
    const Product_i &product() const { return m_product; }
    std::optional<double> profit() const { return m_profit; }
    bool showsNoAccess() const { return m_noAccess; }
    int builds() const { return m_builds; }
    // Recomputations of the stock cache this view has started (its worker included).
    int stockRebuilds() const { return m_stockRebuilds; }
    bool stockWorkerRunning() const { return m_stockWorker.isRunning(); }
    // The shown label → value lines of every table, in order (for the tests and the gallery).
    QList<QPair<QString, QString>> tableRows() const;
    QWidget *frame() const { return m_frame; }

private:
    void updateInventory();
    void getBenefit();
    // A worker's answer is shown 50 ms later, and only while the view is shown, by redrawing
    // the one section it changes.
    void showLater(void (ActivityViewProduct_normal::*show)());
    void showStock();
    void showProfit();
    void replaceSection(QPointer<QWidget> &slot, QWidget *fresh);
    static bool isOpen(const QPointer<QWidget> &section);
    QWidget *header();
    QWidget *information();
    QWidget *inventorySection(bool open);
    QWidget *summarySection(bool open);
    QWidget *expirySection();
    QWidget *onlineShopSection();

    qint64 m_id;
    Product_i m_product;
    std::optional<double> m_profit;
    QFuture<bool> m_stockWorker;
    bool m_noAccess = false;
    int m_builds = 0;
    int m_stockRebuilds = 0;
    bool m_refreshPending = false;
    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
    // The current build's column and the sections the workers' answers redraw.
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_stockSection;
    QPointer<QWidget> m_summarySection;
    QList<ProductViewData::Line> m_summaryLines;
};
