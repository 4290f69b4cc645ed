#pragma once

#include "ui/MyText.h"

class QTimer;

// The small clock in the dashboard's toolbar: the date with the month's name and the time to
// the second, in the calendar chosen in the settings; redrawn every second while shown.
class DashboardClock : public MyText
{
    Q_OBJECT
public:
    explicit DashboardClock(QWidget *parent = nullptr);

    void tick();

private:
    QTimer *m_timer = nullptr;
};
