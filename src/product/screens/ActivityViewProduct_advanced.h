#pragma once

#include "product/Product.h"
#include "product/SKU.h"
#include "records/InOut.h"

#include <QFuture>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The screen of one product with variants: its name and group, its attributes, unit, tax and
// tags, its stock in total and per store, its figures and profit, and its newest variants with
// their stock, with ways to list all of them, add one and open each; the edit button and the
// action menu.
//
// The product's stock cache is rebuilt once, when the view opens; the product, its attribute
// names and its variants are read at the start and at every loadData; stock, figures and the
// variants' stock at every build (the first build's figures come from the rebuild's reading of
// the same rows). The profit is computed once per opening, in a worker.
class ActivityViewProduct_advanced : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewProduct_advanced(qint64 productId, QWidget *parent = nullptr);

    // The product's action menu (this view's menu button and the products tab). `refresh`
    // follows a screen opened from it (the bulk editor's close too), `afterDelete` the removal.
    static void openBottomSheet(QWidget *context, std::function<void()> refresh, const Product_i &product,
                                std::function<void()> afterDelete);

    // Reads the product, its attribute names and its variants again, then rebuilds.
    void loadData();
    // Closes the view (the product or one of its variants was deleted).
    void removeItem();
    void edit();
    void build();
    // What the variants section's rows and buttons do.
    void openVariant(qint64 skuId);
    void openVariantSheet(const SKU_i &sku);
    void showAllVariants();
    void addVariant();

    qint64 productId() const { return m_id; }
    const Product_i &product() const { return m_product; }
    const QString &variables() const { return m_variables; }
    // The live variants, newest first.
    const QList<SKU_i> &variants() const { return m_arrayAll; }
    std::optional<double> profit() const { return m_profit; }
    bool profitWorkerRunning() const { return m_profitWorker.isRunning(); }
    bool showsNoAccess() const { return m_noAccess; }
    int builds() const { return m_builds; }
    int loads() const { return m_loads; }
    // The shown label → value lines of every table, in order (tests and gallery).
    QList<QPair<QString, QString>> tableRows() const;
    QWidget *frame() const { return m_frame; }

private:
    void readData();
    void getBenefit();
    QWidget *header();
    QWidget *information();
    QWidget *inventorySection();
    QWidget *summarySection(const std::optional<InOut::Figures> &read);
    QWidget *variantsSection();

    qint64 m_id;
    Product_i m_product;
    QString m_variables;
    QString m_unit;
    QList<SKU_i> m_arrayAll;
    std::optional<double> m_profit;
    // The statistics read with the stock cache's rebuild at the start, for the first build.
    std::optional<InOut::Figures> m_startFigures;
    QFuture<double> m_profitWorker;
    bool m_noAccess = false;
    int m_builds = 0;
    int m_loads = 0;
    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
};
