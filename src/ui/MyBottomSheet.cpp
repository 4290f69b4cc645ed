/*
 * Shows an action menu as a dimming layer over the host window, holding a scroll area with one row
 * per item. show closes the sheet before it, looks for the control that opened it, fills the rows
 * and gives the layer what it needs to place itself: a strip at the bottom of a narrow window, a
 * panel by the opener in a wide one. An application-wide event filter remembers the last click for
 * openers that are no control. g_shown keeps the current layer, which closeShown hides and
 * deletes.
 */
#include "ui/MyBottomSheet.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>

namespace {
// Turns null by itself when Esc, a tap outside or the end of its window deletes the layer.
QPointer<QWidget> g_shown;

// A tappable row; it never closes its sheet by itself.
class SheetRow : public QWidget
{
public:
    explicit SheetRow(std::function<void()> onClick) : m_onClick(std::move(onClick))
    {
        setAttribute(Qt::WA_StyledBackground);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onClick)
            m_onClick();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && m_onClick)
            m_onClick();
        else if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && parentWidget())
            sheetFocusRow(parentWidget(), this, e->key() == Qt::Key_Down ? 1 : -1);
        else
            QWidget::keyPressEvent(e);
    }

public:
    // Moves the focus from `from` (none: from outside the rows) by `step` rows among the
    // focusable rows of `body`, keeping the row in view.
    static void sheetFocusRow(QWidget *body, QWidget *from, int step)
    {
        QList<QWidget *> rows;
        // Dividers and the header have no focus policy and drop out here.
        for (QWidget *w : body->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(body))
                rows << w;
        if (rows.isEmpty())
            return;
        const qsizetype at = rows.indexOf(from);
        // The ends stop the movement instead of wrapping: with 5 rows, a step of 1 from row 4
        // stays at 4. From outside, at is -1, and a step down takes row 0, a step up row 4.
        const qsizetype to =
            at < 0 ? (step > 0 ? 0 : rows.size() - 1) : std::clamp<qsizetype>(at + step, 0, rows.size() - 1);
        rows[to]->setFocus(Qt::TabFocusReason);
        // The scroll area puts its viewport between itself and the body, so it is searched for up
        // the parents.
        for (QWidget *up = body; up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                area->ensureWidgetVisible(rows[to], 0, 0);
                break;
            }
    }

private:
    std::function<void()> m_onClick;
};

// Wider than this the sheet is a panel of its own width beside what opened it, not a strip
// across the whole window.
constexpr int kPanelFrom = 720;
constexpr int kPanelMinWidth = 320, kPanelMaxWidth = 480, kPanelMargin = 8;

// Where a panel of `size` goes in a window of `area`: under the anchor when it fits there, else
// above it, else at the window's bottom; its right edge on the anchor's (the start side of a
// right-to-left page), kept inside the window.
QRect panelGeometry(const QRect &area, const QSize &size, const QRect &anchor)
{
    const QRect inner = area.adjusted(kPanelMargin, kPanelMargin, -kPanelMargin, -kPanelMargin);
    const int w = std::min(size.width(), inner.width());
    const int h = std::min(size.height(), inner.height());
    // QRect::right() is left + width - 1, hence the + 1: in a window 1000 wide, inner ends at 991,
    // and a panel 400 wide starts at 592. This corner position stays when the anchor is invalid.
    int x = inner.right() + 1 - w;
    int y = inner.bottom() + 1 - h;
    if (anchor.isValid()) {
        x = std::clamp(anchor.right() + 1 - w, inner.left(), inner.right() + 1 - w);
        // In a window 800 high, a sheet of 300 under an anchor spanning 560 to 599 would end at
        // 900, past the limit of 792, so it goes above, at 260. If neither side fits, y keeps the
        // bottom position.
        if (anchor.bottom() + 1 + h <= inner.bottom() + 1)
            y = anchor.bottom() + 1;
        else if (anchor.top() - h >= inner.top())
            y = anchor.top() - h;
    }
    return {x, y, w, h};
}

// The last input the program took: a click opens a sheet at the click when no control holds it
// (a row of a list, a right click on a card), a key at the focused control or the bottom.
class SheetInputWatch : public QObject
{
public:
    bool lastWasClick = false;
    QPoint clickAt; // global

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            lastWasClick = true;
            clickAt = static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
            break;
        case QEvent::KeyPress:
            lastWasClick = false;
            break;
        default:
            break;
        }
        // The filter only watches; returning true would swallow the program's input.
        return false;
    }
};

SheetInputWatch *sheetInputWatch()
{
    static QPointer<SheetInputWatch> watch;
    QCoreApplication *app = QCoreApplication::instance(); // a test may run without widgets
    // The watch is a child of the application, so it goes with it, the QPointer turns null, and a
    // later application gets a new filter.
    if (!watch && app) {
        watch = new SheetInputWatch;
        watch->setParent(app);
        app->installEventFilter(watch);
    }
    return watch;
}

