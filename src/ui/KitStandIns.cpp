/*
 * Draws small icons from text symbols and shows dialogs as a child widget that covers the window
 * rather than as a separate window. openDialog builds the layer, panel and title around a body;
 * closeDialog finds the layer again from a widget inside it by object name, so that name ties the
 * two together. message is a ready body on top of both. None of the dialog calls waits for an
 * answer: they return at once while the layer stays open.
 */
#include "ui/KitStandIns.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace KitStandIn {

namespace {
QString symbol(Glyph g)
{
    switch (g) {
    case Glyph::Clear: return QStringLiteral("✕");
    case Glyph::More: return QStringLiteral("⋮");
    case Glyph::Calculator: return QStringLiteral("▦");
    case Glyph::Help: return QStringLiteral("?");
    case Glyph::Refresh: return QStringLiteral("⟳");
    case Glyph::WifiOff: return QStringLiteral("⊘");
    case Glyph::Close: return QStringLiteral("✕");
    case Glyph::Copy: return QStringLiteral("⧉");
    case Glyph::Login: return QStringLiteral("➔");
    case Glyph::Badge: return QStringLiteral("▣");
    case Glyph::Check: return QStringLiteral("✓");
    case Glyph::Info: return QStringLiteral("ℹ");
    case Glyph::ArrowForward: return QStringLiteral("‹");
    case Glyph::Star: return QStringLiteral("★");
    }
    // Reached only for a value outside the enum; with no default label, the compiler can warn
    // about a glyph left out above.
    return {};
}
} // namespace

QIcon icon(Glyph glyph, const QColor &color, int size)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels and drawn in logical ones: size 18 at a ratio of 2
    // gives 36 by 36 pixels, while the text rectangle stays 18 by 18.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(size * 0.85));
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, symbol(glyph));
    return QIcon(pm);
}

namespace {
class DialogLayer : public QWidget
{
public:
    DialogLayer(QWidget *window, bool outsideCloses) : QWidget(window), m_outside(outsideCloses)
    {
        setObjectName(QStringLiteral("dialogLayer"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#dialogLayer{background:#80000000;}"));
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    QWidget *panel = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Follows the window's size; returning false lets the window handle its own events as
        // well.
        if (o == parent() && e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    // Accepting the press keeps it from reaching the page below.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        // A click on a bare part of the panel also ends up here; the geometry test keeps the
        // dialog open then.
        if (m_outside && panel && !panel->geometry().contains(e->position().toPoint()))
            deleteLater();
    }

private:
    bool m_outside;
};
} // namespace

QWidget *openDialog(const QString &title, QWidget *body, int width, bool outsideCloses)
{
    QWidget *window = Common::hostWindow();
    if (!window)
        window = QApplication::activeWindow();
    if (!window) {
        // The body belongs to this function from the call on, so it is freed when there is no
        // window to show it in.
        delete body;
        return nullptr;
    }
    auto *layer = new DialogLayer(window, outsideCloses);
    auto *center = new QVBoxLayout(layer);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("dialogPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setLayoutDirection(Qt::RightToLeft);
    panel->setStyleSheet(QStringLiteral("#dialogPanel{background:%1;border-radius:20px;}")
                             .arg(MyColors::color_primary_dark().name()));
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(20, 18, 20, 18);
    MyText::Options t;
    t.bold = true;
    t.size = 16;
    t.color = MyColors::text_always_white();
    auto *titleView = new MyText(title, t);
    titleView->setObjectName(QStringLiteral("dialogTitle"));
    col->addWidget(titleView);
    body->setFixedWidth(width);
    col->addWidget(body);
    center->addStretch();
    center->addWidget(panel, 0, Qt::AlignCenter);
    center->addStretch();
    layer->panel = panel;
    layer->show();
    layer->raise();
    return layer;
}

void closeDialog(QWidget *inside)
{
    for (QWidget *w = inside; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("dialogLayer")) {
            // Hidden at once but deleted later, since the caller may be a button inside the layer
            // whose click is still being handled.
            w->hide();
            w->deleteLater();
            return;
        }
}

QWidget *message(const QString &title, const QString &text)
{
    auto *body = new QWidget;
    auto *lay = new QVBoxLayout(body);
    MyText::Options b;
    b.color = MyColors::text_always_white();
    auto *view = new MyText(text, b);
    view->setObjectName(QStringLiteral("messageText"));
    view->setWordWrap(true);
    lay->addWidget(view);
    auto *ok = new MyBtn({}, QStringLiteral("باشه"), {.type = 3});
    QObject::connect(ok, &QPushButton::clicked, ok, [ok] { closeDialog(ok); });
    lay->addWidget(ok, 0, Qt::AlignHCenter);
    QWidget *layer = openDialog(title, body, 280, true);
    // Without a window, openDialog has already deleted the body and the button with it.
    if (layer)
        layer->setProperty("kitMessage", true);
    return layer;
}

} // namespace KitStandIn
