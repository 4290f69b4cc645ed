#pragma once

#include <QWidget>

// The look the dashboard's cards share (toolbar, sales chart, alerts): a white panel with a thin
// grey border and rounded corners, and a soft shadow outside the dark theme. The card keeps
// a margin around its panel for the shadow; lay the content out on the card itself.
class DashboardCard : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardCard(QWidget *parent = nullptr);

    static constexpr int kShadow = 4;
    static QColor borderColor();

protected:
    void paintEvent(QPaintEvent *event) override;
};
