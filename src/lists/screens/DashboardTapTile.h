#pragma once

#include <QWidget>

#include <functional>

// A tile of the dashboard's menus that runs its action when tapped; the kinds of tile differ in
// their look only.
class DashboardTapTile : public QWidget
{
    Q_OBJECT
public:
    DashboardTapTile(const QString &title, std::function<void()> onTap, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_title;
    std::function<void()> m_onTap;
};
