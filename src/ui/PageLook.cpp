#include "ui/PageLook.h"

#include "core/MyColors.h"
#include "ui/MyText.h"

#include <QBoxLayout>
#include <QWidget>

namespace PageLook {

void prepare(QWidget *page, const QString &objectName)
{
    page->setObjectName(objectName);
    page->setLayoutDirection(Qt::RightToLeft);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    page->setPalette(pal);
    page->setAutoFillBackground(true);
}

void replace(QBoxLayout *layout, QWidget *&current, QWidget *next)
{
    if (current) {
        current->hide();
        current->deleteLater(); // the old frame may be running the click that redraws
    }
    current = next;
    layout->addWidget(next);
}

MyTableRow::Ptr tableLine(const QString &title, const QString &value, std::function<void()> onClick)
{
    auto row = std::make_shared<MyTableRow>();
    row->title = title;
    row->value = value;
    row->color = MyColors::text_black();
    MyText::Options o;
    o.color = MyColors::text_black();
    auto *text = new MyText(value, o);
    text->setWordWrap(true);
    text->setContentsMargins(8, 2, 8, 2);
    row->valueWidget = text;
    row->onClick = std::move(onClick);
    return row;
}

} // namespace PageLook
