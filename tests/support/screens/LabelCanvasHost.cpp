/*
 * Holds a label template and plays the owner's part for the canvas, which reports gestures through
 * callbacks and changes nothing here itself. Each callback logs the call first, then checks the
 * index, edits the template within its limits and passes the full state back through redraw().
 * Code that changes the public paper, layout or selection directly has to call redraw() too.
 */
#include "LabelCanvasHost.h"

#include <QVBoxLayout>

#include <algorithm>

LabelCanvasHost::LabelCanvasHost(MyPaper p, LabelTemplateLayout l, QWidget *parent)
    : QWidget(parent), paper(std::move(p)), layout(std::move(l)), m_canvas(new _LabelCanvas(this))
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_canvas);
    m_canvas->onSelect = [this](std::optional<int> i) {
        calls.append({QStringLiteral("select"), i.value_or(-1)});
        selected = i;
        redraw();
    };
    m_canvas->onMove = [this](int i, double dx, double dy) {
        calls.append({QStringLiteral("move"), i, dx, dy});
        if (!valid(i))
            return;
        LabelTemplateElement &e = at(i);
        // With a content width of 50 and an element 20 wide, x = 25 moved by 10 stops at 30. The
        // inner max keeps the upper bound from falling below 0, which std::clamp does not allow;
        // an element wider than the area sits at 0.
        e.x = std::clamp(e.x + dx, 0.0, std::max(contentWidth() - e.width, 0.0));
        e.y = std::clamp(e.y + dy, 0.0, std::max(contentHeight() - e.height, 0.0));
        redraw();
    };
    m_canvas->onResize = [this](int i, double dw, double dh) {
        calls.append({QStringLiteral("resize"), i, dw, dh});
        if (!valid(i))
            return;
        LabelTemplateElement &e = at(i);
        // The minimum wins over the edge: at x = 48 in a width of 50 only 2 remain, but the upper
        // bound is still 4.
        e.width = std::clamp(e.width + dw, 4.0, std::max(contentWidth() - e.x, 4.0));
        e.height = std::clamp(e.height + dh, 3.0, std::max(contentHeight() - e.y, 3.0));
        redraw();
    };
    m_canvas->onRotate = [this](int i, double d) {
        calls.append({QStringLiteral("rotate"), i, d});
        if (!valid(i))
            return;
        // Turning stops at the limit and does not wrap: 170 + 20 gives 180, not -170.
        at(i).rotation = std::clamp(at(i).rotation + d, -180.0, 180.0);
        redraw();
    };
    m_canvas->onHide = [this](int i) {
        calls.append({QStringLiteral("hide"), i});
        if (!valid(i))
            return;
        at(i).visible = false;
        if (selected == i)
            selected.reset();
        redraw();
    };
    m_canvas->onRemove = [this](int i) {
        calls.append({QStringLiteral("remove"), i});
        if (!valid(i))
            return;
        layout.elements.removeAt(i);
        // Later elements move down one index, so a kept selection could point at a different
        // element.
        selected.reset();
        redraw();
    };
    connect(m_canvas, &_LabelCanvas::dragStarted, this, [this] { ++dragsStarted; });
    connect(m_canvas, &_LabelCanvas::dragFinished, this, [this] { ++dragsFinished; });
    redraw();
}

// The floor of 1 keeps the area positive when the margins use up the paper.
double LabelCanvasHost::contentWidth() const
{
    return std::max(paper.lableWidth - paper.lableLeft - paper.lableRight, 1.0);
}

double LabelCanvasHost::contentHeight() const
{
    return std::max(paper.lableHeight - paper.lableTop - paper.lableBottom, 1.0);
}

void LabelCanvasHost::redraw() { m_canvas->setState(paper, layout, selected); }
