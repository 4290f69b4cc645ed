/*
 * Builds the dialogs that cover a host window without blocking the caller. A MyPopup routine
 * assembles a title row and a body, hands them to MyPopupDialog::setContent(), sets the handlers
 * and then calls open(), which adds the dialog to a shared list kept in order of opening. That
 * list tells which dialog is topmost, both for the application-wide key filter and for
 * closeTopmost(). Closing goes through dismiss(), which takes the dialog off the list, gives the
 * focus back and leaves the onDismiss handler and the deletion to the event loop. The panel is
 * placed by relayout() on opening, on resizing and when an anchor is set.
 */
#include "ui/MyPopup.h"

#include "core/MyColors.h"
#include "core/S.h"
#include "ui/MyNavi.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QList<QPointer<MyPopupDialog>> &openList()
{
    // Oldest first: open() appends, dismiss() and the destructor remove. An entry turns null when
    // its dialog is destroyed, so readers test it before use.
    static QList<QPointer<MyPopupDialog>> list;
    return list;
}

MyPopupDialog *topmostOpen()
{
    // Walks back from the newest entry. A dialog in a hidden window is passed over and takes no
    // keys, though MyPopup::openDialogs() still counts it.
    const QList<QPointer<MyPopupDialog>> &list = openList();
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (*it && !(*it)->isDismissed() && (*it)->isVisible())
            return *it;
    return nullptr;
}

// While a dialog is open over a window, the keys typed anywhere else in that window are the
// dialog's: Esc and Enter reach the topmost dialog even when the focus was left on the page
// beneath (a page that closed as the dialog opened hands its focus down), and the page's own
// keys and shortcuts stay silent. Other windows (a file dialog opened from the dialog) keep
// their keys.
class PopupKeyGuard : public QObject
{
public:
    static void ensure()
    {
        static PopupKeyGuard *guard = [] {
            auto *g = new PopupKeyGuard;
            qApp->installEventFilter(g);
            return g;
        }();
        (void)guard;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease)
            return false;
        // An application filter also sees events sent to QWindow objects, which are not widgets.
        // Those pass, and the key comes by again when it is delivered to the focused widget.
        auto *target = qobject_cast<QWidget *>(watched);
        if (!target)
            return false;
        MyPopupDialog *dialog = topmostOpen();
        // Keys aimed at the dialog or its children go their normal way. This also lets the copy
        // sent below through: it re-enters this filter with the dialog as its target and would
        // otherwise be sent again without end.
        if (!dialog || target == dialog || dialog->isAncestorOf(target) || target->window() != dialog->window())
            return false;
        if (type == QEvent::ShortcutOverride) {
            // An accepted override makes Qt deliver the key as a plain KeyPress instead of
            // triggering a shortcut. That press then arrives here too and is handled below.
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // sendEvent() handles the copy at once and does not take it over, so it can live
                // on the stack. The auto-repeat flag goes along because keyPressEvent() ignores a
                // held Enter.
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                               key->count());
                QCoreApplication::sendEvent(dialog, &copy);
            }
        }
        return true;
    }
};

// Every text of a dialog is made here. The program's own markup is styled; anything else, HTML
// from data included, is shown as it stands.
MyText *makeText(const QString &text, qreal size, bool bold)
{
    MyText::Options o;
    o.bold = bold;
    o.size = size;
    o.color = MyColors::text_always_white();
    auto *label = new MyText(text, o);
    label->setWordWrap(true);
    label->setAutoFillBackground(false);
    return label;
}

QPixmap tinted(const QIcon &icon, int size, const QColor &color)
{
    QPixmap pixmap = icon.pixmap(QSize(size, size));
    if (pixmap.isNull())
        return pixmap;
    QPainter p(&pixmap);
    // SourceIn keeps the alpha of the glyph's pixels and replaces their colour, so the shape and
    // its smooth edges survive.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pixmap.rect(), color);
    return pixmap;
}

