/*
 * Shows a wait box on a layer that covers the host window and swallows mouse input. showOverlay
 * builds the widgets and returns a controller whose functions close the layer, change its text and
 * move its progress line. The shared Waiting keeps one such controller with a guarded pointer to
 * its layer, and treats the overlay as shown only while both are there. show reuses an overlay
 * that is up, while showCancellable replaces it.
 */
#include "ui/Waiting.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "ui/CommonUi.h"
#include "ui/MyText.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

WaitSpinner::WaitSpinner(QWidget *parent) : QWidget(parent)
{
    setFixedSize(36, 36);
    auto *t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms each make a full turn in about a second.
        m_angle = (m_angle + 30) % 360;
        update();
    });
    t->start(80);
}

void WaitSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(MyColors::color_attention(), 3, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree and grow counter-clockwise, so the negated start turns
    // the arc clockwise. The inset leaves room for the 3-pixel pen.
    p.drawArc(rect().adjusted(3, 3, -3, -3), -m_angle * 16, 270 * 16);
}

namespace {
// Covers its window, follows its size and absorbs every mouse event.
class WaitLayer : public QWidget
{
public:
    WaitLayer(QWidget *window, bool cancellable) : QWidget(window), m_cancellable(cancellable)
    {
        setObjectName(QStringLiteral("waitOverlay"));
        // Keeps mouse events that the layer does not handle from passing on to the window beneath.
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::NoFocus);
        setLayoutDirection(Qt::RightToLeft);
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    QWidget *box = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == parent() && e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // A child added to the window later would be stacked above the layer. The event arrives
        // while that child is still being constructed, so the raise waits for the event loop.
        if (o == parent() && e->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); });
        // The filter only watches; the window still handles its own events.
        return false;
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        // The box is a child of the layer, so its geometry and the event position share
        // coordinates. Clicks outside the box are absorbed without closing anything.
        if (m_cancellable && box && box->geometry().contains(e->position().toPoint()))
            Waiting::_shared().hide();
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
    void wheelEvent(QWheelEvent *e) override { e->accept(); }

private:
    bool m_cancellable;
};
} // namespace

Waiting &Waiting::_shared()
{
    static Waiting w;
    return w;
}

void Waiting::show(QWidget *context, bool canselable, const QString &text, bool showCircleProgress)
{
    // A second show changes the text alone: the first call's choice of spinner and cancelling
    // stays. If the window took the layer down with it, m_overlay is null and a new overlay is
    // built.
    if (m_controller && m_overlay) {
        m_controller->update(text);
        return;
    }
    m_controller = showOverlay(canselable, context, showCircleProgress, text);
    // Stays null when no window was found, so isShown is false and the next show tries again.
    m_overlay = m_controller->layer;
}

void Waiting::hide()
{
    if (m_controller)
        m_controller->close();
    m_controller.reset();
    m_overlay.clear();
}

void Waiting::showCancellable(QWidget *context, const QString &text, bool showCircleProgress,
                              std::function<void()> onCancel)
{
    // An overlay already up may lack the line and the button, which are made only when onCancel is
    // given, so it cannot be reused.
    hide();
    // Passing false for canselable means a click on the box does not close it; stopping goes
    // through the button.
    m_controller = showOverlay(false, context, showCircleProgress, text, std::move(onCancel));
    m_overlay = m_controller->layer;
}

void Waiting::setProgress(int done, int total)
{
    if (m_controller && m_overlay && m_controller->progress)
        m_controller->progress(done, total);
}

bool Waiting::isShown() const { return m_controller.has_value() && !m_overlay.isNull(); }

QWidget *Waiting::overlay() const { return m_overlay; }

LoadingScreenController Waiting::showOverlay(bool canselable, QWidget *context, bool showCircleProgress,
                                             const QString &text, std::function<void()> onCancel)
{
    QWidget *window = Common::hostWindow();
    if (!window && context)
        window = context->window();
    LoadingScreenController c;
    if (!window) {
        // Without a window the functions do nothing, so callers can use the controller without
        // testing them.
        c.close = [] { return true; };
        c.update = [](const QString &) { return true; };
        c.progress = [](int, int) {};
        return c;
    }
    auto *layer = new WaitLayer(window, canselable);
    auto *outer = new QVBoxLayout(layer);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("waitBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setMaximumSize(400, 400);
    box->setStyleSheet(QStringLiteral("#waitBox{background:%1;border:1px solid %2;border-radius:6px;}")
                           .arg(MyColors::color_primary_dark().name(), MyColors::color_attention().name()));
    // This covers the box's children too, so a click on the text or spinner reaches the layer,
    // which compares it with the box.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 16, 16, 16);
    col->addSpacing(16);
    if (showCircleProgress) {
        auto *spin = new WaitSpinner;
        spin->setObjectName(QStringLiteral("waitSpinner"));
        col->addWidget(spin, 0, Qt::AlignHCenter);
    }
    col->addSpacing(16);
    MyText::Options o;
    o.color = MyColors::text_always_white();
    o.align = Qt::AlignHCenter;
    auto *label = new MyText(text, o);
    label->setObjectName(QStringLiteral("waitText"));
    col->addWidget(label);
    QProgressBar *bar = nullptr;
    if (onCancel) {
        bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("waitProgress"));
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        // An empty range makes the bar run as a busy indicator.
        bar->setRange(0, 0);
        bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:2px;}"
                                          "QProgressBar::chunk{background:%2;border-radius:2px;}")
                               .arg(MyColors::color_primary().name(), MyColors::color_attention().name()));
        col->addSpacing(10);
        col->addWidget(bar);
        auto *cancel = new QPushButton(QStringLiteral("انصراف"));
        cancel->setObjectName(QStringLiteral("waitCancel"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %1;"
                                             "border-radius:6px;padding:4px 18px;}")
                                  .arg(MyColors::text_always_white().name()));
        QObject::connect(cancel, &QPushButton::clicked, cancel, [onCancel] { onCancel(); });
        col->addSpacing(10);
        col->addWidget(cancel, 0, Qt::AlignHCenter);
        // The box lets clicks through to the layer; the cancel button must take its own.
        box->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    outer->addStretch();
    outer->addWidget(box, 0, Qt::AlignCenter);
    outer->addStretch();
    layer->box = box;
    layer->show();
    layer->raise();

    // The controller's functions can outlive the widgets, for instance when the window is
    // destroyed first, so they hold guarded pointers and check them at each call.
    QPointer<QWidget> guard(layer);
    QPointer<MyText> text_(label);
    c.layer = layer;
    c.close = [guard] {
        if (guard) {
            // Hidden at once, because deleteLater waits for the event loop. That delay also lets
            // the layer close itself from its own mouse handler.
            guard->hide();
            guard->deleteLater();
        }
        return true;
    };
    c.update = [text_](const QString &t) {
        if (text_)
            text_->setText(t);
        return true;
    };
    QPointer<QProgressBar> bar_(bar);
    c.progress = [bar_](int done, int total) {
        // An overlay made without onCancel has no bar, and progress calls on it are ignored.
        if (!bar_)
            return;
        // Until the first step is known the line runs without an end.
        bar_->setRange(0, std::max(0, total));
        // Out-of-range steps are held at the ends: 7 of 5 shows as 5, and a negative total counts
        // as 0.
        bar_->setValue(std::clamp(done, 0, std::max(0, total)));
    };
    return c;
}
