#pragma once

#include "product/SKU.h"

#include "ui/TileListPage.h"

// The live variants of one advanced product in stored order, each with its values, name,
// picture and stock; a row opens the variant's view, its "more" button or a right click the
// variant's sheet, the add button the editor for a new variant.
class ActivitySKUList : public TileListPage
{
    Q_OBJECT
public:
    explicit ActivitySKUList(qint64 productId, QWidget *parent = nullptr);

    void loadData() override;
    void openSku(qint64 skuId);
    void openSheet(const SKU_i &sku);
    void addSku();

    const QList<SKU_i> &rows() const { return m_rows; }
    // The stock line under a row's name, "" when it has none or there is no such row.
    QString stockLine(qint64 skuId) const;
    bool showsEmptyView() const { return m_empty; }
    QString title() const { return m_title; }

private:
    void rebuild();

    qint64 m_productId;
    QString m_title;
    QString m_unit;
    QList<SKU_i> m_rows;
    bool m_empty = false;
};
