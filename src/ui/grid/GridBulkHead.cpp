/*
 * Builds a count label over a button row that can be extended after construction. The constructor
 * makes the count and the apply button; addDelete and addClose put further buttons in the row
 * through addButton and turn their clicks into the head's signals, and filled() uses these same
 * steps to make a ready styled head. follow() picks the full or the compact look on every resize.
 * A change in what isCollapsed answers does not reach the head by itself, so without a resize
 * follow() has to be called.
 */
#include "ui/grid/GridBulkHead.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

GridBulkHead::GridBulkHead(const QIcon &applyIcon, const QString &applyText, QWidget *parent)
    : QWidget(parent), m_applyText(applyText)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(8, 4, 8, 4);
    box->setSpacing(4);
    m_count = new QLabel;
    QFont bold = m_count->font();
    bold.setBold(true);
    m_count->setFont(bold);
    QPalette pal = m_count->palette();
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    m_count->setPalette(pal);
    box->addWidget(m_count);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(6);
    m_apply = new QPushButton(applyIcon, applyText);
    m_apply->setToolTip(applyText);
    m_buttons->addWidget(m_apply);
    // This stretch has to stay the row's last item: it packs the buttons together, and addButton
    // counts on it being there.
    m_buttons->addStretch(1);
    box->addLayout(m_buttons);
    connect(m_apply, &QPushButton::clicked, this, &GridBulkHead::applyClicked);
}

// The bin is added before the cross, which gives the order apply, bin, cross. Without the bin
// remove() returns null.
GridBulkHead *GridBulkHead::filled(bool withDelete, QWidget *parent)
{
    auto *head = new GridBulkHead(MyIcons::icon(MyIcons::Kind::Check, MyColors::text_always_white(), 16),
                                  QStringLiteral("اعمال"), parent);
    head->setObjectName(QStringLiteral("bulk_bar_head"));
    head->m_count->setObjectName(QStringLiteral("bulk_bar_count"));
    head->m_apply->setObjectName(QStringLiteral("bulk_bar_apply"));
    head->m_apply->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:6px;"
                                                "padding:4px 10px;}")
                                     .arg(MyColors::color_primary().name(), MyColors::text_always_white().name()));
    if (withDelete) {
        auto *bin = new QPushButton(MyIcons::icon(MyIcons::Kind::Delete, MyColors::red(), 16), QString());
        bin->setObjectName(QStringLiteral("bulk_bar_delete"));
        bin->setToolTip(QStringLiteral("حذف ردیف‌های انتخاب‌شده"));
        bin->setFlat(true);
        head->addDelete(bin);
    }
    auto *cross = new QPushButton(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_gray(), 16), QString());
    cross->setObjectName(QStringLiteral("bulk_bar_close"));
    cross->setToolTip(QStringLiteral("لغو انتخاب"));
    cross->setFlat(true);
    head->addClose(cross);
    return head;
}

void GridBulkHead::setCount(const QString &text) { m_count->setText(text); }

// Inserts just before the closing stretch. With the apply button and the stretch the row counts 2
// items, so the first added button goes in at index 1, the next at index 2.
void GridBulkHead::addButton(QWidget *button) { m_buttons->insertWidget(m_buttons->count() - 1, button); }

void GridBulkHead::addDelete(QAbstractButton *bin)
{
    m_remove = bin;
    addButton(bin);
    connect(bin, &QAbstractButton::clicked, this, &GridBulkHead::deleteClicked);
}

void GridBulkHead::addClose(QAbstractButton *cross)
{
    m_close = cross;
    addButton(cross);
    connect(cross, &QAbstractButton::clicked, this, &GridBulkHead::closeClicked);
}

// isCollapsed, when set, overrules the width: a head 200 px wide is still narrow if it returns
// true. It is tested first because calling an empty std::function throws. The text comes back from
// m_applyText, since the button's own text is emptied while narrow.
void GridBulkHead::follow()
{
    m_narrow = isCollapsed ? isCollapsed() : width() < kNarrowBelow;
    m_count->setVisible(!m_narrow);
    m_apply->setText(m_narrow ? QString() : m_applyText);
}

void GridBulkHead::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    follow();
}
