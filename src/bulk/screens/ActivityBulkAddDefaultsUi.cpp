// The bulk product entry's defaults of new rows: its dialog, opened from the menu.
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BulkAddDefaults.h"

#include <QPointer>

void ActivityBulkAdd::openDefaults()
{
    if (m_leaving || !m_view)
        return;
    _stopEdit();
    m_state->_openDefaults();
}

void ActivityBulkAdd::_installDefaults()
{
    QPointer<ActivityBulkAdd> self(this);
    m_state->_defaultsDialog = [self](const BADefaults &current, _ActivityBulkAddState::DefaultsAnswer answer) {
        if (self)
            BulkAddDefaults::show(self, current, std::move(answer));
    };
}
