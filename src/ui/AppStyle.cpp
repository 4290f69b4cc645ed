/*
 * Paints scroll bars as one rounded handle and gives tool buttons, and widgets with a focusRadius
 * property, a rounded focus ring; the rest goes to Fusion through the proxy. Scroll bar geometry
 * has a single source: handleRect places the handle, subControlRect derives the page areas from
 * it, and hit testing and painting both ask subControlRect. What is clicked therefore matches what
 * is drawn, as long as new geometry goes through that path too.
 */
#include "ui/AppStyle.h"

#include "core/MyColors.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <algorithm>

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

void AppStyle::install()
{
    // QApplication owns the style it is given and deletes it when another replaces it. The guarded
    // pointer then turns null, so a later call builds a new style instead of using a dead one.
    static QPointer<AppStyle> installed;
    if (!installed || QApplication::style() != installed.data()) {
        installed = new AppStyle;
        QApplication::setStyle(installed);
    }
    // Runs on each call, also when the style was already in place: colours are read while
    // painting, so a repaint is enough to show a changed theme.
    for (QWidget *w : QApplication::allWidgets())
        w->update();
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        // The same minimum as the clamp in handleRect; change the two together.
        return 32;
    case PM_ScrollView_ScrollBarSpacing:
        return 0;
    case PM_ScrollView_ScrollBarOverlap:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ScrollBar_Transient:
        // Bars stay visible instead of fading out after scrolling.
        return 0;
    case SH_ScrollBar_LeftClickAbsolutePosition:
        // A left click beside the handle brings the handle to that point instead of moving by a
        // page.
        return 1;
    case SH_ScrollView_FrameOnlyAroundContents:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

namespace {

// The groove is the whole bar; the handle lies in it by the slider's value.
QRect handleRect(const QStyleOptionSlider *o)
{
    const bool horizontal = o->orientation == Qt::Horizontal;
    const QRect r = o->rect;
    const int length = horizontal ? r.width() : r.height();
    // Widened before subtracting, since the distance between two ints can overflow an int.
    const qint64 range = qint64(o->maximum) - o->minimum;
    // The handle's share of the bar is the page's share of the whole content. A bar of 200 with a
    // range of 300 and a page of 100 gives 200 * 100 / 400 = 50. With nothing to scroll, the
    // handle fills the bar.
    int handle = range <= 0 ? length : int(qint64(length) * o->pageStep / (range + o->pageStep));
    // The lower bound shrinks with a bar shorter than 32, because std::clamp needs its lower bound
    // not to exceed the upper.
    handle = std::clamp(handle, std::min(length, 32), length);
    const int travel = length - handle;
    // Continuing the example, travel is 150, so a position 60 above the minimum gives 150 * 60 /
    // 300 = 30; mirrored for right-to-left it becomes 120.
    int pos = range <= 0 ? 0 : int(qint64(travel) * (o->sliderPosition - o->minimum) / range);
    // A horizontal bar of a right-to-left page starts at its right end.
    if (horizontal && o->direction == Qt::RightToLeft && !o->upsideDown)
        pos = travel - pos;
    return horizontal ? QRect(r.x() + pos, r.y(), handle, r.height()) : QRect(r.x(), r.y() + pos, r.width(), handle);
}

} // namespace

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                               const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto *o = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            const QRect handle = handleRect(o);
            const bool horizontal = o->orientation == Qt::Horizontal;
            switch (sub) {
            case SC_ScrollBarSlider:
                // handleRect has already mirrored the handle. Passing LeftToRight leaves it as it
                // is; the option's own direction would mirror it a second time.
                return visualRect(Qt::LeftToRight, o->rect, handle);
            case SC_ScrollBarGroove:
                return o->rect;
            case SC_ScrollBarAddLine:
            case SC_ScrollBarSubLine:
                // Empty rectangles leave the arrows no room, so the handle can travel the full
                // length.
                return {};
            case SC_ScrollBarSubPage:
                return horizontal
                           ? QRect(o->rect.left(), o->rect.top(), handle.left() - o->rect.left(), o->rect.height())
                           : QRect(o->rect.left(), o->rect.top(), o->rect.width(), handle.top() - o->rect.top());
            // QRect's right() and bottom() name the last pixel inside, hence the + 1. In a
            // vertical bar of 200 with the handle on 30 to 79, this area starts at 80 and is 199 -
            // 79 = 120 high.
            case SC_ScrollBarAddPage:
                return horizontal ? QRect(handle.right() + 1, o->rect.top(), o->rect.right() - handle.right(),
                                          o->rect.height())
                                  : QRect(o->rect.left(), handle.bottom() + 1, o->rect.width(),
                                          o->rect.bottom() - handle.bottom());
            default:
                break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QStyle::SubControl AppStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                   const QPoint &pos, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        for (SubControl sc : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage})
            if (subControlRect(control, option, sc, widget).contains(pos))
                return sc;
        return SC_None;
    }
    return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto *o = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!o)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const bool active = o->state & (State_MouseOver | State_Sunken);
    QColor handle = MyColors::text_black();
    handle.setAlphaF(active ? 0.55 : 0.32);
    // The inset leaves a bar 8 wide with a handle 5 thick, and the radius of 2.5 makes its ends
    // fully round.
    const QRectF h = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget)).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = std::min(h.width(), h.height()) / 2;
    painter->setBrush(handle);
    painter->drawRoundedRect(h, radius, radius);
    painter->restore();
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    // A widget opts in by carrying the property; one without it returns an invalid QVariant.
    const bool kitButton = widget && widget->property("focusRadius").isValid();
    if (element == PE_FrameFocusRect && (qobject_cast<const QToolButton *>(widget) || kitButton)) {
        // Around the whole button, on its own outline: the style hands in a rectangle drawn 3
        // pixels in, which would cross a pill button's caption.
        const QRectF r =
            QRectF(widget->rect())
                .adjusted(focusRingWidth / 2, focusRingWidth / 2, -focusRingWidth / 2, -focusRingWidth / 2);
        // Half the shorter side is the roundest outline possible. A 40 by 40 button leaves a 38 by
        // 38 path after the inset, so the radius is 19; a focusRadius of 8 lowers it to 8, while
        // one of 100 stays at 19.
        qreal radius = std::min(r.width(), r.height()) / 2;
        if (kitButton)
            radius = std::min(radius, widget->property("focusRadius").toReal());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(MyColors::color_attention(), focusRingWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r, radius, radius);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