void installSheetInputWatch() { sheetInputWatch(); }

class SheetLayer : public QWidget
{
public:
    explicit SheetLayer(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("bottomSheetLayer"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#bottomSheetLayer{background:#66000000;}"));
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    QScrollArea *sheet = nullptr;
    int wantedHeight = 0;
    QPointer<QWidget> anchor;
    std::optional<QPoint> clickAt; // in the window, when no control opened the sheet

    // A strip along the bottom in a narrow window; a panel by what opened the sheet in a wide one.
    void place()
    {
        if (!sheet)
            return;
        // In a window 600 high the sheet gets at most 576, which leaves some of the layer free to
        // tap; below 124 the floor of 100 takes over. A longer body scrolls.
        const int room = std::max(100, height() - 24);
        const int h = std::min(wantedHeight, room);
        if (width() <= kPanelFrom) {
            sheet->setGeometry(0, height() - h, width(), h);
            return;
        }
        const int natural = sheet->widget() ? sheet->widget()->sizeHint().width() + 2 : kPanelMinWidth;
        const QSize size(std::clamp(natural, kPanelMinWidth, kPanelMaxWidth), h);
        QRect at;
        // Checked at each placement, as a resize can come after the opener was hidden or deleted.
        // show sets clickAt only when it found no anchor, so a lost anchor leaves the rectangle
        // invalid and the panel in the bottom right corner.
        if (anchor && anchor->isVisible() && anchor->window() == parentWidget())
            at = QRect(anchor->mapTo(parentWidget(), QPoint(0, 0)), anchor->size());
        else if (clickAt)
            at = QRect(*clickAt, QSize(1, 1));
        sheet->setGeometry(panelGeometry(rect(), size, at));
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == parent() && e->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            place();
        }
        return false;
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        // A release on a divider, which handles no mouse events, climbs up to the layer too, so
        // the position has to be tested.
        if (sheet && !sheet->geometry().contains(e->position().toPoint()))
            deleteLater();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Other keys end here as well: the event stays accepted and does not travel on to the
        // window.
        if (e->key() == Qt::Key_Escape)
            deleteLater();
        else if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && sheet && sheet->widget())
            SheetRow::sheetFocusRow(sheet->widget(), nullptr, e->key() == Qt::Key_Down ? 1 : -1);
    }
};
} // namespace

// The row comes back without a parent; the layout in show gives it one. A checkBox or iconWidget
// becomes a child of the row and is deleted with the sheet, so an item holding one serves a single
// show. A checkBox row uses only the title of the other fields.
QWidget *MyBottomSheet::createRow(const BottomSheetStruct &row)
{
    if (row.checkBox) {
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("sheetRow"));
        holder->setMinimumHeight(44);
        auto *l = Boxes::row(holder, {8, 2, 8, 2});
        MyCheckBox::Options o = row.checkBox->options();
        o.text = row.title;
        o.color = QColor(Qt::white);
        o.checkColor = MyColors::color_attention();
        row.checkBox->setOptions(o);
        l->addWidget(row.checkBox);
        l->addStretch();
        return holder;
    }
    // With an empty function the tests of m_onClick fail, so an onClick set on a header is never
    // called.
    auto *w = new SheetRow(row.header ? std::function<void()>() : row.onClick);
    w->setObjectName(row.header ? QStringLiteral("sheetHeader") : QStringLiteral("sheetRow"));
    if (row.header) {
        w->setFocusPolicy(Qt::NoFocus);
        w->setCursor(Qt::ArrowCursor);
    }
    w->setLayoutDirection(Qt::RightToLeft);
    w->setMinimumHeight(44);
    const QColor fg = row.selected ? MyColors::color_attention() : QColor(Qt::white);
    QColor bg = row.selected ? MyColors::bg_light() : MyColors::color_primary_dark();
    // Alpha runs to 255, so 20 leaves a tint of about 8 percent.
    if (row.selected)
        bg.setAlpha(20);
    // HexArgb keeps the alpha that a plain name() would drop. The id selector keeps the background
    // off the child widgets, and a header, named sheetHeader, never matches the focus rule.
    w->setStyleSheet(QStringLiteral("#%3{background:%1;}#sheetRow:focus{background:%2;}")
                         .arg(bg.name(QColor::HexArgb), MyColors::hint().name(), w->objectName()));
    w->setProperty("rowBackground", bg);
    w->setProperty("rowForeground", fg);
    auto *l = Boxes::row(w, {0, 2, 8, 2}, 0);
    // Without a colour the bar still takes its 3 pixels, so the titles of all such rows line up.
    auto *bar = new QWidget;
    bar->setFixedWidth(3);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background:%1;")
                           .arg(row.barColor ? row.barColor->name(QColor::HexArgb) : QStringLiteral("transparent")));
    l->addWidget(bar);
    l->addSpacing(4);
    if (row.icon) {
        auto *ic = new QLabel;
        ic->setPixmap(MyIcons::icon(*row.icon, fg, 18).pixmap(18, 18));
        l->addWidget(ic);
    }
    if (row.iconWidget)
        l->addWidget(row.iconWidget);
    l->addSpacing(12);
    MyText::Options t;
    t.color = fg;
    t.bold = row.header;
    auto *title = new MyText(row.title, t);
    title->setObjectName(QStringLiteral("sheetRowTitle"));
    if (row.subtitle.isEmpty()) {
        l->addWidget(title, 1);
    } else {
        auto *lines = Boxes::column(nullptr, {0, 4, 0, 4}, 0);
        lines->addWidget(title);
        MyText::Options small;
        small.color = QColor(fg.red(), fg.green(), fg.blue(), 190);
        small.size = 11;
        auto *sub = new MyText(row.subtitle, small);
        sub->setObjectName(QStringLiteral("sheetRowSubtitle"));
        lines->addWidget(sub);
        l->addLayout(lines, 1);
    }
    if (row.endIcon) {
        auto *mark = new QLabel;
        mark->setObjectName(QStringLiteral("sheetRowEndIcon"));
        mark->setPixmap(MyIcons::icon(*row.endIcon, fg, 18).pixmap(18, 18));
        l->addWidget(mark);
        l->addSpacing(8);
    }
    return w;
}

