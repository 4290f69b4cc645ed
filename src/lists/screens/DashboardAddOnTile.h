#pragma once

#include "lists/screens/DashboardTapTile.h"

#include <QColor>

// One add-on tile of the dashboard: a white tile with a bar of its colour on the right edge, a
// disc of the colour holding its picture, then the title in bold over the description.
class DashboardAddOnTile : public DashboardTapTile
{
    Q_OBJECT
public:
    DashboardAddOnTile(const QString &title, const QString &description, const QString &picture, const QColor &color,
                       std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
