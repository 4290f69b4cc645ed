#pragma once

#include <QToolButton>

class QVariantAnimation;

// The toolbar's synchronisation button: a cloud with a tick, or with circling arrows while a
// run is active. When the state changes the new icon turns and grows in over 360 ms.
class DashboardSyncButton : public QToolButton
{
    Q_OBJECT
public:
    explicit DashboardSyncButton(bool running, QWidget *parent = nullptr);

    bool showsRunning() const { return m_running; }
    // Follows the running flag; animates only when it changed.
    void setRunning(bool running);
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_running;
    double m_progress = 1.0; // 0 just changed … 1 settled
    QVariantAnimation *m_anim = nullptr;
};