QWidget *MyBottomSheet::show()
{
    QWidget *window = Common::hostWindow();
    if (!window && m_context)
        window = m_context->window();
    if (!window)
        return nullptr;
    // This has to come before the search for the anchor: the old layer covers the window, and
    // widgetAt would find it instead of the control beneath.
    closeShown();
    // What opened the sheet: the control under the pointer (the button holding it, or the row)
    // or, from the keyboard, the focused one; a whole page is no anchor.
    auto control = [window](QWidget *w) -> QWidget * {
        if (!w || w->window() != window)
            return nullptr;
        for (QWidget *up = w; up && up != window; up = up->parentWidget())
            if (qobject_cast<QAbstractButton *>(up))
                return up;
        // Both sides must exceed half the window: at 1000 by 800, a list row of 900 by 48 is still
        // an anchor, a page of 900 by 700 is not.
        const bool page = w->width() * 2 > window->width() && w->height() * 2 > window->height();
        return page || w == window ? nullptr : w;
    };
    QWidget *anchor = control(QApplication::widgetAt(QCursor::pos()));
    if (!anchor)
        anchor = control(QApplication::focusWidget());
    auto *layer = new SheetLayer(window);
    auto *sheet = new QScrollArea(layer);
    sheet->setObjectName(QStringLiteral("bottomSheet"));
    sheet->setWidgetResizable(true);
    sheet->setFrameShape(QFrame::NoFrame);
    sheet->setStyleSheet(
        QStringLiteral("#bottomSheet,#bottomSheetBody{background:%1;}").arg(MyColors::color_primary_dark().name()));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("bottomSheetBody"));
    body->setLayoutDirection(Qt::RightToLeft);
    auto *rows = Boxes::column(body, {0, 8, 0, 8}, 0);
    for (const BottomSheetStruct &item : std::as_const(m_items)) {
        rows->addWidget(createRow(item));
        auto *div = new QWidget;
        div->setFixedHeight(1);
        div->setAttribute(Qt::WA_StyledBackground);
        div->setStyleSheet(QStringLiteral("background:#0DE3E3E3;margin:0 5px;"));
        rows->addWidget(div);
    }
    sheet->setWidget(body);
    layer->sheet = sheet;
    layer->wantedHeight = body->sizeHint().height() + 2;
    layer->anchor = anchor;
    // The click is the second choice, used only without an anchor and when no key came after it. A
    // click outside this window is dropped, which leaves the panel in the corner.
    if (SheetInputWatch *watch = sheetInputWatch(); !anchor && watch && watch->lastWasClick) {
        const QPoint at = window->mapFromGlobal(watch->clickAt);
        if (window->rect().contains(at))
            layer->clickAt = at;
    }
    layer->place();
    layer->show();
    layer->raise();
    // With the focus on the layer, Esc and the first arrow key reach its keyPressEvent; no row is
    // focused until then.
    layer->setFocus();
    g_shown = layer;
    return layer;
}

// Runs as the application object is constructed; a watch first installed by show would miss the
// click that opened the first sheet.
Q_COREAPP_STARTUP_FUNCTION(installSheetInputWatch)

void MyBottomSheet::closeShown()
{
    if (g_shown) {
        g_shown->hide();
        // A row's onClick may call this while its own mouse or key handler is still running, so
        // the deletion waits for the event loop; hide takes the sheet off the screen at once.
        g_shown->deleteLater();
    }
    // The pointer would stay set until the deferred deletion, and shown() would return a sheet
    // already closed.
    g_shown.clear();
}

QWidget *MyBottomSheet::shown() { return g_shown; }
