#pragma once

#include "records/InOut.h"

#include "ui/TileListPage.h"

// The transfers between stores of one product, or of one variant, newest first and of every
// fiscal year; a tile opens the transfer's view, its "more" button or a right click the sheet
// of actions, the add button the editor for a new transfer.
class ActivityTransferList : public TileListPage
{
    Q_OBJECT
public:
    ActivityTransferList(qint64 productId, qint64 skuId, QWidget *parent = nullptr);

    void loadData() override;
    void openTransfer(qint64 transferId);
    void openSheet(const InOut_i &row);
    void addTransfer();

    const QList<InOut_i> &rows() const { return m_rows; }
    // The four shown lines of a tile, empty when no tile has the id.
    QStringList tileLines(qint64 transferId) const;
    bool showsNoAccess() const { return m_noAccess; }

private:
    void rebuild();

    qint64 m_productId;
    qint64 m_skuId;
    QList<InOut_i> m_rows;
    bool m_noAccess = false;
};
