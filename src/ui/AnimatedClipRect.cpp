#include "ui/AnimatedClipRect.h"

#include <QLayout>
#include <QLayoutItem>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// A child of wrapped texts is as tall as the width it is given makes it (width 0: not laid out
// yet, its preferred size).
QSize fullSize(const QWidget *child, int width = 0)
{
    QSize s = child->sizeHint().expandedTo(child->minimumSizeHint()).expandedTo(child->minimumSize());
    if (width > 0 && child->hasHeightForWidth())
        s.setHeight(child->heightForWidth(width));
    return s.boundedTo(child->maximumSize());
}

// The same, read through the child's layout item, which keeps its hints and its heights at the
// last few widths until the child's geometry changes. Where the item would answer otherwise
// (a hidden child, an ignored size policy, a minimum height the item would hold its heights
// to) the child is asked itself.
QSize clipFullSize(const QWidgetItemV2 &item, const QWidget *child, int width)
{
    if (item.isEmpty() || child->minimumHeight() > 0 || child->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored
        || child->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
        return fullSize(child, width);
    QSize s = item.sizeHint();
    if (width > 0 && item.hasHeightForWidth())
        s.setHeight(item.heightForWidth(width));
    return s.boundedTo(child->maximumSize());
}

bool holds(const QLayout *layout, const QWidget *w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w || (item->layout() && holds(item->layout(), w)))
            return true;
    }
    return false;
}
} // namespace

AnimatedClipRect::~AnimatedClipRect() = default;

AnimatedClipRect::AnimatedClipRect(QWidget *child, bool open, const Options &options, QWidget *parent)
    : QWidget(parent), m_child(child), m_opt(options), m_open(open), m_value(open ? 1.0 : 0.0),
      m_anim(new QVariantAnimation(this)), m_item(std::make_unique<QWidgetItemV2>(child))
{
    m_child->setParent(this);
    if (followsWidth()) {
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toDouble()); });
    apply(m_value);
}

void AnimatedClipRect::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // Changing the end points of a stopped animation re-emits its value: keep where we are.
    const double from = m_value;
    m_anim->stop();
    m_anim->setStartValue(from);
    m_anim->setEndValue(open ? 1.0 : 0.0);
    // The duration is the whole run's; a reversal part-way takes its share.
    const int full = open ? m_opt.openMs : m_opt.closeMs;
    m_anim->setDuration(qMax(1, int(full * (open ? 1.0 - from : from))));
    m_anim->setEasingCurve(open ? m_opt.openCurve : m_opt.closeCurve);
    m_anim->start();
}

int AnimatedClipRect::knownWidth() const
{
    // Until a layout has given this widget its place, its width is Qt's placeholder: laying the
    // child's texts out in it would be work thrown away at the first resize.
    return m_opt.horizontal || !m_placed ? 0 : width();
}

QSize AnimatedClipRect::sizeHint() const
{
    const QSize full = clipFullSize(*m_item, m_child, knownWidth());
    return {m_opt.horizontal ? int(full.width() * m_value) : full.width(),
            m_opt.vertical ? int(full.height() * m_value) : full.height()};
}

QSize AnimatedClipRect::minimumSizeHint() const
{
    // Following the width, it is as narrow as its child can be, and the layout asks for the
    // height at the width it gives.
    if (followsWidth())
        return {m_child->minimumSizeHint().expandedTo(m_child->minimumSize()).width(), 0};
    return sizeHint();
}

bool AnimatedClipRect::hasHeightForWidth() const { return followsWidth(); }

int AnimatedClipRect::heightForWidth(int width) const
{
    if (!followsWidth())
        return QWidget::heightForWidth(width);
    return int(clipFullSize(*m_item, m_child, width).height() * m_value);
}

bool AnimatedClipRect::inLayout() const
{
    const QWidget *parent = parentWidget();
    return parent && parent->layout() && holds(parent->layout(), this);
}

void AnimatedClipRect::apply(double value)
{
    m_value = value;
    // A child never hidden shows with this widget: showing it now would lay it out at once,
    // at whatever size it has before it is placed.
    const bool shown = value > 0.0;
    if (shown == (m_child->isHidden() && m_child->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        m_child->setVisible(shown);
    if (followsWidth()) {
        updateGeometry();
        if (!inLayout()) {
            // Nobody asks for the new height: take it (at a width given, or before that, closed).
            if (m_placed || value <= 0.0)
                resize(width(), heightForWidth(std::max(1, width())));
        } else if (m_placed) {
            placeChild();
        }
        return;
    }
    updateGeometry();
    const QSize s = sizeHint();
    if (m_opt.vertical)
        setFixedHeight(s.height());
    if (m_opt.horizontal)
        setFixedWidth(s.width());
    if (m_placed) {
        QResizeEvent e(size(), size());
        resizeEvent(&e);
    }
}

bool AnimatedClipRect::event(QEvent *event)
{
    // The child's content changed its size (rows added, texts rewrapped): this widget has no
    // layout of its own to hear of it, so it measures again and tells its own layout, and the
    // child takes its new height even when this widget keeps its size.
    if (event->type() == QEvent::LayoutRequest)
        apply(m_value);
    return QWidget::event(event);
}

void AnimatedClipRect::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (followsWidth() && !m_placed && !inLayout())
        resize(width(), heightForWidth(std::max(1, width())));
}

void AnimatedClipRect::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_placed = true;
    placeChild();
}

void AnimatedClipRect::placeChild()
{
    // The child keeps its full size; this widget's bounds clip it.
    const QSize full = clipFullSize(*m_item, m_child, knownWidth());
    const QSize childSize(m_opt.horizontal ? full.width() : width(), m_opt.vertical ? full.height() : height());
    QRect r(QPoint(0, 0), childSize);
    if (m_opt.alignment & Qt::AlignVCenter)
        r.moveTop((height() - childSize.height()) / 2);
    else if (m_opt.alignment & Qt::AlignBottom)
        r.moveTop(height() - childSize.height());
    if (m_opt.alignment & Qt::AlignHCenter)
        r.moveLeft((width() - childSize.width()) / 2);
    m_child->setGeometry(r);
}
