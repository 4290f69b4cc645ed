/*
 * Builds a right-to-left page from a list of versions in which entry 0 is taken as the running
 * one: it fills the intro, the main card and the footer, while the rest waits until the user asks
 * for it. The constructor stacks background, rising icons, scroll area and close button as
 * siblings, and resizeEvent places them, since no layout holds them. One looping animation drives
 * the icons; showEvent starts or resumes it and hideEvent pauses it. Coming in and going out are
 * drawn by a separate overlay on the navigator that works from pictures, so the page's own widgets
 * are not moved or faded.
 */
#include "shell/screens/VersionChangesPage.h"

#include "core/MyIcons.h"
#include "core/S.h"
#include "settings/AccountingIcons.h"
#include "core/platform/Platform.h"
#include "ui/AnimatedClipRect.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/MyNavi.h"
#include "ui/RoundPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <numbers>

namespace {

const QColor kInk(0x18, 0x25, 0x36);
const QColor kBase(0xF7, 0xE6, 0xAE);
const QColor kGold(0xC9, 0x8A, 0x12);
const QColor kCream(0xFF, 0xF8, 0xE7);

// The weight travels as an int, so the QFont enumerators convert by themselves at the call and the
// cast back is made in one place.
QFont font(qreal size, int weight = QFont::Normal)
{
    QFont f = AppFonts::font(size);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Plain text keeps a change text with characters such as < or & from being read as markup.
// Wrapping is on by default, and callers that need a single line turn it off afterwards. The
// colour sits in the palette, so a style sheet on an ancestor can override it.
QLabel *label(const QString &text, qreal size, int weight, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font(size, weight));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// The label is fixed to the icon's size, so a layout can neither stretch it nor squeeze the
// picture.
QLabel *iconLabel(MyIcons::Kind kind, const QColor &color, int size, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(MyIcons::icon(kind, color, size).pixmap(size, size));
    l->setFixedSize(size, size);
    return l;
}

// Blank entries are dropped but the kept ones are passed on untrimmed. Both cards go through here,
// so they agree on what counts as a change.
QStringList shownChanges(const Version &v)
{
    QStringList out;
    for (const QString &text : v.changeTexts)
        if (!text.trimmed().isEmpty())
            out << text;
    return out;
}

// QString::number ignores the locale, so the code appears in Western digits inside the Persian
// text.
QString buildCodeLine(const Version &v) { return QStringLiteral("کد ساخت ") + QString::number(v.buildCode); }

// One change of the current version: a gold dot and the text, the first one bolder.
class ChangeRow : public QWidget
{
public:
    // The position counts from 0 among the rows shown, and only 0 is drawn bold.
    ChangeRow(int position, const QString &text, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("_ChangeRow"));
        auto *h = Boxes::row(this, {0, 4, 0, 4}, 10);
        auto *dot = new RoundPanel(kGold, 4, this);
        dot->setFixedSize(8, 8);
        // This column belongs to no widget until addLayout hands it to the row. Its 8 pixel margin
        // brings the dot down to the first text line, and the stretch keeps it there when the text
        // wraps over several lines.
        auto *dotColumn = Boxes::column(nullptr, {0, 8, 0, 0});
        dotColumn->addWidget(dot);
        dotColumn->addStretch();
        h->addLayout(dotColumn);
        m_text = label(text, 13, position == 0 ? QFont::Bold : QFont::Normal, kInk, this);
        m_text->setObjectName(QStringLiteral("changeText"));
        h->addWidget(m_text, 1);
    }

private:
    QLabel *m_text;
};

// The running version: its name, a "stable" chip, what is new and its build code.
class CurrentVersionCard : public RoundPanel
{
public:
    // A default-made Version is accepted too: with no changes the card simply has no rows between
    // its title and the build code.
    CurrentVersionCard(const Version &v, QWidget *parent) : RoundPanel(Qt::white, 28, parent)
    {
        setObjectName(QStringLiteral("_CurrentVersionCard"));
        auto *col = Boxes::column(this, {22, 20, 22, 18}, 6);

        auto *top = new QHBoxLayout;
        auto *names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(label(QStringLiteral("نسخهٔ فعلی"), 12, QFont::Medium, QColor(0x6B, 0x73, 0x80), this));
        auto *name = label(v.versionName, 34, QFont::Black, kInk, this);
        name->setObjectName(QStringLiteral("currentVersionName"));
        // A dotted name such as 1.10.2 must not be reordered by the right-to-left page, so this
        // label runs left to right. The absolute right alignment then puts it back on the side
        // where the page's lines begin.
        name->setLayoutDirection(Qt::LeftToRight);
        name->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        name->setWordWrap(false);
        names->addWidget(name);
        top->addLayout(names);
        top->addStretch();
        auto *chip = new RoundPanel(QColor(0xE8, 0xF6, 0xEC), 14, this);
        chip->setObjectName(QStringLiteral("stableChip"));
        auto *ch = Boxes::row(chip, {12, 5, 12, 5}, 6);
        const QColor green(0x1E, 0x7B, 0x3A);
        ch->addWidget(iconLabel(MyIcons::Kind::Check, green, 16, chip));
        ch->addWidget(label(QStringLiteral("پایدار"), 11, QFont::Bold, green, chip));
        // The top alignment leaves the chip at its own height instead of stretching it along the
        // much taller version name.
        top->addWidget(chip, 0, Qt::AlignTop);
        col->addLayout(top);

        auto *rule = new QFrame(this);
        rule->setFixedHeight(1);
        // A plain QFrame draws no line by itself: the rule is the one-pixel-high widget filled
        // with its Window colour, so without this flag it would be invisible.
        rule->setAutoFillBackground(true);
        QPalette rp = rule->palette();
        rp.setColor(QPalette::Window, QColor(0xEC, 0xE4, 0xD0));
        rule->setPalette(rp);
        col->addSpacing(8);
        col->addWidget(rule);
        col->addSpacing(8);

        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(10);
        auto *square = new RoundPanel(kInk, 10, this);
        square->setFixedSize(34, 34);
        // The margins leave 34 - 8 - 8 = 18 pixels, exactly the icon's size. Change the three
        // numbers together.
        auto *sq = Boxes::row(square, {8, 8, 8, 8});
        sq->addWidget(iconLabel(MyIcons::Kind::Sparkle, QColor(0xFF, 0xD1, 0x5C), 18, square));
        titleRow->addWidget(square);
        titleRow->addWidget(label(QStringLiteral("چه چیزهایی تازه شده؟"), 15, QFont::ExtraBold, kInk, this), 1);
        col->addLayout(titleRow);
        col->addSpacing(6);

        // The index runs over the filtered list, so the bold row is the first one with text: from
        // "", "A", "B" the row for "A" gets position 0.
        const QStringList changes = shownChanges(v);
        for (int i = 0; i < changes.size(); ++i)
            col->addWidget(new ChangeRow(i, changes[i], this));

        col->addSpacing(6);
        auto *code = label(buildCodeLine(v), 11, QFont::Medium, QColor(0x6B, 0x73, 0x80), this);
        code->setObjectName(QStringLiteral("currentBuildCode"));
        // Without AlignAbsolute a right-to-left label mirrors AlignLeft to the right edge.
        code->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        col->addWidget(code);
    }
};

// One older version: a dark badge with its name beside its changes and its build code.
class OlderVersionCard : public RoundPanel
{
public:
    // The white ground has an alpha of 215 out of 255, about 84 percent, so some of the gold shows
    // through and the card stands back behind the current one.
    OlderVersionCard(const Version &v, QWidget *parent) : RoundPanel(QColor(255, 255, 255, 215), 22, parent)
    {
        setObjectName(QStringLiteral("_OlderVersionCard"));
        auto *h = Boxes::row(this, {14, 14, 14, 14}, 14);
        auto *badge = new RoundPanel(kInk, 16, this);
        // The fixed width lines the badges up from card to card whatever the length of the name.
        // The height may grow, and the stretches above and below the two labels keep them centred.
        badge->setFixedWidth(70);
        badge->setMinimumHeight(64);
        auto *bv = Boxes::column(badge, {4, 8, 4, 8}, 0);
        bv->addStretch();
        auto *word = label(QStringLiteral("نسخه"), 10, QFont::Normal, QColor(255, 255, 255, 190), badge);
        word->setAlignment(Qt::AlignCenter);
        bv->addWidget(word);
        auto *name = label(v.versionName, 15, QFont::ExtraBold, Qt::white, badge);
        name->setObjectName(QStringLiteral("olderVersionName"));
        name->setWordWrap(false);
        name->setAlignment(Qt::AlignCenter);
        bv->addWidget(name);
        bv->addStretch();
        // Top alignment keeps the badge from growing with a long list of changes beside it.
        h->addWidget(badge, 0, Qt::AlignTop);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // A version without shown changes adds no rows here and is left with its build code alone.
        for (const QString &text : shownChanges(v)) {
            auto *row = new QHBoxLayout;
            row->setSpacing(6);
            auto *chevron = iconLabel(MyIcons::Kind::ArrowForward, kGold, 14, this);
            // As with the gold dots, the margin and the stretch hold the arrow at the first line
            // of a wrapped text; the margin is smaller because the text is.
            auto *chevronColumn = Boxes::column(nullptr, {0, 5, 0, 0});
            chevronColumn->addWidget(chevron);
            chevronColumn->addStretch();
            row->addLayout(chevronColumn);
            auto *t = label(text, 12, QFont::Normal, kInk, this);
            t->setObjectName(QStringLiteral("olderChangeText"));
            row->addWidget(t, 1);
            texts->addLayout(row);
        }
        auto *code = label(buildCodeLine(v), 10, QFont::Medium, QColor(0x6B, 0x73, 0x80), this);
        code->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        texts->addWidget(code);
        h->addLayout(texts, 1);
    }
};

// The older versions, newest first, 12 pixels apart.
class OlderVersionsList : public QWidget
{
public:
    // The cards follow the order of the list given; nothing is sorted here, so the history itself
    // must be newest first. An empty list leaves just the 16 pixel margin.
    OlderVersionsList(const QList<Version> &older, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("_OlderVersionsList"));
        auto *v = Boxes::column(this, {0, 16, 0, 0}, 12);
        for (const Version &version : older)
            v->addWidget(new OlderVersionCard(version, this));
    }
};

