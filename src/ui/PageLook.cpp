/*
 * Holds the pieces that pages share: their basic look, title bars, retry notices, buttons, table
 * rows and list tiles. Most are free functions that build a widget or wire callbacks and hand the
 * result back, so the page keeps the state and passes in its own pointers where something has to
 * be swapped. Callbacks that act on a page hold a guarded pointer to it, and widgets being
 * replaced are deleted later, since the click that replaces them may still be running inside them.
 */
#include "ui/PageLook.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/Intents.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace PageLook {

void prepare(QWidget *page, const QString &objectName)
{
    page->setObjectName(objectName);
    page->setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(page);
}

QVBoxLayout *column(QWidget *page, const QString &objectName)
{
    prepare(page, objectName);
    return Boxes::column(page, {0, 0, 0, 0});
}

// Changes the caller's own pointer to the new widget, so the next call finds the one to remove.
// The old one is hidden at once because it stays alive until the event loop deletes it, and both
// would show until then. The new widget goes to the end of the layout.
void replace(QBoxLayout *layout, QWidget *&current, QWidget *next)
{
    if (current) {
        current->hide();
        current->deleteLater(); // the old frame may be running the click that redraws
    }
    current = next;
    layout->addWidget(next);
}

// The returned function may outlive the page; it then does nothing.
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

// Puts the title bar into the column and ties the page's print and save intents to the given
// functions. Either function may be empty, and its intent then does nothing. An empty bar name
// leaves the bar's own object name alone.
void printHead(QVBoxLayout *column, QWidget *page, const QString &title, const QString &barName,
               std::function<void()> print, std::function<void()> save)
{
    auto *appBar = new MyAppBar(titledBar(page, title));
    if (!barName.isEmpty())
        appBar->setObjectName(barName);
    column->addWidget(appBar);
    QPointer<QWidget> self(page);
    bindIntent<PrintIntent>(page, [self, print = std::move(print)] {
        if (self && print)
            print();
    });
    bindIntent<SaveIntent>(page, [self, save = std::move(save)] {
        if (self && save)
            save();
    });
    // Focus is taken on the next turn of the event loop, after the caller has finished building
    // the page. With the page as context, the timer dies with it.
    QTimer::singleShot(0, page, [self] {
        if (self)
            self->setFocus();
    });
}

// Must be called from the widget's own paint event, as it opens a painter on it.
void paintRoundedCard(QWidget *widget, const QColor &fill, std::optional<QColor> border)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps a border 1 wide inside the widget: at a width of 100 the path
    // runs from 0.5 to 99.5, so the stroke covers 0 to 100 and is not clipped.
    path.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, fill);
    if (border) {
        p.setPen(QPen(*border, 1));
        p.drawPath(path);
    }
}

// Keeps one retry notice per slot. If one is already there, it is only given the new text and the
// result is false; the other arguments are ignored. True means a new notice is in the slot, which
// the caller still has to place in the layout. The notice keeps the raw slot and layout pointers,
// so both must live as long as it can be clicked.
bool makeRetry(QPointer<QWidget> *slot, QLayout *layout, const QString &text, bool noNetwork, const QString &title,
               const QString &objectName, std::function<void()> again, std::function<void()> leave)
{
    if (*slot) {
        Common::tryAgainFailed(*slot, text);
        return false;
    }
    *slot = Common::tryAgain(
        text,
        [slot, layout, again = std::move(again)] {
            // The slot is emptied before trying again, so that an attempt failing at once makes a
            // fresh notice instead of updating the one about to go. The old notice leaves
            // afterwards, and by deleteLater, because its own click is still running.
            QWidget *old = *slot;
            *slot = nullptr;
            again();
            if (old) {
                layout->removeWidget(old);
                old->deleteLater();
            }
        },
        noNetwork ? MyIcons::Kind::WifiOff : MyIcons::Kind::Warning, title, std::move(leave));
    (*slot)->setObjectName(objectName);
    return true;
}

// The action is called without a check, so it must not be empty.
QToolButton *barIcon(MyIcons::Kind kind, const QString &tip, std::function<void()> action, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(MyIcons::icon(kind, MyColors::text_black(), 20));
    b->setIconSize({20, 20});
    b->setToolTip(tip);
    b->setAutoRaise(true);
    QObject::connect(b, &QToolButton::clicked, b, [action = std::move(action)] { action(); });
    return b;
}

