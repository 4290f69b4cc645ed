// The bulk product entry's defaults of new rows: its dialog and the button that opens it.
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BulkAddDefaults.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QPointer>
#include <QToolButton>

void ActivityBulkAdd::openDefaults()
{
    if (m_leaving || !m_view)
        return;
    _stopEdit();
    m_state->_openDefaults();
}

QToolButton *ActivityBulkAdd::_defaultsButton()
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("defaultsButton"));
    button->setIcon(MyIcons::icon(MyIcons::Kind::Tune, MyColors::text_black(), 20));
    button->setIconSize({20, 20});
    button->setAutoRaise(true);
    button->setToolTip(QStringLiteral("مقادیر پیش‌فرض"));
    connect(button, &QToolButton::clicked, this, [this] { openDefaults(); });
    return button;
}

void ActivityBulkAdd::_installDefaults()
{
    QPointer<ActivityBulkAdd> self(this);
    m_state->_defaultsDialog = [self](const BADefaults &current, _ActivityBulkAddState::DefaultsAnswer answer) {
        if (self)
            BulkAddDefaults::show(self, current, std::move(answer));
    };
}
