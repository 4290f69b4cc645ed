#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>

// A label of plain text (never read as markup) in a pixel size, weight and colour of its own.
inline QLabel *plainLabel(const QString &text, const QColor &color, int pixels, bool bold)
{
    auto *l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}
