#pragma once

#include "core/MyIcons.h"
#include "lists/screens/DashboardTapTile.h"

#include <QColor>

// One tile of the dashboard's lists menu: filled with its colour, a white disc holding the
// icon in that colour, then the title in white, bold.
class DashboardListTile : public DashboardTapTile
{
    Q_OBJECT
public:
    DashboardListTile(const QString &title, MyIcons::Kind icon, const QColor &color, std::function<void()> onTap,
                      QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
