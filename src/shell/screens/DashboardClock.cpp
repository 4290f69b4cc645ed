#include "shell/screens/DashboardClock.h"

#include "core/MyDate.h"

#include <QTimer>

namespace {

MyText::Options clockText()
{
    MyText::Options o;
    o.align = Qt::AlignCenter;
    o.size = 11;
    o.height = 1.2;
    return o;
}

} // namespace

DashboardClock::DashboardClock(QWidget *parent) : MyText(QString(), clockText(), parent)
{
    setObjectName(QStringLiteral("dashboardClock"));
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            tick();
    });
    m_timer->start();
    tick();
}

// The markup makes the day, month and year bold; the digits follow the display choice.
void DashboardClock::tick() { setText(MyDate::currentDateForShow()); }
