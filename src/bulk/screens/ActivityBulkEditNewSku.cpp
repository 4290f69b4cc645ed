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
    BENewSku::show(this, productId, [self, after](const std::optional<QStringList> &keys) {
        if (!self)
            return;
        if (keys && !keys->isEmpty()) {
            _ActivityBulkEditState &st = *self->m_state;
            st._keys.append(*keys);
            for (const QString &key : *keys)
                st._newKeys.insert(key);
            self->m_history->commitTyping();
            st._editing.reset();
            self->m_view->clearBlock();
            st._loadRows();
            st._clearValueCaches();
            st._recountAll();
            self->m_model->rowsChanged();
            self->m_history->clearHistory();
            self->updateCounters();
            self->notice(BEText::newSkuDone(int(keys->size())));
        }
        after();
    });
}

void ActivityBulkEdit::_newSku(const BERow &row) { _newSkuForProduct(row.isSku ? row.productId : row.id); }
