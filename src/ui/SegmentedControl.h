#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;

// A row of segments of which one is chosen: a grey track, the chosen segment filled with the
// given colour (read again at every restyle, so it follows the theme). The buttons are named
// `buttonPrefix` and their index.
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    SegmentedControl(const QStringList &names, const QString &buttonPrefix, std::function<QColor()> chosenColor,
                     QWidget *parent = nullptr);

    QAbstractButton *button(int index) const;
    int chosen() const;
    // Marks the segment without emitting `clicked`; an index without a segment marks none.
    void setChosen(int index);
    // Paints again in the colours of the current theme.
    void restyle();

signals:
    // A tap on a segment.
    void clicked(int index);

private:
    std::function<QColor()> m_chosenColor;
    QButtonGroup *m_group = nullptr;
};
