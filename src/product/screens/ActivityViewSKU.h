#pragma once

#include "product/SKU.h"

#include <QPair>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// One variant: its values, codes, prices, limits and sizes, its stock in total and per store,
// this fiscal year's figures with the profit of its sales, and its online-shop fields, with
// the edit button and the sheet of actions. The stock cache of the variant is recomputed and
// its profit computed (in a worker) once, when the view opens; every redraw reads the rest anew.
class ActivityViewSKU : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewSKU(qint64 skuId, QWidget *parent = nullptr);

    // The variant's actions: new input or output, transfers, its movements, edit, copy and
    // delete. onChange runs when a screen opened from the sheet closes, onDelete after the
    // variant was deleted.
    static void openBottomSheet(QWidget *context, std::function<void()> onChange, std::function<void()> onDelete,
                                const SKU_i &sku);
    // The removal behind "حذف تنوع کالا": refused without "edit_product", else confirmed.
    static void askRemove(const SKU_i &sku, std::function<void()> onDelete);

    void getBenefit();
    // Waits for the profit computations that views started (an account is not closed under them).
    static void waitForWorkers();
    void refresh();
    void edit();

    qint64 skuId() const { return m_id; }
    qint64 productId() const { return m_productId; }
    bool showsNoAccess() const { return m_noAccess; }
    bool profitKnown() const { return m_profitKnown; }
    const SKU_i &sku() const { return m_sku; }
    // The shown tables as label → value, and the titles of the shown groups (tests, gallery).
    QList<QPair<QString, QString>> tableRows() const;
    QStringList groupTitles() const;
    int builds() const { return m_builds; }

private:
    QWidget *loadSummary();
    QWidget *loadOnlineShop();
    QWidget *loadInventory();

    qint64 m_id;
    qint64 m_productId = 0;
    QString m_unit;
    double m_benefit = -1;
    bool m_profitKnown = false;
    bool m_noAccess = false;
    int m_builds = 0;
    SKU_i m_sku;
    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
};