QWidget *makeTitle(const QString &title, const QIcon &icon, int radius, qreal pointSize, bool withCircle = true)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!withCircle) {
        QLabel *text = makeText(title, pointSize, true);
        text->setObjectName(QStringLiteral("popupTitle"));
        layout->addWidget(text, 1);
        return row;
    }

    auto *circle = new QLabel;
    circle->setObjectName(QStringLiteral("popupTitleIcon"));
    const qreal ratio = qApp->devicePixelRatio();
    // Drawn at the screen's pixel density: radius 12 at a ratio of 2 gives a pixmap of 48 by 48
    // pixels that painter and label treat as 24 by 24.
    QPixmap disc(QSize(radius * 2, radius * 2) * ratio);
    disc.setDevicePixelRatio(ratio);
    disc.fill(Qt::transparent);
    {
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(MyColors::color_attention());
        p.drawEllipse(QRectF(0, 0, radius * 2, radius * 2));
        if (!icon.isNull()) {
            const QPixmap glyph = tinted(icon, 15, MyColors::color_primary_dark());
            // Half of the 15 pixel glyph is 7.5, so with radius 12 it runs from 4.5 to 19.5,
            // centred in the 24 pixel disc.
            p.drawPixmap(QPointF(radius - 7.5, radius - 7.5), glyph);
        }
    }
    circle->setPixmap(disc);
    circle->setFixedSize(radius * 2, radius * 2);
    layout->addWidget(circle, 0, Qt::AlignTop);

    QLabel *text = makeText(title, pointSize, true);
    text->setObjectName(QStringLiteral("popupTitle"));
    layout->addWidget(text, 1);
    return row;
}

QPushButton *makeButton(const QString &text, const QString &objectName,
                        const QColor &background = MyColors::color_attention(),
                        const QColor &foreground = MyColors::color_primary_dark())
{
    // "&" would otherwise be taken as a shortcut marker.
    auto *button = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    // Enter belongs to the dialog (it confirms), never to whichever button has the focus.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::font(14, true));
    // A radius of 18 is half the minimum height of 36, which rounds the ends fully. name() yields
    // #RRGGBB, so an alpha in the given colours is dropped.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: 18px; min-height: 36px; padding: 0 14px; }"
                                         "QPushButton:pressed { background: %3; }")
                              .arg(background.name(), foreground.name(), background.darker(115).name()));
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------

MyPopupDialog::MyPopupDialog(QWidget *host) : QWidget(host), m_host(host)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    if (host) {
        // A child widget is not resized with its parent unless a layout holds it, so the dialog
        // watches the host's resize events in eventFilter().
        host->installEventFilter(this);
        setGeometry(host->rect());
    } else {
        setWindowTitle(S::app_name());
        resize(520, 420);
    }

    m_panel = new QFrame(this);
    // The selector below matches this name, which keeps the background and the rounding on the
    // panel and off its child widgets.
    m_panel->setObjectName(QStringLiteral("popupPanel"));
    m_panel->setStyleSheet(QStringLiteral("#popupPanel { background: %1; border-radius: 20px; }")
                               .arg(MyColors::color_primary_dark().name()));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    // The body alone goes inside the scroll area. setContent() puts the title above it, where it
    // stays in view while a long body scrolls.
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The panel's style sheet makes the style paint the scroll area's viewport with the light
    // base colour unless it is told otherwise; the dialog body sits on the dark panel.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport,"
                       " QScrollArea > QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }"));
    layout->addWidget(m_scroll);
}

MyPopupDialog::~MyPopupDialog()
{
    // Also reached without dismiss(), when the host is destroyed and takes its child dialogs
    // along. The onDismiss handler does not run on that path.
    openList().removeAll(this);
    openList().removeAll(nullptr);
}

void MyPopupDialog::setContent(QWidget *title, QWidget *body, int minBodyWidth, int maxBodyWidth)
{
    // relayout() measures both widgets and does nothing while either is null, so this call comes
    // before open(). The panel's layout and the scroll area take the widgets over.
    m_title = title;
    m_body = body;
    m_minBodyWidth = minBodyWidth;
    m_maxBodyWidth = maxBodyWidth;
    auto *layout = static_cast<QVBoxLayout *>(m_panel->layout());
    layout->insertWidget(0, title);
    body->setAutoFillBackground(false);
    m_scroll->setWidget(body);
}

void MyPopupDialog::open()
{
    PopupKeyGuard::ensure();
    // Has to be read before the setFocus() at the end, or the dialog would record itself.
    m_previousFocus = QApplication::focusWidget();
    openList().append(this);
    relayout();
    show();
    raise();
    if (!m_host)
        activateWindow();
    setFocus(Qt::PopupFocusReason);
}

