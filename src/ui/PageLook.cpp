#include "ui/PageLook.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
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

QVBoxLayout *column(QWidget *page, const QString &objectName)
{
    prepare(page, objectName);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    return col;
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

std::function<void()> closer(QWidget *page)
{
    QPointer<QWidget> self(page);
    return [self] {
        if (self)
            Common::closePage(self);
    };
}

MyAppBar::Options titledBar(QWidget *page, const QString &title)
{
    MyAppBar::Options bar;
    bar.type = 1;
    bar.title = title;
    bar.desc = title;
    bar.onClose = closer(page);
    return bar;
}

QWidget *recordView(QWidget *view, const RecordView &record, const QList<QWidget *> &sections)
{
    MyScaffold::ViewOptions vo;
    vo.id = record.id;
    vo.table_name = record.table;
    vo.onRefresh = record.refresh;
    vo.right_fun = record.more;
    return MyScaffold::getViewUi(record.edit, sections, view, record.title, vo);
}

QList<QPair<QString, QString>> tableRows(const QWidget *frame)
{
    QList<QPair<QString, QString>> out;
    if (!frame)
        return out;
    for (MyTableLine *l : frame->findChildren<MyTableLine *>())
        out.append({l->row().title, l->row().value.value_or(QString())});
    return out;
}

BottomSheetStruct removalRow(Removal r)
{
    return BottomSheetStruct{.title = r.title, .icon = MyIcons::Kind::Delete, .onClick = [r] {
                                 if (r.refused && r.refused())
                                     return;
                                 MyBottomSheet::closeShown();
                                 MyPopup::AlertOptions o;
                                 o.desc = r.question;
                                 o.title_icon = MyIcons::Kind::Delete;
                                 o.yes_work = [remove = r.remove, afterDelete = r.afterDelete] {
                                     if (remove() && afterDelete)
                                         afterDelete();
                                 };
                                 MyPopup::dialogAlert(r.dialogTitle, o);
                             }};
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

QScrollArea *rowsArea(QVBoxLayout **rows, QWidget **host)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(4, 4, 4, 100); // room for the add button
    col->setSpacing(4);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    *rows = col;
    *host = content;
    return scroll;
}

QPushButton *addButton(QWidget *page, const QString &tooltip, const QString &objectName)
{
    auto *b = new QPushButton(page);
    b->setObjectName(objectName);
    b->setToolTip(tooltip);
    b->setIcon(MyIcons::icon(MyIcons::Kind::Add, MyColors::textOn(MyColors::color_attention()), 24));
    b->setIconSize({24, 24});
    b->setFixedSize(56, 56);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:28px;}")
                         .arg(MyColors::color_attention().name()));
    return b;
}

void placeAddButton(QPushButton *button)
{
    if (!button)
        return;
    button->move(16, button->parentWidget()->height() - button->height() - 16);
    button->raise();
}

ListTile::ListTile(const QString &objectName, std::function<void()> onOpen, std::function<void()> onMenu)
    : m_open(std::move(onOpen)), m_menu(std::move(onMenu))
{
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:6px;}").arg(objectName, MyColors::bg_white().name()));
    setCursor(Qt::PointingHandCursor);
}

void ListTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (m_menu)
            m_menu();
    } else if (event->button() == Qt::LeftButton && m_open) {
        m_open();
    }
}

} // namespace PageLook
