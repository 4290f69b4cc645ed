#include "shell/screens/DashboardClock.h"

#include "core/MyDate.h"
#include "core/TextDisplay.h"
#include "ui/AppFonts.h"

#include <QTimer>

DashboardClock::DashboardClock(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("dashboardClock"));
    setAlignment(Qt::AlignCenter);
    setFont(AppFonts::font(11));
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            tick();
    });
    m_timer->start();
    tick();
}

void DashboardClock::tick()
{
    setText(TextDisplay::faEn(MyDate::currentDateForShow(), false));
}
