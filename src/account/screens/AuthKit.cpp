/*
 * Supplies the building blocks of the sign-in pages: a scrolling page with a painted background
 * and a one-time entrance animation, a card, a button, a picture badge and a text field. A page
 * puts its own widget into the layout's scrolled content, and the colours come from MyColors. The
 * text field is the part with state: it keeps its line edit and an optional TextController in
 * step, and redraws its icons, label and border from the text, focus, password and read-only
 * states.
 */
#include "account/screens/AuthKit.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
MyIcons::Kind kindOf(AuthIcon which)
{
    using K = MyIcons::Kind;
    switch (which) {
    case AuthIcon::Person: return K::Person;
    case AuthIcon::Lock: return K::Lock;
    case AuthIcon::SignIn: return K::Login;
    case AuthIcon::Phone: return K::Phone;
    case AuthIcon::AddPerson: return K::AddPerson;
    case AuthIcon::Back: return K::ArrowBack;
    case AuthIcon::Clear: return K::Clear;
    case AuthIcon::Eye: return K::Eye;
    case AuthIcon::EyeOff: return K::EyeOff;
    case AuthIcon::Devices: return K::Devices;
    case AuthIcon::Info: return K::Info;
    case AuthIcon::Clock: return K::Clock;
    case AuthIcon::SignOut: return K::SignOut;
    }
    return K::Info;
}

QString css(const QColor &c) { return c.name(QColor::HexArgb); }

// Works on a copy, so the colour passed in keeps its own alpha.
QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// A column limited to the kit's width and centred in the space it is given.
QWidget *centred(QWidget *inner)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    inner->setMaximumWidth(AuthPageLayout::maxWidth);
    // The side stretches have factor 0 and the inner widget 1, so the inner widget grows first.
    // Only the space beyond its maximum width is shared by the two sides.
    h->addStretch(0);
    h->addWidget(inner, 1);
    h->addStretch(0);
    return row;
}

// Tries the resource under its own name, then an SVG with the same base name: logo.png falls back
// to logo.svg. The size applies only to the SVG, as a bitmap is returned at its own size. The
// result is null when neither loads, and callers must test for that.
QPixmap loadAsset(const QString &asset, int size)
{
    QPixmap pm(QStringLiteral(":/") + asset);
    if (!pm.isNull())
        return pm;
    QString svg = asset;
    svg.replace(QRegularExpression(QStringLiteral("\\.png$")), QStringLiteral(".svg"));
    QSvgRenderer r(QStringLiteral(":/") + svg);
    if (!r.isValid())
        return {};
    QPixmap out(size, size);
    // A new pixmap has undefined content, so it must be cleared before the SVG is drawn over it.
    out.fill(Qt::transparent);
    QPainter p(&out);
    r.render(&p);
    return out;
}
} // namespace

QIcon authIcon(AuthIcon which, const QColor &color, int size)
{
    return MyIcons::icon(kindOf(which), color, size);
}

// ---- AuthPageLayout ----

