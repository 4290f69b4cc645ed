#pragma once

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/Boxes.h"
#include "ui/MyText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>

// What the label profile editor and the free label designer draw their panels with.
namespace LabelEditorParts {

// A text in the theme's text colour.
inline MyText *text(const QString &text, bool bold = false, std::optional<double> size = std::nullopt)
{
    MyText::Options o;
    o.bold = bold;
    o.color = MyColors::text_black();
    o.size = size;
    return new MyText(text, o);
}

// A body that tells its owner when its size changes.
class Body : public QWidget
{
public:
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        if (onResize)
            onResize();
    }
};

// A panel's card on the theme's white with a faint frame, named `name`, around `child`.
inline QWidget *card(QWidget *child, const QString &name)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#%3{background:%1;border:1px solid %2;border-radius:12px;}")
            .arg(MyColors::bg_white().name(), MyColors::withAlpha(MyColors::hint(), 0.35).name(QColor::HexArgb), name));
    auto *col = Boxes::column(card, {12, 12, 12, 12});
    col->addWidget(child);
    return card;
}

// A section's title line: its icon and the bold title.
inline QWidget *sectionTitle(const QString &title, MyIcons::Kind icon)
{
    auto *row = new QWidget;
    auto *h = Boxes::row(row, {4, 6, 4, 0}, 6);
    auto *glyph = new QLabel;
    glyph->setPixmap(MyIcons::icon(icon, MyColors::text_black(), 18).pixmap(18, 18));
    h->addWidget(glyph);
    auto *t = text(title, true, 14);
    t->setObjectName(QStringLiteral("sectionTitle"));
    h->addWidget(t, 1);
    return row;
}

} // namespace LabelEditorParts
