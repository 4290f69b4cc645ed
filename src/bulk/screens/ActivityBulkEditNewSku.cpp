// The bulk editor's side of new variants.
#include "bulk/screens/ActivityBulkEdit.h"

#include "bulk/BENewSku.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include <QPointer>
#include <QTimer>

void ActivityBulkEdit::_newSkuForProduct(qint64 productId, std::function<void()> then)
{
    QPointer<ActivityBulkEdit> self(this);
    const auto after = [self, then] {
        if (!then)
            return;
        // After the dialog has gone, so a dialog that follows opens on a quiet screen.
        QTimer::singleShot(0, self, [self, then] {
            if (self)
                then();
        });
    };
    if (productId <= 0) {
        after();
        return;
    }
    BENewSku::show(this, productId, [self, after, productId](const std::optional<QStringList> &keys) {
        if (!self)
            return;
        if (keys && !keys->isEmpty())
            self->_takeNewSkus(productId, *keys);
        after();
    });
}

void ActivityBulkEdit::_newSku(const BERow &row) { _newSkuForProduct(row.isSku ? row.productId : row.id); }

void ActivityBulkEdit::_takeNewSkus(qint64 productId, const QStringList &keys)
{
    _ActivityBulkEditState &st = *m_state;
    st._keys.append(keys);
    for (const QString &key : keys)
        st._newKeys.insert(key);
    m_history->commitTyping();
    st._editing.reset();
    m_view->clearBlock();
    const int rowsBefore = int(st._rows.size());
    if (const std::optional<int> first = st._insertNewRows(keys, true)) {
        // Only the new rows are read; the other rows' entries and flags stand, but the
        // product's own row is advanced now and its cells may have become locked.
        st._clearValueCaches();
        st._readValueNamesOf(productId);
        for (const auto &row : st._rows)
            if (row->productId == productId && !row->isSku && !row->isHeader)
                for (const BEColumn &c : st._cols)
                    st._touch(_ActivityBulkEditState::_ck(*row, c), *row, c);
        const int added = int(st._rows.size()) - rowsBefore;
        if (*first == rowsBefore)
            m_model->rowsAppended(added);
        else
            m_model->rowsChanged();
        for (int r = 0; r < *first; ++r) {
            const BERow &row = *st._rows[size_t(r)];
            const int view = m_model->viewRowOfGridRow(r);
            if (row.productId == productId && !row.isSku && view >= 0 && m_model->columnCount() > 0)
                emit m_model->dataChanged(m_model->index(view, 0), m_model->index(view, m_model->columnCount() - 1));
        }
    } else {
        st._loadRows();
        st._clearValueCaches();
        st._recountAll();
        m_model->rowsChanged();
    }
    m_history->clearHistory();
    updateCounters();
    notice(BEText::newSkuDone(int(keys.size())));
}