AuthPageLayout::AuthPageLayout(const QString &title, const QString &subtitle, QWidget *child,
                               std::function<void()> onBack, bool showBack, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("authPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 0);

    // The header sits outside the scroll area, so the title and the back button stay in place
    // while the content scrolls.
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("authHeader"));
    auto *hrow = new QHBoxLayout(m_header);
    hrow->setContentsMargins(0, 0, 0, 0);
    if (showBack) {
        m_back = new QToolButton;
        m_back->setObjectName(QStringLiteral("authBack"));
        m_back->setIcon(authIcon(AuthIcon::Back, MyColors::color_primary(), 20));
        m_back->setFixedSize(40, 40);
        m_back->setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:10px;}").arg(css(MyColors::bg_white())));
        // The callback is copied into the connection, and an empty one makes the button do
        // nothing.
        connect(m_back, &QToolButton::clicked, this, [onBack] {
            if (onBack)
                onBack();
        });
        hrow->addWidget(m_back, 0, Qt::AlignTop);
    }
    auto *titles = new QVBoxLayout;
    MyText::Options t;
    t.bold = true;
    t.size = 20;
    t.color = MyColors::text_black();
    // Leading alignment follows the layout direction, so the title begins on the right in a
    // right-to-left page.
    t.align = Qt::AlignLeading | Qt::AlignVCenter;
    auto *titleText = new MyText(title, t);
    titleText->setObjectName(QStringLiteral("authTitle"));
    titles->addWidget(titleText);
    if (!subtitle.isEmpty()) {
        MyText::Options s;
        s.size = 12;
        s.color = MyColors::text_gray();
        s.align = Qt::AlignLeading | Qt::AlignVCenter;
        titles->addWidget(new MyText(subtitle, s));
    }
    hrow->addLayout(titles, 1);
    col->addWidget(centred(m_header));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("authScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area and its inner widgets must be transparent, or they would cover the gradient
    // that paintEvent() draws on the page.
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollArea>QWidget>QWidget{background:transparent;}"));
    // The scroll bar stays on the left edge whichever way the page runs.
    scroll->setLayoutDirection(Qt::LeftToRight);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("authContent"));
    // Children inherit the layout direction. The left-to-right set above for the scroll bar would
    // reach the content too, so right-to-left is set again here and on the holder.
    m_content->setLayoutDirection(Qt::RightToLeft);
    auto *cl = new QVBoxLayout(m_content);
    cl->setContentsMargins(0, 12, 0, 12);
    if (child)
        cl->addWidget(child);
    // Takes up the spare height, which keeps a short child at the top instead of in the middle.
    cl->addStretch(1);
    auto *holder = centred(m_content);
    holder->setLayoutDirection(Qt::RightToLeft);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);
}

void AuthPageLayout::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A page that is hidden and shown again appears at once, without repeating the entrance.
    if (m_animated)
        return;
    m_animated = true;
    auto *fade = new QGraphicsOpacityEffect(m_content);
    // The content is made invisible before the animation starts, so it does not flash at full
    // strength first.
    fade->setOpacity(0);
    m_content->setGraphicsEffect(fade);
    // The content rises into place by lowering its top margin while it fades in.
    constexpr int rise = 24;
    auto *margins = m_content->layout();
    // The resting margins are saved before the shift, because each step and the final state are
    // worked out from them.
    const QMargins rest = margins->contentsMargins();
    margins->setContentsMargins(rest + QMargins(0, rise, 0, 0));
    // Being a child of the content, the animation goes away with it if the page is closed halfway.
    auto *anim = new QVariantAnimation(m_content);
    anim->setDuration(620);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // With a resting top margin of 12 the top goes from 36 at t = 0 through 24 at t = 0.5 to 12 at
    // t = 1.
    connect(anim, &QVariantAnimation::valueChanged, m_content, [fade, margins, rest](const QVariant &v) {
        const double t = v.toDouble();
        fade->setOpacity(t);
        margins->setContentsMargins(rest + QMargins(0, qRound(rise * (1.0 - t)), 0, 0));
    });
    // The effect goes when done, so later painting is not routed through it.
    connect(anim, &QVariantAnimation::finished, m_content, [c = m_content, margins, rest] {
        margins->setContentsMargins(rest);
        // Clearing the effect also deletes it, so the fade pointer held by the step handler is not
        // valid after this point.
        c->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void AuthPageLayout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, MyColors::bg_light());
    g.setColorAt(0.5, MyColors::bg_white());
    g.setColorAt(1, MyColors::bg_light());
    p.fillRect(rect(), g);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The orbs scale with the longer side: a 1000 x 800 page gives 500, and so radii of 250 and
    // 333.
    const int big = qMax(width(), height()) / 2;
    // Two faint orbs, partly outside the page: attention at the top end, primary at the bottom start.
    const QPoint endTop(rtl ? 0 : width(), 0);
    // Each orb is centred exactly on a page corner, so only a quarter of its disc lies within the
    // page. Both corners swap sides with the layout direction.
    const QPoint startBottom(rtl ? width() : 0, height());
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(MyColors::color_attention(), 0.12));
    p.drawEllipse(endTop, big / 2, big / 2);
    p.setBrush(alpha(MyColors::color_primary(), 0.10));
    p.drawEllipse(startBottom, big * 2 / 3, big * 2 / 3);
}

