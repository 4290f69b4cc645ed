/*
 * Builds the head as a bold count label over a row of buttons, all made once in the constructor
 * and owned through the layouts. Each button's click is passed on as a signal of the head, so a
 * listener needs no button pointer. The compact look depends on the width alone: each resize runs
 * follow(), which sets the narrow flag, the count's visibility and the apply button's text
 * together.
 */
#include "ui/grid/GridBulkBarHead.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

GridBulkBarHead::GridBulkBarHead(bool withDelete, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bulk_bar_head"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(8, 4, 8, 4);
    box->setSpacing(4);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("bulk_bar_count"));
    QFont bold = m_count->font();
    bold.setBold(true);
    m_count->setFont(bold);
    QPalette pal = m_count->palette();
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    m_count->setPalette(pal);
    box->addWidget(m_count);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_apply = new QPushButton(MyIcons::icon(MyIcons::Kind::Check, MyColors::text_always_white(), 16),
                              QStringLiteral("اعمال"));
    m_apply->setObjectName(QStringLiteral("bulk_bar_apply"));
    m_apply->setToolTip(QStringLiteral("اعمال"));
    m_apply->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:6px;"
                                          "padding:4px 10px;}")
                               .arg(MyColors::color_primary().name(), MyColors::text_always_white().name()));
    buttons->addWidget(m_apply);
    connect(m_apply, &QPushButton::clicked, this, &GridBulkBarHead::applyClicked);
    // Without the bin m_remove stays null, so a caller of remove() has to test it.
    if (withDelete) {
        m_remove = new QPushButton(MyIcons::icon(MyIcons::Kind::Delete, MyColors::red(), 16), QString());
        m_remove->setObjectName(QStringLiteral("bulk_bar_delete"));
        m_remove->setToolTip(QStringLiteral("حذف ردیف‌های انتخاب‌شده"));
        m_remove->setFlat(true);
        buttons->addWidget(m_remove);
        connect(m_remove, &QPushButton::clicked, this, &GridBulkBarHead::deleteClicked);
    }
    m_close = new QPushButton(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_gray(), 16), QString());
    m_close->setObjectName(QStringLiteral("bulk_bar_close"));
    m_close->setToolTip(QStringLiteral("لغو انتخاب"));
    m_close->setFlat(true);
    buttons->addWidget(m_close);
    connect(m_close, &QPushButton::clicked, this, &GridBulkBarHead::closeClicked);
    buttons->addStretch(1);
    // The buttons have no parent until this call: joining a layout already installed on the head
    // makes them its children, and so deleted with it.
    box->addLayout(buttons);
}

void GridBulkBarHead::setCount(const QString &text) { m_count->setText(text); }

void GridBulkBarHead::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    follow();
}

// The limit itself counts as wide: at 119 px the count is hidden and the apply button has no text,
// at 120 px both are back. The tooltip set in the constructor still names the button while its
// text is gone.
void GridBulkBarHead::follow()
{
    m_narrow = width() < kNarrowBelow;
    m_count->setVisible(!m_narrow);
    m_apply->setText(m_narrow ? QString() : QStringLiteral("اعمال"));
}
