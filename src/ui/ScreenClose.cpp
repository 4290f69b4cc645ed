/*
 * Climbs from a widget through its parents to find what can close: first a navigator that has the
 * climbed widget on top, then a page inside a stacked widget, and at last the window itself.
 */
#include "ui/ScreenClose.h"

#include "ui/MyNavi.h"
#include "ui/CommonUi.h"

#include <QWidget>

void closeScreenOf(QWidget *context)
{
    if (!context)
        return;
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *navi = qobject_cast<MyNavi *>(w->parentWidget())) {
            // A navigator with another page on top, or whose pop() answers false, doesn't end the
            // climb; an outer one may still take it.
            if (navi->top() == w && navi->pop())
                return;
        }
        if (!w->parentWidget() || w->isWindow())
            break;
    }
    // A page opened through the screen services leaves through them.
    if (Common::navigator()) {
        for (QWidget *w = context; w && !w->isWindow(); w = w->parentWidget()) {
            if (w->parentWidget() && w->parentWidget()->inherits("QStackedWidget")) {
                Common::closePage(w);
                return;
            }
        }
    }
    context->window()->close();
}
