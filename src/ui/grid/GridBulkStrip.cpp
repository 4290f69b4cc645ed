/*
 * Lays out a fixed-height strip of a head box and a scroll area of inputs, and slides it open and
 * shut by animating its fixed height between 0 and kHeight. setInputs gives the cells a fixed
 * total width, which sets the range of the scroll bar that controller() hands out for moving them
 * sideways. m_shown holds the state asked for, while the height and the visibility follow it
 * through the animation or, off screen, at once.
 */
#include "ui/grid/GridBulkStrip.h"

#include "core/MyColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

GridBulkStrip::GridBulkStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gridBulkStrip"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 2, 0, 0); // under the accent line at the top
    m_row->setSpacing(0);
    m_headBox = new QWidget(this);
    m_headBox->setObjectName(QStringLiteral("gridBulkHead"));
    auto *headLayout = new QHBoxLayout(m_headBox);
    headLayout->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(m_headBox);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("gridBulkInputs"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area must not stretch the cells: they keep the size set in setInputs, and whatever is
    // wider than the viewport becomes the scroll range.
    m_area->setWidgetResizable(false);
    m_area->viewport()->setAutoFillBackground(false);
    m_row->addWidget(m_area, 1);
    m_cells = new QWidget;
    m_cells->setLayoutDirection(Qt::RightToLeft);
    auto *cells = new QHBoxLayout(m_cells);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    m_area->setWidget(m_cells);

    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(kAnimationMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        setFixedHeight(v.toInt());
        // An opening animation also starts from 0, so the height alone cannot decide; m_shown
        // tells the end of closing from the start of opening.
        if (v.toInt() == 0 && !m_shown)
            hide();
    });
    setFixedHeight(0);
    hide();
}

void GridBulkStrip::setHead(QWidget *head)
{
    // The old head is deleted before the new one is stored, so the argument must be another widget
    // or null, which leaves the box empty.
    delete m_head;
    m_head = head;
    if (head)
        m_headBox->layout()->addWidget(head);
}

void GridBulkStrip::setHeadWidth(int width) { m_headBox->setFixedWidth(width); }

void GridBulkStrip::setInputs(const QList<QWidget *> &inputs, const QList<int> &widths)
{
    qDeleteAll(m_inputs);
    m_inputs = inputs;
    auto *cells = static_cast<QHBoxLayout *>(m_cells->layout());
    // takeAt hands over the layout item, not the widget, so whatever items are left are deleted
    // here.
    while (QLayoutItem *item = cells->takeAt(0))
        delete item;
    int total = 0;
    for (int i = 0; i < inputs.size(); ++i) {
        // An input without a width gets 120: two inputs with the widths {100} make a row of 100 +
        // 120 = 220 px. The height is 66 - 2 = 64, as the accent line takes the top 2 px.
        const int w = i < widths.size() ? widths[i] : 120;
        inputs[i]->setFixedWidth(w);
        cells->addWidget(inputs[i]);
        total += w;
    }
    m_cells->setFixedSize(total, kHeight - 2);
}

QScrollBar *GridBulkStrip::controller() const { return m_area->horizontalScrollBar(); }

void GridBulkStrip::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_anim->stop();
    const int to = shown ? kHeight : 0;
    if (shown)
        show();
    // show() has to come before this test, because a strip still hidden would count as off screen
    // and skip the animation.
    if (!isVisibleTo(window()) || !window()->isVisible()) {
        setFixedHeight(to);
        setVisible(shown);
        return;
    }
    // Starts from the present height, so a strip turned round half way, say at 30 px, closes from
    // 30 to 0 without a jump.
    m_anim->setStartValue(height());
    m_anim->setEndValue(to);
    m_anim->start();
}

void GridBulkStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), MyColors::bg_white());
    p.fillRect(QRect(0, 0, width(), 2), MyColors::color_attention());
}
