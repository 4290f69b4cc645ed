/*
 * Builds a row of checkable buttons in an exclusive group and lets the group hold the choice, so
 * there is no separate index to keep in step. A user's click goes from the group out through
 * clicked(), while setChosen() only changes the marking.
 */
#include "ui/SegmentedControl.h"

#include "core/MyColors.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

SegmentedControl::SegmentedControl(const QStringList &names, const QString &buttonPrefix,
                                   std::function<QColor()> chosenColor, QWidget *parent)
    : QWidget(parent), m_chosenColor(std::move(chosenColor))
{
    setObjectName(QStringLiteral("segmentedControl"));
    // A QWidget subclass without its own paintEvent leaves the style sheet's background unpainted
    // unless this is set.
    setAttribute(Qt::WA_StyledBackground);
    // Can run before the buttons exist, since a parent's style sheet reaches children added later;
    // it does need m_chosenColor, set in the initialiser list.
    restyle();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < names.size(); ++i) {
        auto *b = new QToolButton;
        b->setText(names.at(i));
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setObjectName(buttonPrefix + QString::number(i));
        // The index serves as the group's id, which button(), chosen() and clicked() all rely on.
        m_group->addButton(b, i);
        row->addWidget(b);
    }
    if (!names.isEmpty())
        m_group->button(0)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::clicked);
}

QAbstractButton *SegmentedControl::button(int index) const { return m_group->button(index); }

// Gives -1 when no segment is marked.
int SegmentedControl::chosen() const { return m_group->checkedId(); }

void SegmentedControl::setChosen(int index)
{
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // A value no segment stands for: none is marked.
    if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // this one change.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

void SegmentedControl::restyle()
{
    setStyleSheet(QStringLiteral("#segmentedControl{background:%1;border-radius:8px;}"
                                 "QToolButton{border:none;border-radius:7px;padding:5px 4px;"
                                 "color:%2;background:transparent;}"
                                 "QToolButton:checked{background:%3;color:%4;font-weight:bold;}")
                      .arg(MyColors::bg_gray().name(), MyColors::text_black().name(), m_chosenColor().name(),
                           MyColors::textOn(m_chosenColor()).name()));
}
