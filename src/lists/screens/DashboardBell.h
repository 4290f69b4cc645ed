#pragma once

#include <QToolButton>

// The account bar's messages button: a white bell and, while messages are unread, a red badge
// with their number at its upper left corner.
class DashboardBell : public QToolButton
{
    Q_OBJECT
public:
    explicit DashboardBell(int unread, QWidget *parent = nullptr);

    // Empty when nothing is unread.
    QString badgeText() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_badge;
};
