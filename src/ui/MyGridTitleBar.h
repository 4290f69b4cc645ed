#pragma once

#include <QColor>
#include <QWidget>

// One row of the compact product list: picture box at the start, the texts, a small trailing
// button, on the colour the list chooses. It handles no input itself.
class MyGridTitleBar : public QWidget
{
    Q_OBJECT
public:
    MyGridTitleBar(const QColor &color, QWidget *pictureBox, QWidget *body, QWidget *trailing,
                   QWidget *parent = nullptr);
};
