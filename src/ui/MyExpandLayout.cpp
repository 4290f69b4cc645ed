/*
 * Builds a titled section whose content slides open and shut under a clickable header. The
 * constructor resolves the colours and creates header, content and clip once; after that only
 * m_open changes. A left release on the header arrives in eventFilter, which calls toggle, and
 * toggle passes the new state to the clip, the arrow and the callback. The rounded outline comes
 * from paintEvent, from the mask set in resizeEvent and from the content's own bottom corners.
 */
#include "ui/MyExpandLayout.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AnimatedClipRect.h"
#include "ui/Boxes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace {

// The content's background, its bottom corners rounded.
class SectionContent : public QWidget
{
public:
    SectionContent(const QColor &background, double radius) : m_background(background), m_radius(radius) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // Half the shorter side is the limit, so the curves cannot cross while the content is very
        // low: 300 by 12 with radius 14 gives 6. The lower bound turns the -1 that comes from a
        // section radius of 0 into 0.
        const double radius = std::clamp(m_radius, 0.0, std::min(r.width(), r.height()) / 2);
        QPainterPath path;
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        path.lineTo(r.right(), r.bottom() - radius);
        // The corner itself is the control point, so the curve touches both edges at the radius
        // distance; the top corners stay square to meet the header.
        path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
        path.lineTo(r.left() + radius, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
        path.closeSubpath();
        p.fillPath(path, m_background);
    }

private:
    QColor m_background;
    double m_radius;
};

} // namespace

MyExpandLayout::MyExpandLayout(const QList<QWidget *> &children, const QString &title, const Options &options,
                               QWidget *parent)
    : QWidget(parent), m_opt(options), m_open(options.initialStateOpen)
{
    QColor head = m_opt.head_color.value_or(MyColors::color_primary_dark());
    const QColor bg = m_opt.bg_color.value_or(MyColors::bg_light());
    QColor titleColor = m_opt.title_color.value_or(MyColors::color_attention());
    // A title that would not stand out from its header takes the header's text colour; a
    // header too bright for any text is darkened a little, keeping its hue.
    if (MyColors::contrast(titleColor, head) < 4.5) {
        titleColor = MyColors::textOn(head);
        if (MyColors::contrast(titleColor, head) < 4.5) {
            titleColor = MyColors::text_always_white();
            head = MyColors::legibleOn(head, titleColor);
        }
    }

    // The margin of 8 is repeated in paintEvent and resizeEvent; the three must change together or
    // the background and mask no longer fit the header and content.
    auto *outer = Boxes::column(this, {8, 8, 8, 8}, 0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    m_header->setAutoFillBackground(true);
    QPalette hp = m_header->palette();
    hp.setColor(QPalette::Window, head);
    m_header->setPalette(hp);
    m_header->setCursor(Qt::PointingHandCursor);
    // The labels inside let mouse events through to the header, so clicks on the title and arrow
    // are seen here too, while the more button handles its own.
    m_header->installEventFilter(this);
    // Laid out left to right: more button, title (right-aligned), arrow at the right end.
    auto *hl = new QHBoxLayout(m_header);
    hl->setDirection(QBoxLayout::LeftToRight);
    hl->setContentsMargins(10, 6, 10, 6);
    // Without a rightBtnWork callback no button is made and moreButton() returns null.
    if (m_opt.rightBtnWork) {
        m_more = new QToolButton(m_header);
        m_more->setIcon(MyIcons::icon(MyIcons::Kind::More, titleColor, 20));
        m_more->setToolTip(QStringLiteral("بیشتر"));
        m_more->setAutoRaise(true);
        connect(m_more, &QToolButton::clicked, this, [this] { m_opt.rightBtnWork(); });
        hl->addWidget(m_more);
    }
    auto *titleLabel = new QLabel(title, m_header);
    QFont f = titleLabel->font();
    f.setBold(true);
    f.setPointSize(13);
    titleLabel->setFont(f);
    titleLabel->setLayoutDirection(Qt::RightToLeft);
    // AlignAbsolute is needed because the label is right-to-left: Qt would otherwise mirror
    // AlignRight to the left side.
    titleLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    QPalette tp = titleLabel->palette();
    tp.setColor(QPalette::WindowText, titleColor);
    titleLabel->setPalette(tp);
    hl->addWidget(titleLabel, 1);
    m_arrow = new QLabel(m_header);
    // Kept on the label because showArrow needs the resolved colour at each toggle and titleColor
    // ends with the constructor.
    m_arrow->setProperty("arrowColor", titleColor);
    hl->addWidget(m_arrow);
    outer->addWidget(m_header);

    // Painted rather than styled: a style sheet here would be taken over by every widget inside.
    m_content = new SectionContent(bg, m_opt.radios - 1);
    m_content->setObjectName(QStringLiteral("sectionContent"));
    m_content->setLayoutDirection(Qt::RightToLeft);
    auto *cl = Boxes::column(m_content, {0, 2, 0, 10}, 0);
    for (int i = 0; i < children.size(); ++i) {
        QWidget *child = children[i];
        QColor c;
        if (m_opt.manage_color) {
            // The first occurrence decides, so one control listed twice keeps one colour.
            const int first = int(children.indexOf(child));
            // For the children a, b, b the last one has first = 1 and gets the light colour,
            // although its own index 2 would give white.
            c = first % 2 == 1 ? MyColors::bg_light() : MyColors::bg_white();
            child->setAutoFillBackground(true);
            QPalette p = child->palette();
            p.setColor(QPalette::Window, c);
            child->setPalette(p);
        }
        // Appended without manage_color too, then as an invalid colour, so the list's indexes
        // match those of children.
        m_childColors.append(c);
        cl->addWidget(child);
    }
    AnimatedClipRect::Options clipOpt;
    clipOpt.alignment = Qt::AlignTop;
    clipOpt.openMs = clipOpt.closeMs = 200;
    m_clip = new AnimatedClipRect(m_content, m_open, clipOpt, this);
    outer->addWidget(m_clip);
    showArrow();
}

void MyExpandLayout::showArrow()
{
    const QColor c = m_arrow->property("arrowColor").value<QColor>();
    m_arrow->setPixmap(
        MyIcons::icon(m_open ? MyIcons::Kind::ExpandLess : MyIcons::Kind::ExpandMore, c, 18).pixmap(18, 18));
}

// An index outside the list gives an invalid colour instead of failing.
QColor MyExpandLayout::childBackground(int index) const { return m_childColors.value(index); }

void MyExpandLayout::toggle()
{
    // The state changes first and the callback runs last, so isOpen() already gives the new state
    // inside onExpansionChanged.
    m_open = !m_open;
    m_clip->setOpen(m_open);
    showArrow();
    if (m_opt.onExpansionChanged)
        m_opt.onExpansionChanged(m_open);
}

// Sets a least height and leaves the width alone: a hint of 300 by 40 becomes 300 by 56.
QSize MyExpandLayout::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(0, 56)); }

bool MyExpandLayout::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, which is valid for mouse events only. Other buttons fall
    // through to the base class.
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MyExpandLayout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect().adjusted(8, 8, -8, -8)), m_opt.radios, m_opt.radios);
    p.fillPath(path, m_opt.head_color.value_or(MyColors::color_primary_dark()));
}

void MyExpandLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Clip header and content to the rounded rectangle.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect().adjusted(8, 8, -8, -8)), m_opt.radios, m_opt.radios);
    // A mask also cuts the child widgets, which painting in the parent cannot do. It is fixed to
    // one size, so it is made again at each resize.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
