#pragma once

#include "core/MyIcons.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QPropertyAnimation;

// A wide clickable card with an icon, a title and a subtitle that lifts under the mouse.
class TopActionCard : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal lift READ lift WRITE setLift)
public:
    TopActionCard(const QString &title, const QString &subtitle, MyIcons::Kind icon, const QColor &accent,
                  std::function<void()> onTap, int width, QWidget *parent = nullptr);

    qreal lift() const { return m_lift; } // 0 resting … 1 raised by 4 pixels
    void setLift(qreal v);
    bool isHovered() const { return m_hover; }
    QWidget *subtitleView() const { return m_subtitle; }

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void animateTo(qreal target);

    QColor m_accent;
    std::function<void()> m_onTap;
    bool m_hover = false;
    qreal m_lift = 0;
    QWidget *m_body = nullptr;
    QWidget *m_subtitle = nullptr;
    QPropertyAnimation *m_anim = nullptr;
};