void MyPopupDialog::dismiss()
{
    if (m_dismissed)
        return;
    // Set before anything else: hiding and moving the focus run other event handlers, and a second
    // dismiss() from one of them must return at once.
    m_dismissed = true;
    openList().removeAll(this);
    hide();
    // Restored after hide(), because hiding the focused widget makes Qt move the focus by itself.
    // The QPointer is null if the earlier widget is gone.
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // The timer is bound to qApp, as one bound to this dialog would be dropped if the deletion
    // came first. The handler is moved out so that it does not depend on the object's life.
    if (auto onDismiss = std::move(m_onDismiss)) {
        // After the action that closed the dialog, as the callers expect.
        QTimer::singleShot(0, qApp, std::move(onDismiss));
    }
    // dismiss() often runs inside the dialog's own click or key handler, so the object must
    // outlive the current call. dialogAlert() relies on this when it calls runWork() right after
    // dismiss().
    deleteLater();
}

void MyPopupDialog::runWork(const std::function<void()> &work,
                            const std::function<void(std::function<void()>)> &asyncWork)
{
    // With both given, asyncWork is the one that runs. With neither, the flag stays untouched and
    // the dialog never counts as busy.
    if (m_working || (!work && !asyncWork))
        return;
    m_working = true;
    QPointer<MyPopupDialog> self(this);
    if (asyncWork) {
        // The callback may come after the dialog has been deleted; the QPointer is then null and
        // nothing is written. Until it comes, isWorking() stays true.
        asyncWork([self] {
            if (self)
                self->m_working = false;
        });
        return;
    }
    work();
    // work() may destroy the dialog, for example by running an event loop of its own, so the
    // member is touched only after this test.
    if (self)
        self->m_working = false;
}

bool MyPopupDialog::event(QEvent *event)
{
    // While a dialog has the focus, the screens' shortcuts (save, print, leave) stay silent.
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt passes an unaccepted override from a child up to its parents, so keys typed in the
        // dialog's own fields are caught here as well. PopupKeyGuard covers the widgets outside
        // the dialog.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool MyPopupDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The new geometry brings a resizeEvent(), and with it relayout(). The host still handles its
    // own event.
    if (watched == m_host && event->type() == QEvent::Resize)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}