// ---- AuthFormCard ----

AuthFormCard::AuthFormCard(const QList<QWidget *> &children, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("authCard"));
    // The rule is limited to the object name, so the widgets inside the card do not pick up its
    // background and radius.
    setStyleSheet(QStringLiteral("#authCard{background:%1;border-radius:18px;}").arg(css(alpha(MyColors::bg_white(), 0.92))));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 30));
    setGraphicsEffect(shadow);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 18, 18, 18);
    col->setSpacing(12);
    // List order is the order from top to bottom, and the card becomes the parent of each widget.
    for (QWidget *w : children)
        col->addWidget(w);
}

// ---- buttons ----

AuthButton::AuthButton(const QString &text, const QIcon &icon, std::function<void()> onTap, bool primary, QWidget *parent)
    : QFrame(parent), m_text(text), m_onTap(std::move(onTap))
{
    // The style rules below select by this name, so a change here must be made there as well.
    setObjectName(primary ? QStringLiteral("authPrimary") : QStringLiteral("authSecondary"));
    setCursor(Qt::PointingHandCursor);
    // A plain frame takes no focus by default; without this the keys handled in keyPressEvent()
    // would not reach the button.
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(primary ? 52 : 46);
    // The primary fill runs from the attention colour to a slightly darker shade of it; the
    // secondary one is a single translucent colour.
    if (primary)
        setStyleSheet(QStringLiteral("#authPrimary{border-radius:14px;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 %2);}")
                          .arg(css(MyColors::color_attention()), css(MyColors::color_attention().darker(108))));
    else
        setStyleSheet(QStringLiteral("#authSecondary{border-radius:14px;background:%1;}").arg(css(alpha(MyColors::bg_light(), 0.8))));
    auto *row = new QHBoxLayout(this);
    // This stretch and its twin at the end keep the icon and caption together in the middle of the
    // button.
    row->addStretch(1);
    auto *ic = new QLabel;
    ic->setPixmap(icon.pixmap(20, 20));
    row->addWidget(ic);
    MyText::Options t;
    t.bold = primary;
    t.color = primary ? MyColors::color_primary_dark() : MyColors::text_black();
    t.align = Qt::AlignCenter;
    auto *caption = new MyText(text, t);
    caption->setObjectName(QStringLiteral("authButtonText"));
    row->addWidget(caption);
    row->addStretch(1);
}

// Mouse and keyboard both end here, so a tap has the same effect either way. An empty callback is
// allowed.
void AuthButton::click()
{
    if (m_onTap)
        m_onTap();
}

void AuthButton::mouseReleaseEvent(QMouseEvent *e)
{
    QFrame::mouseReleaseEvent(e);
    // The release goes to the widget that was pressed, even when the pointer has left it. Dragging
    // off the button before letting go therefore cancels the tap.
    if (rect().contains(e->position().toPoint()))
        click();
}

// Return, Enter and Space act as a tap. Other keys go to the base class, which leaves them for the
// parent widget.
void AuthButton::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
        click();
    else
        QFrame::keyPressEvent(e);
}

// ---- AuthHeroIcon ----

AuthHeroIcon::AuthHeroIcon(const QString &asset, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("authHero"));
    setFixedHeight(120);
    m_picture = loadAsset(asset, 200);
}

void AuthHeroIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves a 2 px gap above and below the ring: at the fixed height of 120 the diameter is 116,
    // provided the widget is at least that wide.
    const int d = qMin(width(), height()) - 4;
    const QRectF ring((width() - d) / 2.0, 2, d, d);
    // The attention colour starts at the top corner where reading begins, so the gradient is
    // mirrored in a right-to-left page.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QLinearGradient g(rtl ? ring.topRight() : ring.topLeft(), rtl ? ring.bottomLeft() : ring.bottomRight());
    g.setColorAt(0, MyColors::color_attention());
    g.setColorAt(1, MyColors::color_primary());
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(ring);
    // The 5 px inset is what remains visible as the ring, since everything drawn after this is
    // clipped to the smaller circle.
    const QRectF inner = ring.adjusted(5, 5, -5, -5);
    QPainterPath clip;
    clip.addEllipse(inner);
    p.setClipPath(clip);
    if (m_picture.isNull()) {
        p.fillRect(inner, MyColors::bg_white());
        return;
    }
    // Expanding covers the circle without distortion: a 200 x 100 picture in a 106 x 106 area
    // becomes 212 x 106, is centred, and loses its sides to the clip.
    const QPixmap scaled = m_picture.scaled(inner.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap(inner.center() - QPointF(scaled.width() / 2.0, scaled.height() / 2.0), scaled);
}

// ---- AuthTextField ----

AuthTextField::AuthTextField(const Options &options, QWidget *parent) : QFrame(parent), m_opt(options)
{
    setObjectName(QStringLiteral("authField"));
    // A password field starts hidden. The eye button changes only this flag, while isPassword
    // decides whether the eye is there at all.
    m_obscureText = m_opt.isPassword;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    m_iconBox = new QLabel;
    m_iconBox->setFixedSize(32, 32);
    m_iconBox->setAlignment(Qt::AlignCenter);
    row->addWidget(m_iconBox);
    auto *textCol = new QVBoxLayout;
    textCol->setSpacing(0);
    m_label = new QLabel(m_opt.label);
    m_label->setObjectName(QStringLiteral("authFieldLabel"));
    textCol->addWidget(m_label);
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("authFieldEdit"));
    m_edit->setFrame(false);
    m_edit->setReadOnly(m_opt.readOnly);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;color:%1;}").arg(css(MyColors::text_black())));
    if (m_opt.keyboardType == Options::Keyboard::Phone)
        m_edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (m_opt.isPassword)
        m_edit->setInputMethodHints(m_edit->inputMethodHints() | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase
                                    | Qt::ImhSensitiveData);
    // The starting text is copied before the signals are connected, so filling the field does not
    // write back to the controller.
    if (m_opt.controller)
        m_edit->setText(m_opt.controller->text());
    textCol->addWidget(m_edit);
    row->addLayout(textCol, 1);

    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("authFieldClear"));
    m_clear->setToolTip(QStringLiteral("پاک کردن"));
    m_clear->setIcon(authIcon(AuthIcon::Clear, MyColors::hint(), 16));
    m_clear->setFocusPolicy(Qt::NoFocus); // clicking it never takes the focus from the text
    m_clear->setAutoRaise(true);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // Both sides are cleared by hand because QLineEdit::clear() does not emit textEdited, the
        // only signal that carries text to the controller. Without a controller the second call
        // does the work.
        if (m_opt.controller)
            m_opt.controller->clear();
        m_edit->clear();
    });
    row->addWidget(m_clear);
    m_eye = new QToolButton;
    m_eye->setObjectName(QStringLiteral("authFieldEye"));
    m_eye->setFocusPolicy(Qt::NoFocus);
    m_eye->setAutoRaise(true);
    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_obscureText = !m_obscureText;
        buildSuffix();
    });
    row->addWidget(m_eye);
    m_lock = new QLabel;
    m_lock->setObjectName(QStringLiteral("authFieldLock"));
    m_lock->setPixmap(authIcon(AuthIcon::Lock, MyColors::hint(), 16).pixmap(16, 16));
    row->addWidget(m_lock);

    // textEdited fires for the user's changes only, not for setText(), so text that came from the
    // controller is not sent back to it.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_opt.controller)
            m_opt.controller->setText(t);
    });
    // Unlike textEdited this also fires for text set by code, so the clear button and label follow
    // every change.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { buildSuffix(); });
    if (m_opt.controller)
        connect(m_opt.controller, &TextController::textChanged, this, [this](const QString &t) {
            // While the user types, the controller's echo is equal to the text already there.
            // Setting it again would move the cursor to the end in the middle of an edit.
            if (m_edit->text() != t)
                m_edit->setText(t);
        });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_opt.onSubmitted)
            m_opt.onSubmitted();
        else
            m_edit->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    });
    // The focus belongs to the inner line edit, not to this frame, so the frame watches the edit's
    // events to draw its own border.
    m_edit->installEventFilter(this);
    buildSuffix();
    restyle();
}

