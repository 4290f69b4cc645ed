/*
 * Watches a widget for upward wheel turns with an event filter owned by that widget, and builds
 * the bar that stands for a running refresh. The two halves share no state: the caller starts its
 * refresh in the callback and shows or hides the bar itself.
 */
#include "ui/PullToRefresh.h"

#include "core/MyColors.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class WheelAtTop : public QObject
{
public:
    // A scroll area receives wheel events on its viewport, so the filter sits there; for any other
    // widget the cast gives null and the filter goes on the widget itself.
    WheelAtTop(QWidget *area, std::function<void()> onPull)
        : QObject(area), m_scroll(qobject_cast<QAbstractScrollArea *>(area)), m_onPull(std::move(onPull))
    {
        (m_scroll ? m_scroll->viewport() : area)->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel && static_cast<QWheelEvent *>(event)->angleDelta().y() > 0) {
            const QScrollBar *bar = m_scroll ? m_scroll->verticalScrollBar() : nullptr;
            // A list too short to scroll has equal minimum and maximum, so it counts as being at
            // its top.
            if ((!bar || bar->value() == bar->minimum()) && m_onPull)
                m_onPull();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractScrollArea *m_scroll;
    std::function<void()> m_onPull;
};

} // namespace

namespace PullToRefresh {

void watch(QWidget *area, std::function<void()> onPull)
{
    if (area)
        new WheelAtTop(area, std::move(onPull));
}

QProgressBar *indicator(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("refreshIndicator"));
    // An equal minimum and maximum put the bar in its busy state, running without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                      "QProgressBar::chunk { background: %1; }")
                           .arg(MyColors::color_attention().name()));
    bar->hide();
    return bar;
}

} // namespace PullToRefresh
