/*
 * Lays out one row on a filled colour, with the body taking the spare width between picture box
 * and trailing widget.
 */
#include "ui/MyGridTitleBar.h"

#include "ui/Boxes.h"

#include <QBoxLayout>

MyGridTitleBar::MyGridTitleBar(const QColor &color, QWidget *pictureBox, QWidget *body, QWidget *trailing,
                               QWidget *parent)
    : QWidget(parent)
{
    // The margins of 6 leave 56 pixels for the widgets.
    setFixedHeight(68);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    auto *row = Boxes::row(this, {6, 6, 6, 6}, 0);
    row->addWidget(pictureBox);
    row->addSpacing(8);
    row->addWidget(body, 1, Qt::AlignVCenter | Qt::AlignLeading);
    row->addSpacing(8);
    row->addWidget(trailing);
}