// The page's gold ground: a diagonal gradient, a white glow near the top right and a light
// fade at the bottom.
class GoldBackground : public QWidget
{
public:
    explicit GoldBackground(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("_GoldBackground"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRectF r = rect();
        p.fillRect(r, kBase);
        // These corners are fixed: unlike the glow below, the gradient does not follow the layout
        // direction, and its darkest end stays at the top right.
        QLinearGradient diagonal(r.topRight(), r.bottomLeft());
        diagonal.setColorAt(0, QColor(0xB6, 0x6B, 0x08));
        diagonal.setColorAt(0.27, QColor(0xD9, 0x9B, 0x24));
        diagonal.setColorAt(0.67, QColor(0xF2, 0xD4, 0x7E));
        diagonal.setColorAt(1, kCream);
        p.fillRect(r, diagonal);

        // The glow's centre and radius are in the page's own terms: (-1, -1) is the top left
        // corner, (1, 1) the bottom right, and the radius a share of the shorter side's half.
        // A right-to-left page mirrors them, so the glow sits at the top right.
        const double half = std::min(r.width(), r.height()) / 2;
        // For a 400 by 800 page half is 200. Left to right the centre would be x = 200 - 150 = 50;
        // right to left it is 200 + 150 = 350. In both cases y = 400 - 340 = 60, and the radius is
        // 220.
        double cx = r.center().x() + (-0.75) * r.width() / 2;
        if (layoutDirection() == Qt::RightToLeft)
            cx = r.center().x() + 0.75 * r.width() / 2;
        const QPointF centre(cx, r.center().y() + (-0.85) * r.height() / 2);
        QRadialGradient glow(centre, 1.1 * half);
        // 0.24 * 255 is 61.2, cut to an alpha of 61.
        glow.setColorAt(0, QColor(255, 255, 255, int(0.24 * 255)));
        // Beyond its radius a gradient goes on with its last colour, so the alpha of 0 here is
        // what leaves the rest of the page untouched although the whole rectangle is filled.
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(r, glow);

        QLinearGradient fade(r.topLeft(), r.bottomLeft());
        fade.setColorAt(0, QColor(0xFF, 0xF8, 0xE7, 0));
        fade.setColorAt(1, QColor(0xFF, 0xF8, 0xE7, int(0.24 * 255)));
        p.fillRect(r, fade);
    }
};

// The nine bookkeeping icons rising over the background, redrawn at every tick of the loop.
class AccountingIconStream : public QWidget
{
public:
    // The controller is borrowed, not owned, and must already exist. Its value is read afresh both
    // at a tick and while painting, so a repaint with another cause draws the same moment of the
    // loop.
    AccountingIconStream(QVariantAnimation *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
    {
        setObjectName(QStringLiteral("_AccountingIconStream"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(controller, &QVariantAnimation::valueChanged, this, [this] { moved(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Read once before the loop, so the icons are drawn for one and the same moment.
        const double t = m_controller->currentValue().toDouble();
        for (const AccountingIconData &icon : AccountingIcons::all()) {
            const AccountingIconPlace at = AccountingIcons::place(icon, t, size());
            if (at.opacity <= 0)
                continue;
            // Each icon sets its own opacity and transform; without save and restore they would
            // pile up on the next one.
            p.save();
            p.setOpacity(at.opacity);
            const double half = icon.size / 2.0;
            // Moves the origin to the icon's centre, so that it turns and scales about its middle.
            // An icon of size 40 placed at (100, 200) gets its origin at (120, 220) and is drawn
            // from -20 to 20.
            p.translate(at.topLeft + QPointF(half, half));
            // The turn is in radians while QPainter takes degrees: pi / 2 becomes 90.
            p.rotate(at.turn * 180 / std::numbers::pi);
            p.scale(at.scale, at.scale);
            MyIcons::paint(icon.icon, p, QRectF(-half, -half, icon.size, icon.size), at.color);
            p.restore();
        }
    }

private:
    // Repaints only where the icons were and are: the texts above them need no redraw elsewhere.
    void moved()
    {
        QRegion now;
        const double t = m_controller->currentValue().toDouble();
        for (const AccountingIconData &icon : AccountingIcons::all()) {
            const AccountingIconPlace at = AccountingIcons::place(icon, t, size());
            // A turned square reaches at most 0.707 of its side from its centre. For size 40 that
            // is 28.3 pixels, and the reach is 32, which leaves a little for smooth edges. A
            // placement that scales icons well above 1 would need a larger factor, or their
            // corners would leave traces.
            const double reach = icon.size * 0.75 + 2;
            const QPointF centre = at.topLeft + QPointF(icon.size / 2.0, icon.size / 2.0);
            // toAlignedRect rounds outwards, so pixels covered in part are repainted as well.
            now += QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect();
        }
        // The old area has to be included to wipe the icons from where they stood. The new one is
        // remembered only after that, for the next tick.
        update(now + m_painted);
        m_painted = now;
    }

    QVariantAnimation *m_controller;
    // The area the icons took at the last tick; empty before the first one.
    QRegion m_painted;
};

// The small round button that closes the page.
class CloseButton : public QToolButton
{
public:
    // The function must not be empty, as calling an empty std::function throws. The connection
    // keeps its own copy.
    CloseButton(std::function<void()> onClose, QWidget *parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("_CloseButton"));
        setFixedSize(46, 46);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("بستن"));
        connect(this, &QToolButton::clicked, this, std::move(onClose));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1));
        p.setBrush(QColor(255, 255, 255, underMouse() ? 200 : 150));
        // A one-pixel pen is centred on the outline, so the half-pixel inset keeps the full line
        // inside the widget instead of cutting it at the edges.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // 12 + 22 + 12 = 46 centres the cross in the fixed size set in the constructor.
        MyIcons::paint(MyIcons::Kind::Close, p, QRectF(12, 12, 22, 22), kInk);
    }
};

// The older-versions button's arrow: down while they are hidden, turned half a turn while shown.
class TurningArrow : public QWidget
{
public:
    explicit TurningArrow(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("olderVersionsArrow"));
        setFixedSize(24, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Takes fractions while the animation runs: 0.5 paints the arrow at 90 degrees.
    void setTurn(double halfTurns)
    {
        m_turn = halfTurns;
        update();
    }
    // Lets a new animation begin at the angle the arrow has just now.
    double turn() const { return m_turn; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the origin in the middle of the 24 pixel square the arrow turns on the spot.
        p.translate(12, 12);
        p.rotate(180 * m_turn);
        MyIcons::paint(MyIcons::Kind::ExpandMore, p, QRectF(-12, -12, 24, 24), Qt::white);
    }

private:
    double m_turn = 0;
};

// The page's way in and out over the navigator: pictures of the page and of the one below it,
// the page fading in and growing from 0.985 of its size along an ease-out cubic curve (and back
// on the way out). It covers the navigator only while it runs and passes clicks through.
class RouteTransition : public QWidget
{
public:
    static constexpr int kEnterMs = 560;
    static constexpr int kLeaveMs = 360;

    // The overlay is a child of the navigator and owns its animation, so the caller creates it and
    // forgets it. The picture below may be null, as it is on the way out.
    RouteTransition(QWidget *navi, const QPixmap &below, const QPixmap &page, bool entering)
        : QWidget(navi), m_below(below), m_page(page), m_entering(entering)
    {
        setObjectName(QStringLiteral("versionPageTransition"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(navi->rect());
        m_run = new QVariantAnimation(this);
        m_run->setObjectName(QStringLiteral("transitionRun"));
        m_run->setStartValue(0.0);
        m_run->setEndValue(1.0);
        m_run->setDuration(entering ? kEnterMs : kLeaveMs);
        connect(m_run, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // deleteLater waits for the event loop, so the animation is not destroyed while it is
        // still sending its own signal.
        connect(m_run, &QVariantAnimation::finished, this, &QObject::deleteLater);
        // A child made after its parent was shown stays hidden until show is called, and raise
        // puts it above the navigator's pages.
        raise();
        show();
        m_run->start();
    }

    // How far the page is in: 0 gone, 1 fully shown.
    double shown() const
    {
        const double x = m_run->currentValue().toDouble();
        // The run itself is linear and the curve is applied here, so leaving retraces the same
        // curve. A quarter of the way in gives 1 - 0.75^3 = 0.58; a quarter of the way out gives 1
        // - 0.25^3 = 0.98.
        return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_entering ? x : 1.0 - x);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Going in, the live page is already under this one: the page below stands in for it.
        if (m_entering && !m_below.isNull())
            p.drawPixmap(rect(), m_below);
        const double v = shown();
        // On a navigator 400 pixels wide the picture starts 394 wide, 3 pixels in on either side,
        // and ends at full size.
        const double scale = 0.985 + 0.015 * v;
        p.setOpacity(v);
        // Shifting to the middle, scaling and shifting back makes the picture grow from its centre
        // rather than from the top left corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.translate(-width() / 2.0, -height() / 2.0);
        p.drawPixmap(rect(), m_page);
    }

private:
    QPixmap m_below;
    QPixmap m_page;
    bool m_entering;
    QVariantAnimation *m_run;
};

// Looks at the direct parent only. The result is null for a page without a parent or inside
// another kind of widget, and callers must check it.
MyNavi *navigatorOf(QWidget *page) { return qobject_cast<MyNavi *>(page->parentWidget()); }

} // namespace

// Siblings made later lie on top, so the order of creation here is the stacking order: background,
// icons, scroll area, close button. An empty source is replaced at once, so m_source can be called
// without a check.
VersionChangesPage::VersionChangesPage(Source source, QWidget *parent)
    : QWidget(parent), m_source(source ? std::move(source) : Source(&VersionChanges::get))
{
    setObjectName(QStringLiteral("/version-changes"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBase);
    setPalette(pal);

    m_iconController = new QVariantAnimation(this);
    m_iconController->setObjectName(QStringLiteral("iconController"));
    m_iconController->setStartValue(0.0);
    m_iconController->setEndValue(1.0);
    m_iconController->setDuration(11000);
    // -1 loops until stopped. The animation is not started here; showEvent does that.
    m_iconController->setLoopCount(-1);

    m_background = new GoldBackground(this);
    m_icons = new AccountingIconStream(m_iconController, this);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("versionScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which makes the labels wrap instead of running off
    // sideways, where there is no scroll bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The gold ground shows through the scrolled column; the bar is a thin dark handle.
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QWidget#versionContent { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(24, 37, 54, 90); border-radius: 4px; min-height: 40px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);

    // Made without a parent; setWidget below hands it to the scroll area.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("versionContent"));
    content->setAutoFillBackground(false);
    // The 76 pixels at the top clear the close button, which floats over the scroll area and ends
    // at 10 + 46 = 56.
    auto *row = Boxes::row(content, {20, 76, 20, 34});
    auto *column = new QWidget(content);
    column->setObjectName(QStringLiteral("versionColumn"));
    column->setMaximumWidth(720);
    row->addStretch();
    // The column takes the width up to its maximum of 720 and the two stretches share the rest,
    // which centres it: in a row 960 wide, about 120 go to each side.
    row->addWidget(column, 1000);
    row->addStretch();
    m_column = Boxes::column(column, {0, 0, 0, 0}, 0);

    const QList<Version> history = m_source();
    // value(0) gives a default Version for an empty history, where indexing would be out of range,
    // so the page is still built.
    const Version current = history.value(0);
    m_column->addWidget(buildIntro(current, column));
    m_column->addSpacing(24);
    m_column->addWidget(new CurrentVersionCard(current, column));
    m_column->addSpacing(16);
    m_column->addWidget(buildOlderVersionsButton(column));
    // The older versions go here, built on their first showing.
    m_column->addSpacing(18);
    m_column->addWidget(buildFooter(current, column));
    m_column->addStretch();
    m_scroll->setWidget(content);

    m_closeButton = new CloseButton([this] { closePage(); }, this);
}

// Each call makes a fresh page on the built-in history; nothing here looks for one already open.
void VersionChangesPage::open()
{
    MyNavi *navi = MyNavi::navi();
    if (!navi)
        return;
    navi->push(new VersionChangesPage);
}

// Only the version name is taken from the current version, for the platform line; the rest is
// fixed text.
QWidget *VersionChangesPage::buildIntro(const Version &current, QWidget *parent)
{
    auto *intro = new QWidget(parent);
    intro->setObjectName(QStringLiteral("_buildIntro"));
    auto *v = Boxes::column(intro, {0, 0, 0, 0}, 8);

    auto *pill = new RoundPanel(QColor(255, 255, 255, 70), 16, intro);
    pill->setObjectName(QStringLiteral("introPill"));
    auto *ph = Boxes::row(pill, {12, 6, 12, 6}, 6);
    ph->addWidget(iconLabel(MyIcons::Kind::Sparkle, kInk, 16, pill));
    auto *story = label(QStringLiteral("داستان رشد ") + S::app_name(), 11, QFont::Bold, kInk, pill);
    // Unwrapped, the label asks for the width of its whole text and the pill closes around it.
    story->setWordWrap(false);
    ph->addWidget(story);
    // The leading side is the right one on this page. The alignment also keeps the pill from
    // stretching over the full column.
    v->addWidget(pill, 0, Qt::AlignLeading);

    auto *headline = label(QStringLiteral("هر نسخه، یک قدم جلوتر"), 30, QFont::ExtraBold, kInk, intro);
    headline->setObjectName(QStringLiteral("headline"));
    v->addWidget(headline);
    v->addWidget(label(QStringLiteral("تازه\u200cترین امکانات و بهبودهایی که برای کار روزمرهٔ شما ساخته شده\u200cاند."),
                       13, QFont::Medium, kInk, intro));
    auto *platform = label(Platform::shownName() + QStringLiteral("  •  نسخهٔ ") + current.versionName, 11,
                           QFont::Medium, QColor(0x18, 0x25, 0x36, 190), intro);
    platform->setObjectName(QStringLiteral("platformLine"));
    v->addWidget(platform);
    return intro;
}

// Also fills m_olderButton, m_olderText, m_arrow and m_arrowTurn, which toggleOlderVersions uses
// unchecked, so this has to run while the page is being built.
QWidget *VersionChangesPage::buildOlderVersionsButton(QWidget *parent)
{
    m_olderButton = new QPushButton(parent);
    m_olderButton->setObjectName(QStringLiteral("_buildOlderVersionsButton"));
    m_olderButton->setFixedHeight(58);
    m_olderButton->setCursor(Qt::PointingHandCursor);
    m_olderButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #182536; border: none; border-radius: 18px; }"
                       "QPushButton:hover { background: #22334a; }"
                       // A style sheet overrides the palettes under it: the text's colour is set here.
                       "QLabel { color: white; background: transparent; }"));
    auto *h = Boxes::row(m_olderButton, {20, 0, 18, 0});
    m_olderText = label(QStringLiteral("مشاهدهٔ تغییرات نسخه\u200cهای قبلی"), 13, QFont::Bold, Qt::white, m_olderButton);
    m_olderText->setObjectName(QStringLiteral("olderVersionsText"));
    m_olderText->setWordWrap(false);
    // Presses on the text go to the button beneath it.
    m_olderText->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(m_olderText, 1);
    auto *arrow = new TurningArrow(m_olderButton);
    // Kept as a plain QWidget because TurningArrow is known only inside this source file;
    // toggleOlderVersions casts it back and relies on its being that type.
    m_arrow = arrow;
    h->addWidget(arrow);

    m_arrowTurn = new QVariantAnimation(this);
    m_arrowTurn->setDuration(360);
    m_arrowTurn->setEasingCurve(QEasingCurve::OutCubic);
    // With the arrow as context the connection ends when the arrow is destroyed, so the captured
    // pointer is not used after that. The start and end values are set at each toggle.
    connect(m_arrowTurn, &QVariantAnimation::valueChanged, arrow,
            [arrow](const QVariant &value) { arrow->setTurn(value.toDouble()); });
    connect(m_olderButton, &QPushButton::clicked, this, &VersionChangesPage::toggleOlderVersions);
    return m_olderButton;
}

// The stretches at both ends centre the icon and the text as one group.
QWidget *VersionChangesPage::buildFooter(const Version &current, QWidget *parent)
{
    auto *footer = new QWidget(parent);
    footer->setObjectName(QStringLiteral("_buildFooter"));
    auto *h = Boxes::row(footer, {0, 0, 0, 0}, 6);
    h->addStretch();
    h->addWidget(iconLabel(MyIcons::Kind::Verified, kInk, 16, footer));
    auto *text = label(QStringLiteral("نسخهٔ ") + current.versionName + QStringLiteral(" • کد ساخت ")
                           + QString::number(current.buildCode),
                       11, QFont::Medium, kInk, footer);
    text->setObjectName(QStringLiteral("footerText"));
    text->setWordWrap(false);
    h->addWidget(text);
    h->addStretch();
    return footer;
}

// Flips the state first; the text, the arrow and the list below then follow m_olderShown.
void VersionChangesPage::toggleOlderVersions()
{
    m_olderShown = !m_olderShown;
    m_olderText->setText(m_olderShown ? QStringLiteral("بستن نسخه\u200cهای قبلی")
                                      : QStringLiteral("مشاهدهٔ تغییرات نسخه\u200cهای قبلی"));
    m_arrowTurn->stop();
    // Starting from the present angle avoids a jump when the button is clicked during a turn: an
    // arrow caught at 0.6 goes from 0.6 back to 0, again over the full 360 ms.
    m_arrowTurn->setStartValue(static_cast<TurningArrow *>(m_arrow)->turn());
    m_arrowTurn->setEndValue(m_olderShown ? 1.0 : 0.0);
    m_arrowTurn->start();

    if (m_olderShown && !m_olderArea) {
        // The source is asked again at this point and its first entry, the current version, is
        // left out. A history of one entry or none gives an empty list.
        const QList<Version> older = m_source().mid(1);
        AnimatedClipRect::Options o;
        o.alignment = Qt::AlignTop;
        o.openMs = o.closeMs = 460;
        o.openCurve = o.closeCurve = QEasingCurve::OutCubic;
        QWidget *column = m_olderButton->parentWidget();
        m_olderArea = new AnimatedClipRect(new OlderVersionsList(older, column), false, o, column);
        m_olderArea->setObjectName(QStringLiteral("olderVersionsArea"));
        // The layout holds intro, space, card, space and button at 0 to 4, so the list goes in at
        // 5, ahead of the space before the footer. Looking the button up keeps this right when
        // items are added above it.
        m_column->insertWidget(m_column->indexOf(m_olderButton) + 1, m_olderArea);
    }
    // The area is kept when closed and reused at the next showing. As a QPointer it turns null if
    // the area is destroyed, and the next showing then builds a new one.
    if (m_olderArea)
        m_olderArea->setOpen(m_olderShown);
}

// Does nothing when the page is not on a navigator or is the last one there, so closing cannot
// leave the navigator empty.
void VersionChangesPage::closePage()
{
    MyNavi *navi = navigatorOf(this);
    if (!navi || navi->depth() <= 1 || navi->indexOf(this) < 0)
        return;
    // The picture has to be taken before the page is removed. After remove only the local
    // variables are used, as the page may then be on its way out.
    const QPixmap shot = grab();
    if (navi->remove(this))
        new RouteTransition(navi, {}, shot, false);
}

void VersionChangesPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_icons->setGeometry(rect());
    m_scroll->setGeometry(rect());
    // Counted from the right edge: in a page 400 wide the button stands at x = 400 - 18 - 46 =
    // 336. move takes plain coordinates that are not mirrored for right-to-left pages.
    m_closeButton->move(width() - 18 - m_closeButton->width(), 10);
    m_closeButton->raise();
}

void VersionChangesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the page again, for instance after a page above it has closed, must not replay the
    // entrance, so the flag is set even when no transition can run.
    if (!m_entered) {
        m_entered = true;
        // The first showing on a navigator comes in over the page it was opened from.
        MyNavi *navi = navigatorOf(this);
        const int at = navi ? navi->indexOf(this) : -1;
        // Index 0 has no page below it and -1 means not on a navigator; both appear without a
        // transition.
        if (at > 0) {
            // grab renders the widget anew, so it also works for a page that is hidden at this
            // moment.
            const QPixmap below = navi->widget(at - 1)->grab();
            new RouteTransition(navi, below, grab(), true);
        }
    }
    // A paused loop goes on from where the icons stopped, a stopped one starts at 0, and a running
    // one is left alone.
    if (m_iconController->state() == QAbstractAnimation::Paused)
        m_iconController->resume();
    else if (m_iconController->state() == QAbstractAnimation::Stopped)
        m_iconController->start();
}

void VersionChangesPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Pausing rather than stopping keeps the place in the loop, and a hidden page causes no ticks.
    if (m_iconController->state() == QAbstractAnimation::Running)
        m_iconController->pause();
}