// A call with the current value changes nothing, so text the user has revealed stays revealed. A
// real change hides the text for a password and shows it otherwise.
void AuthTextField::setIsPassword(bool isPassword)
{
    if (isPassword == m_opt.isPassword)
        return;
    m_opt.isPassword = isPassword;
    m_obscureText = isPassword;
    buildSuffix();
}

bool AuthTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateFocus();
    // The event is only observed; passing it on lets the line edit handle its focus change as
    // usual.
    return QFrame::eventFilter(watched, event);
}

void AuthTextField::updateFocus()
{
    // Qt switches the focus widget before it sends these events, so hasFocus() already gives the
    // new state for both.
    m_hasFocus = m_edit->hasFocus();
    restyle();
}

// Derives the buttons, echo mode and label from the current state and can be called at any time.
// Text changes, the eye button and restyle() all come through here.
void AuthTextField::buildSuffix()
{
    const bool hasText = !m_edit->text().isEmpty();
    // A read-only field offers no clear button, since the button would empty it in spite of the
    // read-only edit.
    m_clear->setVisible(hasText && !m_opt.readOnly);
    m_eye->setVisible(m_opt.isPassword);
    // The icon and tooltip show what a click will do, not the present state: an open eye while the
    // text is hidden.
    m_eye->setIcon(authIcon(m_obscureText ? AuthIcon::Eye : AuthIcon::EyeOff, MyColors::hint(), 16));
    m_eye->setToolTip(m_obscureText ? QStringLiteral("نمایش کلمه عبور") : QStringLiteral("پنهان کردن کلمه عبور"));
    m_lock->setVisible(m_opt.readOnly);
    m_edit->setEchoMode(m_obscureText ? QLineEdit::Password : QLineEdit::Normal);
    // A hidden read-only text cannot be selected (and so not copied).
    m_edit->setContextMenuPolicy(m_obscureText && m_opt.readOnly ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    // The caption appears in one place at a time. An empty field without focus shows it as the
    // placeholder; with focus or text it moves to the small label above.
    m_label->setVisible(m_hasFocus || hasText);
    m_edit->setPlaceholderText(m_hasFocus || hasText ? QString() : m_opt.label);
}

void AuthTextField::restyle()
{
    const QColor state = m_hasFocus ? MyColors::color_attention() : MyColors::hint();
    QColor fill = m_hasFocus ? MyColors::bg_white() : MyColors::bg_light();
    // Read-only overrides the fill chosen by focus, but the border and label colours still follow
    // the focus.
    if (m_opt.readOnly)
        fill = alpha(MyColors::bg_gray(), 0.5);
    const QColor border = m_hasFocus ? MyColors::color_attention() : MyColors::bg_gray();
    // Focus also widens the border from 1 to 2 px, so it is not marked by colour alone.
    setStyleSheet(QStringLiteral("#authField{background:%1;border:%2px solid %3;border-radius:14px;}")
                      .arg(css(fill))
                      .arg(m_hasFocus ? 2 : 1)
                      .arg(css(border)));
    m_label->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(css(state)));
    m_iconBox->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(css(alpha(MyColors::color_attention(), 0.15))));
    m_iconBox->setPixmap(authIcon(m_opt.icon, state, 18).pixmap(18, 18));
    // The label and placeholder depend on the focus too, so they are brought up to date along with
    // the colours.
    buildSuffix();
}