void MyPopupDialog::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Holding Enter down confirms once. The key is accepted even when it does nothing, so it
        // does not travel on to the host.
        if (!event->isAutoRepeat() && m_onEnter)
            m_onEnter();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        // Esc obeys the same switch as a click outside. When it may not close the dialog it is
        // still accepted and stops here.
        if (m_outsideCloses)
            dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MyPopupDialog::mousePressEvent(QMouseEvent *event)
{
    // Remembers where the press began: a drag that starts in the panel, such as selecting text,
    // and ends on the dimmed area must not close the dialog.
    m_pressedOutside = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void MyPopupDialog::mouseReleaseEvent(QMouseEvent *event)
{
    const bool outside = !m_panel->geometry().contains(event->position().toPoint());
    if (outside && m_pressedOutside && m_outsideCloses)
        dismiss();
    m_pressedOutside = false;
    event->accept();
}

void MyPopupDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // An alpha of 138 out of 255 darkens the window beneath by about 54 percent.
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void MyPopupDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MyPopupDialog::relayout()
{
    if (!m_body || !m_title)
        return;
    // A window of 600 by 400 leaves a free area of 520 by 352. Less the side margins of 20 each,
    // maxInner is 480.
    const QRect avail = rect().adjusted(40, 24, -40, -24);
    const QMargins m = m_panel->layout()->contentsMargins();
    const int spacing = m_panel->layout()->spacing();
    const int maxInner = std::max(1, avail.width() - m.left() - m.right());
    // The body's wish is held between the two limits, then the window has the last word. A wish of
    // 500 with limits 280 and 420 gives 420, but in a window 360 wide maxInner is 240 and the
    // width drops to that, below the minimum.
    int width = std::clamp(m_body->sizeHint().width(), m_minBodyWidth, m_maxBodyWidth);
    width = std::min(width, maxInner);
    // Wrapped text grows taller as it gets narrower, so its height is asked for at the chosen
    // width. The size hint serves widgets whose height does not depend on the width.
    const auto heightAt = [](QWidget *w, int width) {
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    };
    const int titleHeight = heightAt(m_title, width);
    const int bodyHeight = heightAt(m_body, width);
    // A title of 24 and a body of 200 want 20 + 24 + 12 + 200 + 16 = 272, which fits in 352. A
    // body of 400 wants 472, so the panel is cut to 352 and the body scrolls.
    const int wanted = m.top() + titleHeight + spacing + bodyHeight + m.bottom();
    const int height = std::max(1, std::min(wanted, avail.height()));
    // When the whole body fits there is no scroll bar: the scroll area would otherwise decide on
    // one from the body's height at the narrow width it has before it is placed, and a text that
    // fits at the full width then wraps into the room the bar takes and keeps the bar for good.
    m_scroll->setVerticalScrollBarPolicy(wanted > height ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    int panelWidth = width + m.left() + m.right();
    // Room for the scroll bar is added to the panel, as far as the free area allows, so that the
    // body keeps the width its height was measured at.
    if (wanted > height)
        panelWidth =
            std::min(panelWidth + m_scroll->verticalScrollBar()->sizeHint().width(), std::max(1, avail.width()));
    QRect geometry(0, 0, panelWidth, height);
    geometry.moveCenter(rect().center());
    if (m_anchor && m_anchor->isVisible()) {
        // Under the button, at the side of the window the button stands on.
        const QRect a(mapFromGlobal(m_anchor->mapToGlobal(QPoint(0, 0))), m_anchor->size());
        // In a window 400 high with a panel of 200, a button ending at 100 puts the top at 104.
        // One ending at 300 would put it at 304, so the top moves up to 399 - 8 - 200 = 191.
        const int top = std::max(avail.top(), std::min(a.bottom() + 4, rect().bottom() - 8 - height));
        geometry.moveTop(std::max(0, top));
        if (a.center().x() < rect().center().x())
            geometry.moveLeft(std::max(8, a.left()));
        else
            geometry.moveRight(std::min(rect().right() - 8, a.right()));
        geometry.setHeight(std::min(height, rect().bottom() - 8 - geometry.top()));
    } else if (m_anchorRect) {
        // Beside the anchor: on its left when there is room (the text runs right to left),
        // else on its right, else over it; level with its top, within the free area.
        const QRect a(mapFromGlobal(m_anchorRect->topLeft()), m_anchorRect->size());
        // Take a window 600 wide, free from 40 to 559, and a panel of 300. A cell from 400 to 459
        // gives 92, on its left. A cell from 100 to 159 gives -208, so the right side is tried,
        // and 168 is taken as it does not exceed 259. A cell from 200 to 259 would need 268 there,
        // so the panel is centred over it.
        int x = a.left() - 8 - panelWidth;
        if (x < avail.left())
            x = a.right() + 9 <= avail.right() - panelWidth ? a.right() + 9 : a.center().x() - panelWidth / 2;
        // std::clamp needs a lower bound that does not exceed the upper one. The inner std::max
        // keeps that true when the panel fills the free area: 559 - 520 = 39 is raised to 40.
        geometry.moveTopLeft({std::clamp(x, avail.left(), std::max(avail.left(), avail.right() - panelWidth)),
                              std::clamp(a.top(), avail.top(), std::max(avail.top(), avail.bottom() - height))});
    }
    m_panel->setGeometry(geometry);
}

void MyPopupDialog::setAnchor(QWidget *anchor)
{
    m_anchor = anchor;
    // Lets the panel shrink to a short body; the maximum still holds. setContent() overwrites this
    // value, so the anchor has to be set after it.
    m_minBodyWidth = 0;
    relayout();
}

void MyPopupDialog::setAnchorRect(const QRect &globalRect)
{
    // An invalid rectangle clears the anchor, and the panel is centred again. A visible anchor
    // widget takes precedence over the rectangle.
    m_anchorRect = globalRect.isValid() ? std::optional<QRect>(globalRect) : std::nullopt;
    relayout();
}

// ---------------------------------------------------------------------------------------------

namespace MyPopup {

QWidget *dialogHost()
{
    // The last choice can be null when no window of the program is active; the dialog then becomes
    // a window of its own.
    if (MyNavi *navi = MyNavi::navi())
        return navi->window();
    if (QWidget *window = Common::hostWindow())
        return window;
    return QApplication::activeWindow();
}

QIcon TitleIcon::resolve(Glyph fallback) const
{
    if (m_none)
        return QIcon();
    if (m_icon)
        return *m_icon;
    // The black does not show in the title: makeTitle() passes the icon through tinted(), which
    // keeps its shape and replaces the colour.
    return MyIcons::icon(m_glyph.value_or(fallback), Qt::black, 15);
}

Glyph TitleIcon::forTitle(const QString &title, Glyph otherwise)
{
    // The whole title has to equal one of the words. A longer title that merely contains one gets
    // the caller's fallback.
    const bool notice =
        title == QStringLiteral("توجه") || title == QStringLiteral("هشدار") || title == QStringLiteral("خطا");
    return notice ? Glyph::Warning : otherwise;
}

MyPopupDialog *dialogAlert(const QString &title, AlertOptions options)
{
    auto *dialog = new MyPopupDialog(dialogHost());
    QPointer<MyPopupDialog> self(dialog);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (options.extraWidget)
        column->addWidget(options.extraWidget);
    MyText *desc = makeText(options.desc, 14, false);
    if (options.plainDesc) {
        // Changes one flag on a copy of the label's options, which keeps the size and colour set
        // by makeText().
        MyText::Options plain = desc->options();
        plain.plain = true;
        desc->setOptions(plain);
    }
    desc->setObjectName(QStringLiteral("popupDesc"));
    desc->setContentsMargins(8, 8, 8, 8);
    column->addWidget(desc);
    column->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const bool closeAfter = options.closePopupAfterClick;
    auto *yes = options.yes_color
                    ? makeButton(options.yes.isEmpty() ? S::yes() : options.yes, QStringLiteral("popupYes"),
                                 *options.yes_color, MyColors::textOn(*options.yes_color))
                    : makeButton(options.yes.isEmpty() ? S::yes() : options.yes, QStringLiteral("popupYes"));
    buttons->addWidget(yes, 1);
    QObject::connect(yes, &QPushButton::clicked, dialog,
                     [self, closeAfter, work = options.yes_work, async = options.yes_work_async] {
                         // A click during running work is dropped before dismiss(), so it neither
                         // closes the dialog nor starts the work again.
                         if (!self || self->isWorking())
                             return;
                         // Closed before the work runs, so the focus is already back when the work
                         // opens another dialog.
                         if (closeAfter)
                             self->dismiss();
                         self->runWork(work, async);
                     });
    // A question the user may close also says so: a delete question with «بله» alone leaves a
    // desktop user only Esc or a click outside, which nothing on the dialog shows.
    const bool wayOut = !options.no_work && options.canselable && options.desc.trimmed().endsWith(QChar(0x061F));
    // The text is trimmed and tested for the Arabic question mark, U+061F; a Latin one does not
    // count. An empty lambda is still a set function, so the second button gets built below.
    if (wayOut)
        options.no_work = [] {};
    if (options.no_work) {
        // The way out is not the accent: the two answers look apart.
        const QColor quiet = MyColors::color_primary_dark().lighter(170);
        const QString noText = !options.no.isEmpty() ? options.no : wayOut ? QStringLiteral("خیر") : S::no();
        auto *no = makeButton(noText, QStringLiteral("popupNo"), quiet, MyColors::textOn(quiet));
        buttons->addWidget(no, 1);
        QObject::connect(no, &QPushButton::clicked, dialog, [self, closeAfter, work = options.no_work] {
            if (!self || self->isWorking())
                return;
            if (closeAfter)
                self->dismiss();
            self->runWork(work, {});
        });
    }
    column->addLayout(buttons);
    if (options.extraBtns)
        column->addWidget(options.extraBtns);

    // Without an icon of its own a notice carries the warning sign and a question the question
    // mark: a check mark would say that something went well.
    dialog->setContent(
        makeTitle(title, options.title_icon.resolve(TitleIcon::forTitle(title, MyIcons::Kind::Help)), 12, 16), body,
        280, 420);
    dialog->setOutsideClickCloses(options.canselable);
    dialog->setEnterHandler(
        [self, cancelable = options.canselable, closeAfter, work = options.yes_work, async = options.yes_work_async] {
            if (!self)
                return;
            if (cancelable && !self->isDismissed())
                self->dismiss();
            if (closeAfter && (work || async))
                self->runWork(work, async);
        });
    dialog->setOnDismiss(std::move(options.onDismiss));
    dialog->open();
    return dialog;
}

MyPopupDialog *message(const QString &title, MessageOptions options)
{
    // No no_work is passed, yet a closable message whose text ends in the Arabic question mark
    // still gets the second button from dialogAlert().
    return dialogAlert(title, {.desc = options.desc,
                               .yes = options.yes.isEmpty() ? S::ok() : options.yes,
                               .yes_work = std::move(options.onClick),
                               .title_icon = options.title_icon.given() ? options.title_icon
                                             // A message that something went well is no warning,
                                             // whatever its title says.
                                             : options.desc.contains(QStringLiteral("با موفقیت"))
                                                 ? TitleIcon(MyIcons::Kind::Check)
                                                 : TitleIcon(TitleIcon::forTitle(title, MyIcons::Kind::Info)),
                               .canselable = options.canselable,
                               .onDismiss = std::move(options.onDismiss),
                               .plainDesc = options.plainDesc});
}

MyPopupDialog *noIntenet()
{
    return dialogAlert(S::error(),
                       {.desc = QStringLiteral("خطا در برقراری ارتباط. لطفا اتصال اینترنت را بررسی نمایید."),
                        .yes = S::ok(),
                        .title_icon = MyIcons::Kind::NoInternet});
}

MyPopupDialog *noPermision()
{
    return dialogAlert(QStringLiteral("دسترسی محدود"),
                       {.desc = QStringLiteral("دسترسی به این بخش محدود می‌باشد."),
                        .yes = S::ok(),
                        .title_icon = MyIcons::Kind::Close});
}

MyPopupDialog *listAlert(const QList<QWidget *> &rows, ListOptions options)
{
    auto *dialog = new MyPopupDialog(dialogHost());
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(15);
    if (!options.desc.isEmpty()) {
        MyText *desc = makeText(options.desc, 12, false);
        desc->setObjectName(QStringLiteral("popupDesc"));
        desc->setContentsMargins(8, 8, 8, 8);
        column->addWidget(desc);
    }
    column->addSpacing(10);
    for (QWidget *row : rows) {
        if (row)
            column->addWidget(row);
    }
    column->addSpacing(10);
    dialog->setContent(
        makeTitle(options.title,
                  options.title_icon.resolve(TitleIcon::forTitle(options.title, MyIcons::Kind::ListLines)), 10, 17),
        body, 280, 500);
    // No Enter handler is set, so an Enter that reaches this dialog is swallowed without effect.
    dialog->setOutsideClickCloses(true);
    dialog->open();
    return dialog;
}

MyPopupDialog *listAlert(const QList<BottomSheetStruct> &rows, ListOptions options)
{
    QList<QWidget *> made;
    made.reserve(rows.size());
    for (const BottomSheetStruct &row : rows)
        made.append(MyBottomSheet::createRow(row));
    return listAlert(made, std::move(options));
}

MyPopupDialog *panel(const QString &title, QWidget *body, int width, bool canselable, std::optional<Glyph> titleIcon)
{
    auto *dialog = new MyPopupDialog(dialogHost());
    body->setFixedWidth(width);
    QWidget *titleRow = nullptr;
    // relayout() gives up without a title widget, so an empty title still needs one, with no
    // height.
    if (title.isEmpty()) {
        titleRow = new QWidget;
        titleRow->setFixedHeight(0);
    } else {
        titleRow = titleIcon ? makeTitle(title, MyIcons::icon(*titleIcon, Qt::black, 15), 12, 16)
                             : makeTitle(title, QIcon(), 12, 16, false);
    }
    // Equal limits leave the clamp in relayout() one result, the body's own fixed width.
    dialog->setContent(titleRow, body, width, width);
    dialog->setOutsideClickCloses(canselable);
    dialog->open();
    return dialog;
}

MyPopupDialog *dialogOf(QWidget *inside)
{
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<MyPopupDialog *>(w))
            return dialog;
    }
    return nullptr;
}

QList<MyPopupDialog *> openDialogs()
{
    // A copy, so a caller can dismiss dialogs while going through it although that changes the
    // shared list.
    QList<MyPopupDialog *> out;
    for (const QPointer<MyPopupDialog> &d : openList()) {
        if (d && !d->isDismissed())
            out.append(d);
    }
    return out;
}

MyPopupDialog *topmost()
{
    const QList<MyPopupDialog *> open = openDialogs();
    return open.isEmpty() ? nullptr : open.last();
}

bool closeTopmost()
{
    // The dialog is closed even when Esc and outside clicks may not close it. False means there
    // was none to close.
    MyPopupDialog *dialog = topmost();
    if (!dialog)
        return false;
    dialog->dismiss();
    return true;
}

} // namespace MyPopup
