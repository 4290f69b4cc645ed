/*
 * Holds a main group, a sub-group and tags, and shows the three as one chips widget inside a
 * read-only edit field. A tap runs openPicker, the picker's answer comes back through setGroups,
 * and rebuildChips then swaps the chips. The constructor must create m_chips before its own call
 * to rebuildChips.
 */
#include "product/screens/ProductGroupField.h"

#include "product/screens/ActivitySelectProductCategory.h"
#include "product/screens/CatalogChips.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyEditText.h"

#include <QPointer>
#include <QVBoxLayout>

ProductGroupField::ProductGroupField(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags, QWidget *parent)
    : QWidget(parent), m_main(mainGroup), m_sub(subGroup), m_tags(tags)
{
    setObjectName(QStringLiteral("groupField"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *chips = new QWidget;
    chips->setLayoutDirection(Qt::RightToLeft);
    m_chips = new FlowLayout(chips, 4, 4);
    MyEditText::Options o;
    o.labelText = QStringLiteral("گروه کالا");
    o.widget = chips;
    o.readOnly = true;
    QPointer<ProductGroupField> self(this);
    // The QPointer is tested here and in openPicker's callback, so a late tap or answer does
    // nothing once this widget is destroyed.
    o.onTap = [self] {
        if (self)
            self->openPicker();
    };
    l->addWidget(new MyEditText(o));
    rebuildChips();
}

void ProductGroupField::rebuildChips()
{
    // Deleting a layout item does not delete its widget; without the first delete the old chips
    // would stay visible.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_chips->addWidget(CatalogChips::getGroupTagsWidget(m_main, m_sub, m_tags));
}

void ProductGroupField::setGroups(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags)
{
    m_main = mainGroup;
    m_sub = subGroup;
    m_tags = tags;
    rebuildChips();
}

void ProductGroupField::openPicker()
{
    QPointer<ProductGroupField> self(this);
    Common::openActivity(new ActivitySelectProductCategory(
        [self](qint64 main, qint64 sub, const QList<qint64> &tags) {
            if (self)
                self->setGroups(main, sub, tags);
        },
        m_main, m_sub, {.selected_tags = m_tags}));
}
