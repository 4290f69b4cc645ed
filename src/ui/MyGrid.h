#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class MyText;

// One tile of the dashboard's action grid: picture, bold title, description ("-" breaks the
// line), an optional shortcut badge, a coloured stripe; a tap runs the action.
class MyGrid : public QWidget
{
    Q_OBJECT
public:
    MyGrid(const QString &title, const QString &description, const QString &assetName, const QString &shortcut,
           const QColor &color, std::function<void()> onTap, QWidget *parent = nullptr);

    MyText *descriptionLabel() const { return m_desc; }
    QWidget *shortcutBadge() const { return m_badge; }
    // The least height of the tile; it is taller when its title and description need more at
    // the width it is given (a title on two lines pushes the description down).
    void setFloorHeight(int height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_color;
    std::function<void()> m_onTap;
    MyText *m_desc = nullptr;
    QWidget *m_badge = nullptr;
    int m_floor = 0;
    void fitHeight();
};