// Puts the new bar where the old one stood, or at the top when there was none. A non-null old bar
// must already be in the column, otherwise the new one is not placed.
void swapBar(QVBoxLayout *column, QWidget *old, QWidget *bar)
{
    if (old) {
        // The layout hands back the old widget's item, which is ours to delete.
        delete column->replaceWidget(old, bar);
        old->deleteLater();
    } else {
        column->insertWidget(0, bar);
    }
}

MyBtn *button(QLayout *row, std::function<void()> action, const QString &text, int type, MyIcons::Kind icon,
              const QString &name, const QString &tooltip)
{
    MyBtn::Options o;
    o.type = type;
    o.icon = icon;
    auto *b = new MyBtn(std::move(action), text, o);
    b->setObjectName(name);
    if (!tooltip.isEmpty())
        b->setToolTip(tooltip);
    row->addWidget(b);
    return b;
}

// The colours are written into the style sheet as they are now, so a later change of colours needs
// a new box. An index of -1 shows no choice.
QComboBox *plainChoice(const QString &name, const QStringList &items, int current)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(current);
    c->setStyleSheet(QStringLiteral("QComboBox{background:%1;color:%2;border:none;padding:2px 6px;}"
                                    "QComboBox::drop-down{border:none;width:14px;}"
                                    "QComboBox QAbstractItemView{background:%1;color:%2;}")
                         .arg(MyColors::bg_white().name(), MyColors::text_black().name()));
    return c;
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

// Reads the table lines back as title and value pairs, at any depth under the frame. A line
// without a value gives an empty string, and a null frame gives an empty list.
QList<QPair<QString, QString>> tableRows(const QWidget *frame)
{
    QList<QPair<QString, QString>> out;
    if (!frame)
        return out;
    for (MyTableLine *l : frame->findChildren<MyTableLine *>())
        out.append({l->row().title, l->row().value.value_or(QString())});
    return out;
}

// The removal is copied into the handlers, since they run long after this call returns. A refusal
// stops before the sheet is closed, so the sheet stays open; otherwise the sheet closes and the
// question is asked.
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
                                     // The follow-up runs only when the removal reports success,
                                     // and may be left empty; the removal itself must be set.
                                     if (remove() && afterDelete)
                                         afterDelete();
                                 };
                                 MyPopup::dialogAlert(r.dialogTitle, o);
                             }};
}

// The text is given twice: the widget shows it wrapped, while the plain value stays readable for
// tableRows().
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

// Both out pointers must be non-null: they receive the column to add rows to and the widget that
// holds it, which the scroll area owns.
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

// The button is in no layout, so placeAddButton() has to position it. Its radius of 28 is half of
// the fixed 56, which makes it a circle.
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

QPushButton *pillButton(QWidget *page, const QString &text, MyIcons::Kind icon)
{
    auto *b = new QPushButton(text, page);
    const QColor fg = MyColors::textOn(MyColors::color_attention());
    b->setIcon(MyIcons::icon(icon, fg, 20));
    b->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:22px;padding:10px 18px;"
                       "font-weight:bold;}")
            .arg(MyColors::color_attention().name(), fg.name()));
    return b;
}

// Keeps the button 16 from the left and bottom edges: in a parent 600 high, a button of 56 gets y
// = 528. The position is computed once, so it has to be called again when the parent's height
// changes. Raising it keeps it above the rows.
void placeAddButton(QPushButton *button)
{
    if (!button)
        return;
    button->move(16, button->parentWidget()->height() - button->height() - 16);
    button->raise();
}

// The object name is also the style sheet's selector, so it must be a valid identifier; it keeps
// the background off child widgets with other names. A plain QWidget subclass paints that
// background only with WA_StyledBackground set.
ListTile::ListTile(const QString &objectName, std::function<void()> onOpen, std::function<void()> onMenu)
    : m_open(std::move(onOpen)), m_menu(std::move(onMenu))
{
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:6px;}").arg(objectName, MyColors::bg_white().name()));
    setCursor(Qt::PointingHandCursor);
}

// A right click without a menu does nothing and does not fall through to opening.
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
