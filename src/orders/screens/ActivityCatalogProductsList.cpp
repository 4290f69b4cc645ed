/*
 * Lets a user build an order from a catalogue: a searchable, group-filtered list or grid of
 * product cards with add, plus and minus controls, above a running total and a save button. The
 * catalogue in m_state holds products, filters and counts; CatalogProductsModel turns its visible
 * product indices into rows, and CatalogCardDelegate paints the cards and turns clicks into calls
 * back to the screen. After a filter or load change refreshList must run, since it rebuilds the
 * rows before the views, bars and totals read them; a change of one count needs just
 * productChanged and refreshSummary. Products are addressed by their index in the catalogue, so
 * whatever is kept per index is dropped on a reload. Sizes come from CatalogCardGeometry for
 * painting and hit testing alike.
 */
#include "orders/screens/ActivityCatalogProductsList.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "orders/screens/ActivityCatalog.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"
#include "ui/PictureLoader.h"
#include "ui/PullToRefresh.h"
#include "ui/ThemeIconButton.h"
#include "ui/ThemeRevealHook.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCache>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStaticText>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// The list card's inset of 5 pixels above and below leaves a panel 122 high, which holds the 112
// pixel picture with 5 pixels to spare on both sides. Changing this height means changing the
// picture side in CatalogCardGeometry::of too.
constexpr int listCardHeight = 132;
// Each grid cell gives up half of this on every side, so two neighbouring cards stand 16 pixels
// apart. The list form has insets of its own and does not use it.
constexpr int cardGap = 16;
// Read in two places that must agree: countMotion turns elapsed time into progress with it, and
// the motion timer drops an entry once this time has passed.
constexpr int countMotionMs = 230;
// A product whose group title equals this text gets no group tag on its card, just like one with
// an empty title.
const QString otherGoods = QStringLiteral("سایر کالاها");

// The size is set in pixels because the card's rectangles are pixel sums too; text heights and
// boxes then stay in step whatever point size the application font has.
QFont fontOf(int pixelSize, bool bold)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Fills without touching the painter's pen or brush. Smooth edges depend on the antialiasing hint
// the caller has set: the kept pictures are painted with it on, while the group tag switches it on
// for itself.
void roundFill(QPainter *p, const QRectF &r, qreal radius, const QColor &c)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p->fillPath(path, c);
}

// Returns a button without a parent; the layout it is added to gives it one. It takes no focus, so
// a click leaves the keyboard with the screen or the search field. The icon's white is fixed here,
// which suits a bar whose glyphs are white in every theme.
QToolButton *barButton(MyIcons::Kind icon, const QString &tip, const QString &name)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIcon(MyIcons::icon(icon, MyColors::text_always_white(), 22));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(40, 40);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The change of layout: the old area's picture fades out while the new one fades in, scaling
// up from 0.97 of its size, in 320 ms. Its progress and the two pictures' looks are its
// properties "progress", "newScale", "newOpacity" and "oldOpacity".
class CatalogLayoutFade : public QWidget
{
public:
    static constexpr int durationMs = 320;
    static constexpr double startScale = 0.97;

    // The layer runs by itself: it starts its animation here and deletes itself when that
    // finishes. The parent has to be the screen itself, because refreshList looks for running
    // fades among its direct children by the object name set below.
    CatalogLayoutFade(QPixmap from, QPixmap to, QColor background, QWidget *parent)
        : QWidget(parent), m_from(std::move(from)), m_to(std::move(to)), m_background(std::move(background))
    {
        setObjectName(QStringLiteral("layoutCrossFade"));
        // Clicks and wheel turns reach the new view beneath while the fade is still running.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // This promises Qt that every pixel gets painted, so paintEvent has to begin by filling
        // the whole rectangle; without that fill, old content would show through the
        // half-transparent pictures.
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto *anim = new QVariantAnimation(this);
        anim->setObjectName(QStringLiteral("layoutCrossFadeAnimation"));
        anim->setDuration(durationMs);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toDouble()); });
        connect(anim, &QVariantAnimation::finished, this, &QObject::deleteLater);
        // The properties must exist before the first paint: an unset newScale would read as 0 and
        // the new picture would have no size.
        apply(0.0);
        anim->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The new picture is drawn first, centred and scaled, and the old one over it at full
        // size. Halfway through, the scale is 0.985, so a picture 1000 pixels wide is drawn 985
        // wide with 7.5 pixels free on either side, and both pictures have opacity 0.5.
        QPainter p(this);
        p.fillRect(rect(), m_background);
        const double scale = property("newScale").toDouble();
        const QSizeF size = QSizeF(m_to.deviceIndependentSize()) * scale;
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        // Smoothing is asked for only while the picture is really scaled; at full size it is
        // copied pixel for pixel.
        p.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
        p.setOpacity(property("newOpacity").toDouble());
        p.drawPixmap(target, m_to, QRectF(m_to.rect()));
        p.setOpacity(property("oldOpacity").toDouble());
        p.drawPixmap(QPointF(0, 0), m_from);
    }

private:
    // Takes the progress from 0 to 1 and stores what paintEvent reads, then schedules a repaint.
    // The two opacities add up to 1 at every step.
    void apply(double t)
    {
        setProperty("progress", t);
        setProperty("newScale", startScale + (1.0 - startScale) * t);
        setProperty("newOpacity", t);
        setProperty("oldOpacity", 1.0 - t);
        update();
    }

    QPixmap m_from, m_to;
    QColor m_background;
};

// The group filter's body: as tall as it is made, which the dialog reads from its size hint.
class SheetBody : public QWidget
{
public:
    // The height is fixed and also reported by sizeHint, because the hint that comes from the
    // child layout would follow the content, while a long group list is meant to scroll inside the
    // body.
    explicit SheetBody(int height) : m_height(height) { setFixedHeight(height); }
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), m_height}; }

private:
    int m_height;
};

} // namespace

// --- the model of the views ---------------------------------------------------------------

void CatalogProductsModel::refresh()
{
    // The rows are product indices, and m_rowOf is the way back, with -1 for a product that is
    // filtered out. With products 2 and 5 visible out of 6, m_rows is {2, 5} and m_rowOf is {-1,
    // -1, 0, -1, -1, 1}. Both are rebuilt inside the reset, so a view never sees one without the
    // other.
    beginResetModel();
    m_rows = m_catalog->visibleProducts();
    m_rowOf.fill(-1, m_catalog->products().size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_rowOf[m_rows.at(i)] = i;
    endResetModel();
}

// A flat list: a valid parent is a row, and rows have no children.
int CatalogProductsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Gives just the name, for display and for accessibility tools. The delegate does not go through
// these roles; it takes the product straight from the screen's catalogue.
QVariant CatalogProductsModel::data(const QModelIndex &index, int role) const
{
    const int product = productAt(index.row());
    if (product < 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_catalog->products().at(product).line.name;
    return {};
}

// Asks for a repaint of a single card. A product that the present filter hides has row -1 and is
// passed over, so callers need not check whether it is visible.
void CatalogProductsModel::productChanged(int product)
{
    const int row = rowOf(product);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

// --- the card ------------------------------------------------------------------------------

CatalogCardGeometry CatalogCardGeometry::of(const QRect &cell, bool compact, bool counted)
{
    // Turns a cell into the rectangles of one card. Paint, clicks and tool tips all call this with
    // the same cell and the same counted flag, so what is drawn and what reacts cannot drift
    // apart. QRect::right() and bottom() are the last pixel inside, hence the odd ones added or
    // taken away below.
    CatalogCardGeometry g;
    g.compact = compact;
    if (compact) {
        // For a 246 × 364 cell at the origin the card is 230 × 348 starting at (8, 8). The picture
        // gets 348 * 11 / 20 = 191 pixels of height, the control starts at 303, and the text
        // column takes the 95 pixels from 204 to 298 in between.
        g.card = cell.adjusted(cardGap / 2, cardGap / 2, -cardGap / 2, -cardGap / 2);
        const int pictureHeight = g.card.height() * 11 / 20;
        g.picture = QRect(g.card.left(), g.card.top(), g.card.width(), pictureHeight);
        const int controlHeight = 44;
        g.control = QRect(g.card.left() + 8, g.card.bottom() - 8 - controlHeight, g.card.width() - 16, controlHeight);
        g.info = QRect(g.card.left() + 10, g.picture.bottom() + 6, g.card.width() - 20,
                       g.control.top() - g.picture.bottom() - 10);
    } else {
        // For a cell 600 wide the card spans 12 to 587. The picture then starts at 465, the
        // control covers 22 to 171, and the text column gets the 270 pixels from 183 to 452, with
        // 12 free on both sides. The added 1 in the picture's top evens out the rounding of
        // center(), leaving 5 pixels above and below.
        g.card = cell.adjusted(12, 5, -12, -5);
        const int side = 112;
        // Right to left: the picture at the start (right), the control at the end (left).
        g.picture = QRect(g.card.right() - 10 - side, g.card.center().y() - side / 2 + 1, side, side);
        const int controlWidth = 150;
        g.control = QRect(g.card.left() + 10, g.card.center().y() - 22, controlWidth, 44);
        g.info = QRect(g.control.right() + 12, g.card.top() + 10, g.picture.left() - 12 - g.control.right() - 12,
                       g.card.height() - 20);
    }
    // Only one set of control rectangles is filled. The other stays null, and a null rectangle
    // contains no point, so a click cannot hit a control that is not drawn.
    if (counted) {
        // In the list the count is 44 wide, so the pill is 132 wide, centred in the 150 of the
        // control. In the grid the count takes what the two 44 pixel buttons leave: 126 of a
        // control 214 wide, which makes the pill fill the control. The count rectangle is what
        // lies between the buttons.
        const int countWidth = compact ? std::max(30, g.control.width() - 2 * 44) : 44;
        const int pill = std::min(g.control.width(), 44 + countWidth + 44);
        const QRect p(g.control.center().x() - pill / 2, g.control.top(), pill, g.control.height());
        g.plus = QRect(p.right() - 43, p.top(), 44, p.height());
        g.minus = QRect(p.left(), p.top(), 44, p.height());
        g.count = QRect(g.minus.right() + 1, p.top(), g.plus.left() - g.minus.right() - 1, p.height());
    } else {
        // In the grid the single button is as wide as the control; in the list it is at least 142,
        // so the control's 150 applies.
        const int w = compact ? g.control.width() : std::max(142, g.control.width());
        g.single = QRect(g.control.center().x() - w / 2, g.control.top(), w, std::max(44, g.control.height()));
    }
    return g;
}

// What a delegate keeps between paints. Pictures of the card's fixed parts are keyed by their
// size, the theme and the screen's pixel ratio; the texts of a product by its index and the
// width of the card's text column.
struct CatalogCardDelegate::Kept
{
    struct Texts
    {
        // The column width the name was wrapped for. A paint at another width lays the product's
        // texts out again; -1 matches no real column.
        int width = -1;
        QString pictureFile;
        bool tagged = false;
        QRect tagBox; // relative to the text column's top right corner
        QStaticText tag;
        // One entry per wrapped line, because each line is drawn by itself against the right edge.
        QList<QStaticText> name;
        QStaticText price;
        QStaticText stock;
    };

    QFont tagFont, nameFont, priceFont, stockFont, countFont, addFont, unavailableFont;
    int tagHeight = 0, nameHeight = 0, priceHeight = 0, stockHeight = 0, countHeight = 0;
    // The cache owns the entries and deletes the least recently used ones beyond 600 products, so
    // a pointer from it should not be held past the paint that fetched it.
    QCache<int, Texts> texts{600};
    QHash<QString, QPixmap> pictures;
    // Keyed by the shown number and not by product, since two cards with the same count draw the
    // same text.
    QHash<QString, QStaticText> counts;

    // The line heights are still 0 after this; setCompact has to run before any text is laid out
    // or drawn. The delegate's constructor sees to that.
    Kept()
    {
        tagFont = fontOf(11, false);
        nameFont = fontOf(16, true); // set again for the compact form
        priceFont = fontOf(13, false);
        stockFont = fontOf(11, false);
        countFont = fontOf(15, true);
        addFont = fontOf(13, true);
        unavailableFont = fontOf(13, false);
    }
    // Sets the fonts that differ between grid and list and measures all line heights once. Texts
    // already laid out are not touched, so this belongs before the first paint.
    void setCompact(bool compact)
    {
        nameFont = fontOf(compact ? 14 : 16, true);
        priceFont = fontOf(compact ? 11 : 13, false);
        tagHeight = QFontMetrics(tagFont).height();
        nameHeight = QFontMetrics(nameFont).height();
        priceHeight = QFontMetrics(priceFont).height();
        stockHeight = QFontMetrics(stockFont).height();
        countHeight = QFontMetrics(countFont).height();
    }

    // Lays a single line out in advance so that painting just places glyphs. Plain text is forced
    // because a product name holding something like a tag would otherwise be taken for rich text.
    // Wrapping is off: the name's line breaks have been decided before this is called.
    static QStaticText line(const QString &text, const QFont &font)
    {
        QStaticText t(text);
        t.setTextFormat(Qt::PlainText);
        QTextOption o;
        o.setTextDirection(Qt::RightToLeft);
        o.setWrapMode(QTextOption::NoWrap);
        t.setTextOption(o);
        t.prepare(QTransform(), font);
        return t;
    }

    // One line of text at the trailing edge of the box (right), centred in its height, in the
    // font it was laid out in (another font would lay it out again).
    static void drawTrailing(QPainter *p, const QRect &box, const QStaticText &t, const QFont &font, int lineHeight)
    {
        // The box ends at right() + 1: with a column from 183 to 452, a text 100 wide starts at
        // 353 and ends flush with the column.
        p->setFont(font);
        p->drawStaticText(QPointF(box.right() + 1 - t.size().width(), box.top() + (box.height() - lineHeight) / 2.0),
                          t);
    }
    // Takes a QRectF so that the centre of a box with an even width is not rounded to a whole
    // pixel, as QRect::center() would do.
    static void drawCentred(QPainter *p, const QRectF &box, const QStaticText &t, const QFont &font, int lineHeight)
    {
        p->setFont(font);
        p->drawStaticText(
            QPointF(box.center().x() - t.size().width() / 2.0, box.top() + (box.height() - lineHeight) / 2.0), t);
    }

    // A kept picture of the size at the painter's pixel ratio, made by `make` on first use. With
    // a ground colour it is opaque, laid on that colour: painting it is then a plain copy of
    // its lines, where a picture with transparent parts is blended pixel by pixel (for a card's
    // height, on the painting library's worker threads, which a busy machine makes wait).
    template <typename Make>
    const QPixmap &picture(const QString &what, QSize size, qreal dpr, Make make, const QColor &ground = QColor())
    {
        // Because the theme is part of the key, a theme change needs no clearing; the new colours
        // simply miss and are painted afresh. Anything else that changes the look must be told
        // apart by `what`, as "pill" and "pillAtStock" do. Grid and list may share a name like
        // "panel", since each delegate has its own Kept.
        const QString key = what + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'|'
                            + QString::number(G::selected_theme_id) + u'|' + QString::number(dpr);
        auto it = pictures.find(key);
        if (it == pictures.end()) {
            // Sizes change with the window only: a handful of entries, renewed after a resize.
            if (pictures.size() > 64)
                pictures.clear();
            // The pixmap is made in device pixels but painted in logical ones: 112 × 112 at a
            // ratio of 2 is a 224 × 224 pixmap on which `make` still draws as if it were 112 wide.
            QPixmap pm(size * dpr);
            pm.setDevicePixelRatio(dpr);
            pm.fill(ground.isValid() ? ground : QColor(Qt::transparent));
            QPainter q(&pm);
            q.setRenderHint(QPainter::Antialiasing);
            make(q);
            // Painting has to be finished before the pixmap is shared into the hash.
            q.end();
            it = pictures.insert(key, pm);
        }
        // The reference points into the hash. The next call may insert or clear and so invalidate
        // it, which means a caller has to be done with one picture before asking for another.
        return it.value();
    }

    // Lays a count out on first use. The cap keeps a long session with many different numbers from
    // growing the hash without end, and a cleared text is simply made again. As with picture(),
    // the reference holds only until the next call.
    const QStaticText &count(const QString &text)
    {
        auto it = counts.find(text);
        if (it == counts.end()) {
            if (counts.size() > 256)
                counts.clear();
            it = counts.insert(text, line(text, countFont));
        }
        return it.value();
    }
};

namespace {

// The card's panel with its soft shadow, stronger on the dark panels, in a picture that
// reaches 3 pixels past the card on every side.
constexpr int catalogShadow = 3;

// The shadow is three stacked rounded shapes, the largest and faintest first. On theme 0 the
// alphas are 14 / 3 = 4, then 7, then 14; on the others 13, 20 and 40. The outermost reaches 2
// pixels sideways, 1 up and 3 down, so the light seems to come from above and catalogShadow is
// just enough room.
void paintCatalogCardPanel(QPainter &q, const QRect &card)
{
    const int shadowAlpha = G::selected_theme_id == 0 ? 14 : 40;
    for (int i = 3; i >= 1; --i)
        roundFill(&q, QRectF(card).adjusted(-i + 1, -i + 2, i - 1, i), 14 + i, QColor(0, 0, 0, shadowAlpha / i));
    roundFill(&q, card, 14, MyColors::bg_white());
}

// The picture's rounded corners: the card list's all four, the grid's the two at the card's
// top.
QPainterPath catalogPictureShape(const QRect &picture, bool compact)
{
    // For the grid the rounded shape is made 14 pixels taller than the picture and then cut back
    // to it. The lower rounding falls in the part cut away, leaving two round corners at the top
    // and a straight lower edge where the text begins.
    QPainterPath clip;
    if (compact) {
        clip.addRoundedRect(QRectF(picture).adjusted(0, 0, 0, 14), 14, 14);
        QPainterPath r;
        r.addRect(picture);
        clip = clip.intersected(r);
    } else {
        clip.addRoundedRect(picture, 12, 12);
    }
    return clip;
}

} // namespace

// Every delegate belongs to one form for life, grid or list, and keeps its own texts and pictures,
// because the fonts and text widths of the two forms differ.
CatalogCardDelegate::CatalogCardDelegate(ActivityCatalogProductsList *screen, bool compact, QObject *parent)
    : QStyledItemDelegate(parent), m_screen(screen), m_compact(compact), m_kept(std::make_unique<Kept>())
{
    m_kept->setCompact(compact);
}

// Defined here, after Kept, because the unique_ptr needs the complete type to delete it.
CatalogCardDelegate::~CatalogCardDelegate() = default;

// Needed after a reload: texts are filed under the product's index, which may then stand for
// another product or another price. The kept pictures show no product data and can stay.
void CatalogCardDelegate::forgetTexts() { m_kept->texts.clear(); }

// The grid's size is handed in by layoutGrid through setCellSize, with 200 × 300 standing in until
// then. A list card is as wide as the view offers and has a fixed height.
QSize CatalogCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (m_compact)
        return m_cell.isValid() ? m_cell : QSize(200, 300);
    return {option.rect.width(), listCardHeight};
}

// Paints a card in layers: panel, product picture or placeholder, corner pieces over the picture,
// texts, then the quantity control. Text layout and fixed shapes are kept between paints, so
// scrolling mostly copies pictures and places ready glyphs. The count is drawn live since it
// changes with every step.
void CatalogCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const OrderCatalog &catalog = m_screen->catalog();
    const int product = m_screen->productsModel()->productAt(index.row());
    if (product < 0)
        return;
    Kept &k = *m_kept;
    const CatalogProduct &cp = catalog.products().at(product);
    const bool counted = cp.line.count > 0;
    const CatalogCardGeometry g = CatalogCardGeometry::of(option.rect, m_compact, counted);
    // The ratio is taken from the device being painted on, so a window moved to a denser screen,
    // or a grab of the view, gets pictures made for its own ratio.
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const bool showStock = m_screen->showInventory();

    // The product's texts, laid out once: the group tag, the name's lines, the price, the stock.
    Kept::Texts *t = k.texts.object(product);
    // Laid out again when the product is not in the cache or the column width has changed. Name,
    // price and stock text are all stored here, so a change of any of them has to go through
    // forgetTexts to be seen.
    if (!t || t->width != g.info.width()) {
        t = new Kept::Texts;
        t->width = g.info.width();
        t->pictureFile = OrderCatalog::pictureFile(cp.line.product_id);
        int y = 0;
        const QString group = catalog.productGroupTitle(cp);
        if (!group.isEmpty() && group != otherGoods) {
            const QFontMetrics fm(k.tagFont);
            // 16 is the padding, 8 pixels on either side. A title 300 wide in a column of 270
            // gives min(230, 270, 316) = 230 for the tag and 214 for its text, which is then cut
            // with an ellipsis.
            const int w = std::min({230, g.info.width(), fm.horizontalAdvance(group) + 16});
            t->tagged = true;
            // Starting at -w + 1 puts the box's right() at 0, so moving it by the column's right()
            // lays the tag flush with the column's right edge whatever its width.
            t->tagBox = QRect(-w + 1, 0, w, fm.height() + 4);
            t->tag = Kept::line(fm.elidedText(group, Qt::ElideRight, w - 16), k.tagFont);
            y = t->tagBox.height() + 5;
        }
        // Up to 4 lines of the name in the grid, 2 in the list, as many as the room takes;
        // the last one cut with an ellipsis when the name goes on.
        const int nameLines = m_compact ? 4 : 2;
        const int below = k.priceHeight + 2 + (showStock ? k.stockHeight + 2 : 0);
        // However little room is left, one line of the name is allowed for, so the loop below
        // finds a fit of at least 1.
        const int nameRoom = std::max(k.nameHeight, g.info.height() - 1 - below - y);
        const int boxHeight = std::min(nameRoom, k.nameHeight * nameLines);
        int fit = 0;
        for (int ly = 0; fit < nameLines && ly + k.nameHeight <= boxHeight + 1; ly += k.nameHeight)
            ++fit;
        const QString &name = cp.line.name;
        // This layout is only used to learn where the lines break; what gets drawn are the
        // separate static texts made from the pieces further down.
        QTextLayout layout(name, k.nameFont);
        QTextOption o(Qt::AlignRight | Qt::AlignAbsolute);
        o.setTextDirection(Qt::RightToLeft);
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(o);
        layout.beginLayout();
        QList<QPair<int, int>> lines;
        while (lines.size() < fit) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(g.info.width());
            lines.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        const QFontMetrics nfm(k.nameFont);
        for (int i = 0; i < lines.size(); ++i) {
            const bool last = i == lines.size() - 1;
            QString piece = name.mid(lines.at(i).first, last ? -1 : lines.at(i).second).trimmed();
            if (last)
                piece = nfm.elidedText(piece.simplified(), Qt::ElideRight, g.info.width());
            t->name.append(Kept::line(piece, k.nameFont));
        }
        t->price = Kept::line(Formater::amount(cp.line.fee, cp.line.longText(ListStruct::FEE)) + u' ' + G::currency(),
                              k.priceFont);
        if (showStock) {
            // A product without a unit of its own is counted in plain pieces.
            const QString unit = cp.line.unit.isEmpty() ? QStringLiteral("عدد") : cp.line.unit;
            t->stock =
                Kept::line(QStringLiteral("موجودی: ") + Formater::formater(cp.inventory) + u' ' + unit, k.stockFont);
        }
        // The cache takes ownership here and deletes an entry of the same product laid out for
        // another width. The pointer stays good for the rest of this paint, as nothing more is
        // inserted into the cache until the next card.
        k.texts.insert(product, t);
    }

    // The panel, then the picture (the placeholder meanwhile and for a missing file) with its
    // rounded corners laid over it. The panel with its shadow lies inside the cell, on the
    // page's colour: it is kept laid on that colour, as the picture's corners are.
    const QRect panel = g.card.adjusted(-catalogShadow, -catalogShadow, catalogShadow, catalogShadow);
    // The picture is opaque and 3 pixels larger than the card on every side, so it must not reach
    // past the cell or it would cover a neighbour. The insets allow for that: 8 pixels in the
    // grid, 5 above and below and 12 at the sides in the list.
    p->drawPixmap(panel.topLeft(),
                  k.picture(
                      QStringLiteral("panel"), panel.size(), dpr,
                      [&](QPainter &q) { paintCatalogCardPanel(q, g.card.translated(-panel.topLeft())); },
                      MyColors::bg_light()));
    const QPixmap picture = m_screen->pictures()->picture(t->pictureFile, g.picture.size());
    // A file already known to be missing is not awaited, since no later signal would turn the
    // placeholder into a picture. Other files register this product, and the loader's ready signal
    // then repaints just the cards that asked.
    if (picture.isNull() && !m_screen->pictures()->isMissing(t->pictureFile, g.picture.size()))
        m_screen->awaitPicture(t->pictureFile, product);
    if (!picture.isNull()) {
        p->drawPixmap(g.picture.topLeft(), picture);
    } else {
        p->drawPixmap(g.picture.topLeft(),
                      k.picture(
                          QStringLiteral("placeholder"), g.picture.size(), dpr,
                          [&](QPainter &q) {
                              const QRect box(QPoint(0, 0), g.picture.size());
                              // The box icon is 48 pixels, or half the shorter side where that is
                              // less: a picture area 80 high gets an icon of 40.
                              const int s = std::min(48, std::min(box.width(), box.height()) / 2);
                              MyIcons::paint(MyIcons::Kind::Box, q,
                                             QRectF(box.center().x() - s / 2.0, box.center().y() - s / 2.0, s, s),
                                             MyColors::text_gray());
                          },
                          MyColors::bg_gray()));
    }
    {
        // What the card shows outside the picture's rounded shape: the page, the shadow and the
        // panel as painted without the picture; only the corners are copied.
        const QPixmap &corners = k.picture(m_compact ? QStringLiteral("gridCorners") : QStringLiteral("listCorners"),
                                           g.picture.size(), dpr, [&](QPainter &q) {
                                               // The surroundings are painted as if there were no
                                               // picture, then the picture's rounded shape is
                                               // erased from them. What remains opaque is just the
                                               // area outside the rounding, which hides the square
                                               // corners of the picture beneath without clipping on
                                               // every paint.
                                               const QRect box(QPoint(0, 0), g.picture.size());
                                               q.fillRect(box, MyColors::bg_light());
                                               paintCatalogCardPanel(q, g.card.translated(-g.picture.topLeft()));
                                               q.setCompositionMode(QPainter::CompositionMode_Clear);
                                               q.fillPath(catalogPictureShape(box, m_compact), Qt::transparent);
                                           });
        // 15 pixels cover the corner radii, 14 in the grid and 12 in the list. The source
        // rectangle is in device pixels: at a ratio of 2, the right corner of a picture 112 wide
        // sits at x = 97 and is read from x = 194, 30 pixels wide.
        const int r = 15;
        const int w = g.picture.width(), h = g.picture.height();
        // The grid needs the top two corners only, as its picture ends in a straight edge inside
        // the card.
        QList<QPoint> at{{0, 0}, {w - r, 0}};
        if (!m_compact)
            at << QPoint(0, h - r) << QPoint(w - r, h - r);
        for (const QPoint &c : std::as_const(at))
            p->drawPixmap(QRectF(g.picture.topLeft() + c, QSizeF(r, r)), corners,
                          QRectF(QPointF(c) * dpr, QSizeF(r, r) * dpr));
    }

    // The group tag, the name, the price and the stock.
    const QColor black = MyColors::text_black();
    int y = g.info.top();
    if (t->tagged) {
        const QRect tag = t->tagBox.translated(g.info.right(), y);
        // A small shape of the group's width: drawn, not kept.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        roundFill(p, tag, tag.height() / 2.0, MyColors::withAlpha(MyColors::color_attention(), 0.16));
        p->restore();
        p->setPen(MyColors::legibleOn(MyColors::color_attention(), MyColors::bg_white()));
        Kept::drawCentred(p, QRectF(tag.adjusted(8, 0, -8, 0)), t->tag, k.tagFont, k.tagHeight);
        y = tag.bottom() + 5;
    }
    p->setPen(black);
    const int nameLines = m_compact ? 4 : 2;
    const int below = k.priceHeight + 2 + (showStock ? k.stockHeight + 2 : 0);
    const int nameRoom = std::max(k.nameHeight, g.info.bottom() - below - y);
    for (int i = 0; i < t->name.size(); ++i)
        Kept::drawTrailing(p, QRect(g.info.left(), y + i * k.nameHeight, g.info.width(), k.nameHeight), t->name.at(i),
                           k.nameFont, k.nameHeight);
    y += std::min(nameRoom, k.nameHeight * std::min(nameLines, 2)) + 2;
    Kept::drawTrailing(p, QRect(g.info.left(), y, g.info.width(), k.priceHeight), t->price, k.priceFont, k.priceHeight);
    y += k.priceHeight + 2;
    if (showStock) {
        // A stock of zero or less is shown in red, adjusted to stay readable on the white panel.
        p->setPen(cp.inventory > 0 ? MyColors::text_gray()
                                   : MyColors::legibleOn(MyColors::red(), MyColors::bg_white()));
        Kept::drawTrailing(p, QRect(g.info.left(), y, g.info.width(), k.stockHeight), t->stock, k.stockFont,
                           k.stockHeight);
    }

    // The quantity control.
    const QColor red = MyColors::red();
    const QColor onRed = MyColors::textOn(red);
    if (counted) {
        const QRect pill = g.minus.united(g.plus);
        // At the stock limit the plus is drawn at 45 percent strength. That state has its own
        // picture name because the size, theme and ratio in the key are the same for both.
        const bool canPlus = catalog.canIncrease(cp);
        p->drawPixmap(
            pill.topLeft(),
            k.picture(
                canPlus ? QStringLiteral("pill") : QStringLiteral("pillAtStock"), pill.size(), dpr, [&](QPainter &q) {
                    roundFill(&q, QRectF(0, 0, pill.width(), pill.height()), pill.height() / 2.0, red);
                    const int is = 20;
                    // The buttons' rectangles are in the view's coordinates, and the picture has
                    // its origin at the pill's corner, so both are moved back by that corner
                    // before the icons are centred in them.
                    const QRect plus = g.plus.translated(-pill.topLeft()), minus = g.minus.translated(-pill.topLeft());
                    MyIcons::paint(MyIcons::Kind::Add, q,
                                   QRectF(plus.center().x() - is / 2.0, plus.center().y() - is / 2.0, is, is),
                                   canPlus ? onRed : MyColors::withAlpha(onRed, 0.45));
                    MyIcons::paint(MyIcons::Kind::Minus, q,
                                   QRectF(minus.center().x() - is / 2.0, minus.center().y() - is / 2.0, is, is), onRed);
                }));
        // The count slides: up into place after a step up, from below after a step down.
        const QString now = Formater::formater(cp.line.count);
        const auto motion = m_screen->countMotion(product);
        // While a step is fresh, two numbers are drawn, clipped to the space between the buttons
        // so that they do not run over the icons. With a count 44 high and a quarter of the time
        // gone, a step up draws the old number 11 pixels lower at 75 percent and the new one 33
        // pixels above its place at 25 percent; a step down mirrors this.
        if (motion) {
            p->save();
            p->setClipRect(g.count);
            p->setFont(k.countFont);
            const double tm = motion->progress;
            const int h = g.count.height();
            const int dir = motion->direction >= 0 ? 1 : -1;
            p->setPen(MyColors::withAlpha(onRed, 1 - tm));
            p->drawText(g.count.translated(0, int(dir * tm * h)), Qt::AlignCenter, motion->from);
            p->setPen(MyColors::withAlpha(onRed, tm));
            p->drawText(g.count.translated(0, int(-dir * (1 - tm) * h)), Qt::AlignCenter, now);
            p->restore();
        } else {
            // At rest the ready-made text is used. The moving numbers above go through drawText,
            // as their opacity and place change with every frame.
            p->setPen(onRed);
            Kept::drawCentred(p, QRectF(g.count), k.count(now), k.countFont, k.countHeight);
        }
    } else if (catalog.canIncrease(cp)) {
        // The label is part of the kept picture, so an uncounted card costs one copy. The same
        // goes for the outlined variant below, shown when not even the first piece may be added.
        p->drawPixmap(g.single.topLeft(), k.picture(QStringLiteral("add"), g.single.size(), dpr, [&](QPainter &q) {
            const QRect box(QPoint(0, 0), g.single.size());
            roundFill(&q, box, 12, red);
            q.setPen(onRed);
            q.setFont(k.addFont);
            q.drawText(box, Qt::AlignCenter, QStringLiteral("افزودن به لیست"));
        }));
    } else {
        p->drawPixmap(g.single.topLeft(),
                      k.picture(QStringLiteral("unavailable"), g.single.size(), dpr, [&](QPainter &q) {
                          const QRect box(QPoint(0, 0), g.single.size());
                          QPainterPath outline;
                          // The half pixel inset centres the 1 pixel pen on whole pixels; without
                          // it the line would be smeared over two and partly cut off at the
                          // picture's edge.
                          outline.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
                          q.setPen(QPen(MyColors::text_gray(), 1));
                          q.drawPath(outline);
                          q.setFont(k.unavailableFont);
                          q.drawText(box, Qt::AlignCenter, QStringLiteral("عدم موجودی"));
                      }));
    }
}

// The cards have no child widgets, so this is where clicks are turned into actions. Press and
// double click are reported as handled without doing anything, and the action happens on release.
// A quick second tap on the plus therefore counts as well, because its release arrives here like
// the first.
bool CatalogCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    auto *me = static_cast<QMouseEvent *>(event);
    if (me->button() != Qt::LeftButton)
        return false;
    const int product = m_screen->productsModel()->productAt(index.row());
    if (product < 0)
        return false;
    const CatalogProduct &cp = m_screen->catalog().products().at(product);
    const bool counted = cp.line.count > 0;
    // Worked out with the same inputs as in paint, so the areas tested are the ones on show.
    const CatalogCardGeometry g = CatalogCardGeometry::of(option.rect, m_compact, counted);
    const QPoint at = me->position().toPoint();
    const bool canPlus = m_screen->catalog().canIncrease(cp);
    // The controls are tested before the card, which contains them. A plus at the stock limit and
    // the outlined unavailable label match none of the first three tests and fall through to the
    // last, so a click there opens the product's details.
    if (counted && g.plus.contains(at) && canPlus)
        m_screen->_increase(product);
    else if (counted && g.minus.contains(at))
        m_screen->_decrease(product);
    else if (!counted && g.single.contains(at) && canPlus)
        m_screen->_increase(product);
    else if (g.card.contains(at))
        m_screen->_openDetails(product);
    return true;
}

// Only a counted card has the plus and minus glyphs that want explaining; the add button carries
// its own text. The geometry can therefore be asked for with counted set to true.
QString CatalogCardDelegate::toolTipAt(const QRect &cell, const QModelIndex &index, QPoint at) const
{
    const int product = m_screen->productsModel()->productAt(index.row());
    if (product < 0)
        return {};
    const CatalogProduct &cp = m_screen->catalog().products().at(product);
    if (cp.line.count <= 0)
        return {};
    const CatalogCardGeometry g = CatalogCardGeometry::of(cell, m_compact, true);
    if (g.plus.contains(at))
        return QStringLiteral("افزایش تعداد");
    if (g.minus.contains(at))
        return QStringLiteral("کاهش تعداد");
    return {};
}

// Tool tips come through here because the buttons are painted and not real widgets. Where there is
// nothing to explain, a tip still showing is hidden and the event is left unaccepted.
bool CatalogCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTipAt(option.rect, index, event->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

// --- the screen ----------------------------------------------------------------------------

ActivityCatalogProductsList::ActivityCatalogProductsList(qint64 order_id, qint64 buyer_id,
                                                         QStringList selected_products, bool show_buy_price,
                                                         bool show_inventory, QString title, QString date_time,
                                                         QString info, bool lock_page, qint64 catalog_id,
                                                         QWidget *parent)
    : QWidget(parent), m_state(OrderCatalog::Source{order_id, buyer_id, catalog_id, std::move(selected_products),
                                                    std::move(title), std::move(date_time), std::move(info)}),
      m_showBuyPrice(show_buy_price), m_showInventory(show_inventory), m_lockPage(lock_page)
{
    // The order in this constructor matters: the loader and the model come before buildProducts,
    // which attaches the views to the model, and all widgets come before applyColours, which
    // styles them. The catalogue is loaded last, and refreshList then fills everything from it.
    PageLook::prepare(this, QStringLiteral("ActivityCatalogProductsList"));
    setFocusPolicy(Qt::StrongFocus);
    m_pictures = new PictureLoader(PictureLoader::defaultBudgetBytes, this);
    // The model keeps the address of the catalogue held in m_state, so that object has to stay
    // where it is for as long as the model lives; a reload fills it anew in place.
    m_model = new CatalogProductsModel(&m_state.catalog, this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    buildAppBar();
    buildFilterBar();
    col->addWidget(m_appBar);
    col->addWidget(m_filterBar);
    buildProducts();
    col->addLayout(m_area, 1);
    buildOrderSummary();
    col->addWidget(m_bottom);

    QPointer<ActivityCatalogProductsList> self(this);
    // A picture come: only the cards that asked for it repaint.
    connect(m_pictures, &PictureLoader::ready, this, [self](const QString &file) {
        if (!self)
            return;
        // The waiting products are taken out before they are told, so a card that repaints and
        // asks for the file again is registered afresh instead of being wiped.
        const QList<int> products = self->m_awaited.values(file);
        self->m_awaited.remove(file);
        for (int product : products)
            self->m_model->productChanged(product);
    });
    // About 60 repaints a second, limited to the cards whose count is moving.
    m_motionTimer.setInterval(16);
    connect(&m_motionTimer, &QTimer::timeout, this, [this] {
        QList<int> done;
        for (auto it = m_motions.cbegin(); it != m_motions.cend(); ++it) {
            // A finished motion still gets its repaint in this round. countMotion reports nothing
            // for it any more, so that last paint shows the number at rest. Entries are removed
            // after the loop because removing them inside would invalidate the iterator.
            if (it.value().clock.elapsed() >= countMotionMs)
                done.append(it.key());
            m_model->productChanged(it.key());
        }
        for (int product : std::as_const(done))
            m_motions.remove(product);
        if (m_motions.isEmpty())
            m_motionTimer.stop();
    });

    QString why;
    // A failed load does not stop the screen from opening: the reason is kept in the state, and
    // the list is refreshed with whatever the catalogue then holds.
    m_state.loaded = m_state.catalog.load(&why);
    m_state.loadError = why;
    applyColours();
    refreshList();
}

ActivityCatalogProductsList::~ActivityCatalogProductsList() = default;

// Title and search box share the same stretch of the bar, and refreshBars shows one or the other
// according to searchOpen. The buttons hold no logic; their clicks go to the methods that change
// the state and then refresh.
void ActivityCatalogProductsList::buildAppBar()
{
    QPointer<ActivityCatalogProductsList> self(this);
    m_appBar = new QWidget;
    m_appBar->setObjectName(QStringLiteral("catalogAppBar"));
    m_appBar->setAttribute(Qt::WA_StyledBackground);
    m_appBar->setFixedHeight(56);
    auto *row = new QHBoxLayout(m_appBar);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(2);
    m_close = barButton(MyIcons::Kind::Close, QStringLiteral("بستن"), QStringLiteral("closeButton"));
    connect(m_close, &QToolButton::clicked, this, [self] {
        if (self)
            self->_askForClose();
    });
    row->addWidget(m_close);

    m_title = new QLabel(QStringLiteral("ثبت سفارش"));
    m_title->setObjectName(QStringLiteral("catalogTitle"));
    row->addWidget(m_title, 1);

    m_searchBox = new QWidget;
    m_searchBox->setObjectName(QStringLiteral("catalogSearchBox"));
    m_searchBox->setAttribute(Qt::WA_StyledBackground);
    auto *search = new QHBoxLayout(m_searchBox);
    search->setContentsMargins(8, 2, 2, 2);
    search->setSpacing(4);
    auto *glass = new QLabel;
    glass->setPixmap(MyIcons::icon(MyIcons::Kind::Search, MyColors::text_always_white(), 20).pixmap(20, 20));
    search->addWidget(glass);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("catalogSearch"));
    m_search->setPlaceholderText(QStringLiteral("جستوجوی نام، کد یا بارکد"));
    m_search->setFrame(false);
    search->addWidget(m_search, 1);
    m_closeSearch =
        barButton(MyIcons::Kind::SearchOff, QStringLiteral("بستن جستوجو"), QStringLiteral("closeSearchButton"));
    connect(m_closeSearch, &QToolButton::clicked, this, [self] {
        if (self)
            self->_closeSearch();
    });
    search->addWidget(m_closeSearch);
    m_searchBox->hide();
    row->addWidget(m_searchBox, 1);
    // Every keystroke filters at once. The slot also runs when code changes the text, which is why
    // _closeSearch blocks the field's signals while clearing it.
    connect(m_search, &QLineEdit::textChanged, this, [self](const QString &text) {
        if (!self)
            return;
        self->m_state.catalog.setSearch(text);
        self->refreshList();
    });

    m_searchButton = barButton(MyIcons::Kind::Search, QStringLiteral("جستوجو"), QStringLiteral("searchButton"));
    connect(m_searchButton, &QToolButton::clicked, this, [self] {
        if (self)
            self->openSearch();
    });
    row->addWidget(m_searchButton);
    m_filterButton = barButton(MyIcons::Kind::Filter, QStringLiteral("فیلتر گروهها"), QStringLiteral("filterButton"));
    connect(m_filterButton, &QToolButton::clicked, this, [self] {
        if (self)
            self->_openGroupFilter();
    });
    row->addWidget(m_filterButton);
    m_layoutButton = barButton(MyIcons::Kind::GridView, QStringLiteral("نمای شبکهای"), QStringLiteral("layoutButton"));
    connect(m_layoutButton, &QToolButton::clicked, this, [self] {
        if (self)
            self->setListMode(!self->m_state.listMode);
    });
    row->addWidget(m_layoutButton);
    // The starting glyph comes from the stored preference, where a missing value counts as theme
    // 0. refreshBars reads the same preference later on, so the two agree.
    m_themeButton = new ThemeIconButton(
        MyPreferences::getPrefrences().getInt(QStringLiteral("selected_theme")).value_or(0) != 0, false);
    m_themeButton->setObjectName(QStringLiteral("themeButton"));
    m_themeButton->setIconSize(QSize(22, 22));
    m_themeButton->setAutoRaise(true);
    m_themeButton->setCursor(Qt::PointingHandCursor);
    m_themeButton->setFixedSize(40, 40);
    m_themeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_themeButton, &QToolButton::clicked, this, [self] {
        if (self)
            self->_toggleTheme();
    });
    row->addWidget(m_themeButton);
}

void ActivityCatalogProductsList::buildFilterBar()
{
    QPointer<ActivityCatalogProductsList> self(this);
    m_filterBar = new QWidget;
    m_filterBar->setObjectName(QStringLiteral("catalogFilterBar"));
    auto *row = new QHBoxLayout(m_filterBar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    MyCheckBox::Options o;
    o.text = QStringLiteral("فقط کالاهای موجود");
    o.onChanged = [self](bool on) {
        if (self)
            self->setOnlyAvailable(on);
    };
    m_onlyAvailable = new MyCheckBox(o);
    row->addWidget(m_onlyAvailable);
    row->addStretch(1);
    m_groupButton = new QPushButton;
    m_groupButton->setObjectName(QStringLiteral("groupFilterTitle"));
    m_groupButton->setFlat(true);
    m_groupButton->setCursor(Qt::PointingHandCursor);
    // refreshBars cuts the title at 220 pixels, which leaves room within these 260 for the icon
    // and the padding.
    m_groupButton->setMaximumWidth(260);
    connect(m_groupButton, &QPushButton::clicked, this, [self] {
        if (self)
            self->_openGroupFilter();
    });
    row->addWidget(m_groupButton);
    m_chip = new QLabel;
    m_chip->setObjectName(QStringLiteral("countChip"));
    m_chip->setAlignment(Qt::AlignCenter);
    row->addWidget(m_chip);
}

// Builds both views from one recipe and stacks them with the empty notice. Both start out attached
// to the model; the first refreshList then detaches the one that is not on show.
void ActivityCatalogProductsList::buildProducts()
{
    QPointer<ActivityCatalogProductsList> self(this);
    const auto makeView = [this](bool grid) {
        auto *v = new QListView;
        v->setObjectName(grid ? QStringLiteral("catalogGrid") : QStringLiteral("catalogList"));
        v->setModel(m_model);
        v->setFrameShape(QFrame::NoFrame);
        v->setSelectionMode(QAbstractItemView::NoSelection);
        v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // All cards of a view have the same size, so Qt may measure one and skip the rest, which
        // matters with a long catalogue.
        v->setUniformItemSizes(true);
        v->setMouseTracking(false);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->viewport()->setAutoFillBackground(false);
        v->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        if (grid) {
            v->setViewMode(QListView::IconMode);
            v->setFlow(QListView::LeftToRight);
            v->setWrapping(true);
            v->setResizeMode(QListView::Adjust);
            v->setMovement(QListView::Static);
            v->setSpacing(0);
            m_gridDelegate = new CatalogCardDelegate(this, true, v);
            v->setItemDelegate(m_gridDelegate);
        } else {
            m_listDelegate = new CatalogCardDelegate(this, false, v);
            v->setItemDelegate(m_listDelegate);
        }
        // A jump of several screens leaves the pictures asked for on the way unwanted.
        auto last = std::make_shared<int>(0);
        // Compares each scroll position with the one before. In a viewport 600 high, a single
        // change of more than 1800 pixels drops the waiting requests; ordinary scrolling stays
        // below that and keeps them. The cards that come into view ask for their own pictures when
        // painted.
        connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, v, last](int value) {
            if (std::abs(value - *last) > 3 * v->viewport()->height())
                m_pictures->dropPending();
            *last = value;
        });
        return v;
    };
    m_list = makeView(false);
    m_grid = makeView(true);
    // layoutGrid has to hear of changes to the viewport's own width, which do not all come with a
    // resize of the screen; see eventFilter.
    m_grid->viewport()->installEventFilter(this);
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("catalogEmpty"));
    auto *col = new QVBoxLayout(m_empty);
    col->addStretch(1);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("emptyIcon"));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("کالایی با این شرایط پیدا نشد."));
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    col->addStretch(4);
    m_area = new QStackedLayout;
    m_area->addWidget(m_list);
    m_area->addWidget(m_grid);
    m_area->addWidget(m_empty);
    // The empty notice can be pulled as well; otherwise a catalogue that came up empty could not
    // be reloaded by the same gesture.
    for (QWidget *w : {static_cast<QWidget *>(m_list), static_cast<QWidget *>(m_grid), m_empty})
        PullToRefresh::watch(w, [self] {
            if (self)
                self->_loadCatalog();
        });
}

// The save button stays enabled even with nothing ordered; _confirmSaveOrder checks for that and
// explains it to the user.
void ActivityCatalogProductsList::buildOrderSummary()
{
    QPointer<ActivityCatalogProductsList> self(this);
    m_bottom = new QWidget;
    m_bottom->setObjectName(QStringLiteral("catalogSummary"));
    m_bottom->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_bottom);
    row->setContentsMargins(14, 8, 14, 8);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("summaryText"));
    row->addWidget(m_summary, 1);
    m_save = new QPushButton(QStringLiteral("ذخیره سفارش"));
    m_save->setObjectName(QStringLiteral("saveOrder"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(44);
    connect(m_save, &QPushButton::clicked, this, [self] {
        if (self)
            self->_confirmSaveOrder();
    });
    row->addWidget(m_save);
}

// Writes the current theme's colours into the palette and the style sheets. Style sheets hold the
// colours as fixed text, so this has to run again after each theme change, and only once
// G::selected_theme_id has its new value.
void ActivityCatalogProductsList::applyColours()
{
    // The page follows the theme too (the cards' corners are painted on its colour).
    QPalette page = palette();
    page.setColor(QPalette::Window, MyColors::bg_light());
    page.setColor(QPalette::WindowText, MyColors::text_black());
    setPalette(page);
    const QString white = MyColors::text_always_white().name();
    const QString primary = MyColors::color_primary_dark().name();
    const QString accent = MyColors::color_attention().name();
    m_appBar->setStyleSheet(
        QStringLiteral(
            "#catalogAppBar { background: %1; } #catalogTitle { color: %2; font-size: 18px; font-weight: bold; }"
            " #catalogSearchBox { background: rgba(255,255,255,0.14); border-radius: 10px; }"
            " #catalogSearch { background: transparent; color: %2; font-size: 15px; }"
            " QToolButton { border: none; border-radius: 20px; background: transparent; }"
            " QToolButton:hover, QToolButton:pressed { background: rgba(255,255,255,0.14); }")
            .arg(primary, white));
    m_filterBar->setStyleSheet(
        QStringLiteral(
            "#groupFilterTitle { color: %1; font-size: 13px; text-align: right; padding: 4px 8px; }"
            " #countChip { color: %2; background: %3; border-radius: 11px; padding: 3px 10px; font-size: 12px; }")
            .arg(MyColors::text_black().name(), MyColors::textOn(MyColors::color_primary()).name(),
                 MyColors::color_primary().name()));
    m_groupButton->setIcon(MyIcons::icon(MyIcons::Kind::Tune, MyColors::text_black(), 18));
    m_bottom->setStyleSheet(
        QStringLiteral("#catalogSummary { background: %1; border-top: 1px solid %2; }"
                       " #summaryText { color: %3; font-size: 13px; }"
                       " #saveOrder { background: %4; color: %5; border: none; border-radius: 10px; padding: 0 18px;"
                       " font-size: 14px; font-weight: bold; }")
            .arg(MyColors::bg_white().name(), MyColors::bg_gray().name(), MyColors::text_black().name(), accent,
                 MyColors::textOn(MyColors::color_attention()).name()));
    // Found by the object names given in buildProducts. The results are used without a check, so a
    // rename there has to be repeated here.
    m_empty->findChild<QLabel *>(QStringLiteral("emptyIcon"))
        ->setPixmap(MyIcons::icon(MyIcons::Kind::SearchOff, MyColors::text_gray(), 56).pixmap(56, 56));
    m_empty->findChild<QLabel *>(QStringLiteral("emptyText"))
        ->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(MyColors::text_gray().name()));
    refreshBars();
}

QWidget *ActivityCatalogProductsList::shownArea() const { return m_area->currentWidget(); }

bool ActivityCatalogProductsList::filterBadgeShown() const
{
    return m_state.catalog.selectedMainGroup().has_value() || m_state.catalog.selectedSubGroup().has_value();
}

// Derives everything in the two bars from the state, so it can be called at any time and as often
// as wanted. The count chip reads the model's rows, which is why refreshList calls this after the
// model has been refreshed.
void ActivityCatalogProductsList::refreshBars()
{
    const QColor white = MyColors::text_always_white();
    QIcon filter = MyIcons::icon(MyIcons::Kind::Filter, white, 22);
    if (filterBadgeShown()) {
        // The dot of a chosen group on the filter button.
        QPixmap pm = filter.pixmap(22, 22);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(MyColors::color_attention());
        // An 8 pixel dot in the upper right corner of the 22 pixel icon, from x = 14 to 22.
        p.drawEllipse(QRectF(14, 1, 8, 8));
        p.end();
        filter = QIcon(pm);
    }
    m_filterButton->setIcon(filter);
    // The button shows the layout a click would lead to, not the one on show.
    m_layoutButton->setIcon(
        MyIcons::icon(m_state.listMode ? MyIcons::Kind::GridView : MyIcons::Kind::ListView, white, 22));
    m_layoutButton->setToolTip(m_state.listMode ? QStringLiteral("نمای شبکهای") : QStringLiteral("نمای فهرستی"));
    const int theme = MyPreferences::getPrefrences().getInt(QStringLiteral("selected_theme")).value_or(0);
    // A change of glyph turns it in, once the screen is on show.
    m_themeButton->setMoon(theme != 0, m_themeButton->isVisible());
    m_themeButton->setGlyphColor(white);
    m_themeButton->setToolTip(theme != 0 ? QStringLiteral("پوستهٔ روشن") : QStringLiteral("پوستهٔ تیره"));
    m_themeButton->setAccessibleName(m_themeButton->toolTip());
    m_searchButton->setVisible(!m_state.searchOpen);
    m_title->setVisible(!m_state.searchOpen);
    m_searchBox->setVisible(m_state.searchOpen);
    const QString title = _selectedFilterTitle();
    // The label is cut to fit, so the whole title goes into the tool tip.
    m_groupButton->setText(m_groupButton->fontMetrics().elidedText(title, Qt::ElideRight, 220));
    m_groupButton->setToolTip(title);
    m_chip->setText(QString::number(m_model->rowCount()) + QStringLiteral(" کالا"));
}

// The subgroup is asked first because choosing one also sets its main group, and the narrower name
// says more.
QString ActivityCatalogProductsList::_selectedFilterTitle() const
{
    if (const auto sub = m_state.catalog.selectedSubGroup())
        return m_state.catalog.groupTitle(*sub);
    if (const auto main = m_state.catalog.selectedMainGroup())
        return m_state.catalog.groupTitle(*main);
    return QStringLiteral("همهٔ گروهها");
}

// Brings the whole screen in line with the catalogue after a search, filter, layout change or
// load. The model comes first, since the choice between view and empty notice, and the count in
// the bar, depend on its rows.
void ActivityCatalogProductsList::refreshList()
{
    // A layout change still fading shows pictures of the list as it was: a new list (a search
    // typed meanwhile) ends it, so that the new rows show at once.
    for (QWidget *layer : findChildren<QWidget *>(QStringLiteral("layoutCrossFade"), Qt::FindDirectChildrenOnly)) {
        // deleteLater takes effect only once control is back in the event loop. Without its name,
        // the layer is not found again by another refresh before then.
        layer->setObjectName(QString());
        layer->hide();
        layer->deleteLater();
    }
    m_model->refresh();
    // Only the view on show follows the model: the other one would lay every row out again at
    // each keystroke out of sight. It takes the model when it is shown.
    const auto follow = [this](QListView *v, bool on) {
        // A view that is already in the wanted state is left alone; setting a model again would
        // make it lay out its rows and lose its place for nothing.
        if ((v->model() == m_model) == on)
            return;
        // setModel gives the view a new selection model and does not delete the previous one, so
        // without this each change of layout would leave one behind.
        QItemSelectionModel *old = v->selectionModel();
        v->setModel(on ? m_model : nullptr);
        if (old && old != v->selectionModel())
            old->deleteLater();
    };
    follow(m_state.listMode ? m_grid : m_list, false);
    follow(m_state.listMode ? m_list : m_grid, true);
    const bool none = m_model->rowCount() == 0;
    m_area->setCurrentWidget(none ? m_empty : (m_state.listMode ? static_cast<QWidget *>(m_list) : m_grid));
    layoutGrid();
    refreshBars();
    refreshSummary();
}

// Repaints the cards and the totals without rebuilding any rows, for when counts may have changed
// on several products at once. The viewport is updated separately because a scroll area paints its
// items there and not on the outer widget. The empty notice is no list view and needs only the
// first call.
void ActivityCatalogProductsList::refreshCounts()
{
    shownArea()->update();
    if (auto *v = qobject_cast<QListView *>(shownArea()))
        v->viewport()->update();
    refreshSummary();
}

// Asks the catalogue for its totals each time, so it has to be called after a count has changed;
// nothing here follows the counts by itself.
void ActivityCatalogProductsList::refreshSummary()
{
    const OrderCatalog::Totals &t = m_state.catalog.totals();
    m_summary->setText(
        QStringLiteral("کالاهای انتخابی: ") + Formater::formater_int(t.products) + QStringLiteral("  •  تعداد: ")
        + Formater::formater(t.count.toDouble()) + u'\n' + QStringLiteral("مجموع: ")
        + Formater::amount(t.amount.toDouble(), Test::longAmountText(t.amount.toAmountText())) + u' ' + G::currency());
}

// Thresholds are checked from the widest down, and each one includes its own value: 620 gives 3
// columns, 619 gives 2, and 1000 gives 4.
int ActivityCatalogProductsList::gridColumnsFor(int width)
{
    if (width >= 1260)
        return 5;
    if (width >= 980)
        return 4;
    if (width >= 620)
        return 3;
    return 2;
}

void ActivityCatalogProductsList::layoutGrid()
{
    // Until buildProducts has made the grid there is nothing to size, and a resize may arrive that
    // early.
    if (!m_gridDelegate)
        return;
    const int columns = gridColumns();
    // A viewport that has no width yet falls back to the screen's width. One reporting more than
    // the screen is held to the screen, so the columns cannot run past the edge.
    const int room =
        std::max(200, m_grid->viewport()->width() > 0 ? std::min(m_grid->viewport()->width(), width()) : width());
    // With 1000 pixels and 4 columns a cell is (1000 - 16) / 4 = 246 wide and its card 230. The
    // card's height is 230 / 0.66, rounded to 348, and the gap makes the cell 364 high. The 16
    // pixels held back keep the last column from being wrapped to the next row.
    const int cell = std::max(80, (room - cardGap) / columns);
    const double ratio = width() >= 620 ? 0.66 : 0.64;
    const QSize size(cell, int(std::round((cell - cardGap) / ratio)) + cardGap);
    // This also ends a possible circle: a new grid size can make the scroll bar come or go, which
    // resizes the viewport and leads back here through eventFilter.
    if (m_grid->gridSize() == size)
        return;
    // The delegate is told first because setting the grid size makes the view lay itself out, and
    // sizeHint should answer with the new cell by then.
    m_gridDelegate->setCellSize(size);
    m_grid->setGridSize(size);
}

bool ActivityCatalogProductsList::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's width changes with its scroll bar too: the cards follow it.
    if (event->type() == QEvent::Resize && m_grid && watched == m_grid->viewport())
        layoutGrid();
    // The resize is only observed; the event goes on to the viewport as usual.
    return QWidget::eventFilter(watched, event);
}

void ActivityCatalogProductsList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutGrid();
}

void ActivityCatalogProductsList::keyPressEvent(QKeyEvent *event)
{
    // A back request never closes the screen itself: it asks first.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepting the event keeps it from travelling on to a parent that might act on it too.
        event->accept();
        _askForClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Gives the delegate the state of a sliding count, or nothing when the number is at rest: 115 ms
// after a step the progress is 0.5. An entry whose time is up may still sit in the map until the
// next timer tick, and it is treated as finished here already.
std::optional<ActivityCatalogProductsList::CountMotion> ActivityCatalogProductsList::countMotion(int product) const
{
    const auto it = m_motions.constFind(product);
    if (it == m_motions.cend())
        return std::nullopt;
    const double t = std::clamp(double(it->clock.elapsed()) / countMotionMs, 0.0, 1.0);
    if (t >= 1)
        return std::nullopt;
    return CountMotion{it->from, it->direction, t};
}

// Called from paint, so the same card may ask many times while it waits; each pair of file and
// product is kept once. Clearing loses nothing lasting, since a card still without its picture
// registers again at its next paint.
void ActivityCatalogProductsList::awaitPicture(const QString &file, int product)
{
    // Bounded: a long fling asks for many a picture that never comes (dropped unstarted).
    if (m_awaited.size() > 4000)
        m_awaited.clear();
    if (!m_awaited.contains(file, product))
        m_awaited.insert(file, product);
}

// A second step during the motion replaces the entry, so the slide starts over from the number
// that was last current instead of queueing up. The timer runs only while there are motions to
// show.
void ActivityCatalogProductsList::startCountMotion(int product, const QString &from, int direction)
{
    Motion m;
    m.from = from;
    m.direction = direction;
    m.clock.start();
    m_motions.insert(product, m);
    if (!m_motionTimer.isActive())
        m_motionTimer.start();
}

// After a load an index may stand for another product, so everything filed by index has to go
// before the next paint: running motions, cards waiting for pictures and the laid-out texts of
// both delegates. The motion timer finds its map empty on the next tick and stops by itself.
void ActivityCatalogProductsList::_loadCatalog()
{
    QString why;
    m_state.loaded = m_state.catalog.load(&why);
    m_state.loadError = why;
    m_motions.clear();
    m_awaited.clear();
    m_listDelegate->forgetTexts();
    m_gridDelegate->forgetTexts();
    refreshList();
}

void ActivityCatalogProductsList::_increase(int product)
{
    if (product < 0 || product >= m_state.catalog.products().size())
        return;
    // The old number has to be formatted before the catalogue changes it, because the motion draws
    // it on its way out.
    const QString before = Formater::formater(m_state.catalog.products().at(product).line.count);
    const bool wasCounted = m_state.catalog.products().at(product).line.count > 0;
    // The catalogue decides whether the step is allowed; if it refuses, nothing has changed and
    // nothing is repainted.
    if (!m_state.catalog.increase(product))
        return;
    // The first piece turns the add button into the pill, where no earlier number was on show, so
    // going from 0 to 1 does not slide while going from 1 to 2 does.
    if (wasCounted)
        startCountMotion(product, before, 1);
    m_model->productChanged(product);
    refreshSummary();
}

// The counterpart of _increase, with the same order of steps. The motion is started even when the
// count drops to zero, but the card is then drawn with its single button, which does not look at
// it.
void ActivityCatalogProductsList::_decrease(int product)
{
    if (product < 0 || product >= m_state.catalog.products().size())
        return;
    const QString before = Formater::formater(m_state.catalog.products().at(product).line.count);
    if (!m_state.catalog.decrease(product))
        return;
    startCountMotion(product, before, -1);
    m_model->productChanged(product);
    refreshSummary();
}

// The bar is refreshed first because the field sits in a hidden box until then, and the focus is
// meant for a field on show.
void ActivityCatalogProductsList::openSearch()
{
    m_state.searchOpen = true;
    refreshBars();
    m_search->setFocus();
}

void ActivityCatalogProductsList::_closeSearch()
{
    m_state.searchOpen = false;
    {
        // Clearing the field would otherwise run its textChanged slot and refresh the list a
        // second time. With the signal held back, the catalogue's search has to be reset by hand
        // below.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    m_state.catalog.setSearch(QString());
    refreshList();
    // Takes the keyboard back from the field that has just been hidden, so that Escape and the
    // back key go on reaching keyPressEvent.
    setFocus();
}

// Reached both from the check box and from code. The box is set only when it differs, so a click
// does not come round through onChanged a second time.
void ActivityCatalogProductsList::setOnlyAvailable(bool on)
{
    if (m_onlyAvailable->value() != on)
        m_onlyAvailable->setValue(on);
    m_state.catalog.setOnlyAvailable(on);
    refreshList();
}

// Switches between list and grid, fading where there is something to see. The picture of the old
// view has to be taken before the mode changes, because refreshList detaches that view from the
// model. The fade starts after refreshList, which would end a running one.
void ActivityCatalogProductsList::setListMode(bool list)
{
    if (list == m_state.listMode)
        return;
    QWidget *before = shownArea();
    const bool fade = isVisible() && before && before->isVisible() && before->width() > 0 && m_model->rowCount() > 0;
    const QPixmap old = fade ? before->grab() : QPixmap();
    m_state.listMode = list;
    refreshList();
    if (fade)
        crossFade(old, shownArea());
}

// The newly attached view lays out its rows later on its own; doing it at once is what puts the
// cards into the picture taken by grab. The old view's picture must have been taken by the caller.
void ActivityCatalogProductsList::crossFade(const QPixmap &from, QWidget *to)
{
    // A layer over the area for the 320 ms of the change, painting two pictures: the new area
    // at once in place beneath it is seen only when the layer goes.
    if (auto *v = qobject_cast<QListView *>(to))
        v->doItemsLayout();
    auto *layer = new CatalogLayoutFade(from, to->grab(), MyColors::bg_light(), this);
    // The layer is a child of the screen and not of the area, so the area's corner is translated
    // into the screen's coordinates.
    layer->setGeometry(QRect(to->mapTo(this, QPoint(0, 0)), to->size()));
    layer->show();
    layer->raise();
}

// Opens the sheet for choosing a group. Clicks change only a pending copy of the filter, and the
// catalogue is written by the apply and clear buttons alone, so closing the sheet any other way
// leaves the list as it was.
void ActivityCatalogProductsList::_openGroupFilter()
{
    QPointer<ActivityCatalogProductsList> self(this);
    const OrderCatalog &catalog = m_state.catalog;
    struct Pending
    {
        std::optional<qint64> main, sub;
        std::function<void()> refresh;
    };
    auto pending = std::make_shared<Pending>(Pending{catalog.selectedMainGroup(), catalog.selectedSubGroup(), {}});

    // Most of the screen's height, less the dialog's own margins.
    auto *body = new SheetBody(std::max(300, int(Common::getScreenHeight(this) * 0.92) - 110));
    body->setObjectName(QStringLiteral("groupFilterSheet"));
    body->setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(4, 0, 4, 0);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("فیلتر بر اساس گروه"));
    // The dialog panel is dark in both themes.
    const QString onPanel = MyColors::text_always_white().name();
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold;").arg(onPanel));
    head->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setToolTip(QStringLiteral("بستن"));
    close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_always_white(), 20));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, body, [] { MyPopup::closeTopmost(); });
    head->addWidget(close);
    col->addLayout(head);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(2, 2, 2, 2);
    list->setSpacing(6);
    auto *hint = new QLabel(QStringLiteral("گروه اصلی یا زیرگروه دلخواه را انتخاب کنید."));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(onPanel));
    list->addWidget(hint);
    const QString chipStyle =
        QStringLiteral(
            "QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 12px; color: %2; background: transparent; }"
            " QPushButton:checked { background: %3; color: %4; border-color: %3; }")
            .arg(QStringLiteral("#9aa4ab"), onPanel, MyColors::color_attention().name(),
                 MyColors::textOn(MyColors::color_attention()).name());
    auto *all = new QPushButton(QStringLiteral("همهٔ گروهها"));
    all->setObjectName(QStringLiteral("allGroups"));
    all->setCheckable(true);
    all->setStyleSheet(chipStyle);
    // No main group and no subgroup together mean no filter. Each button changes the pending
    // choice and then lets refresh set the checked state of them all.
    connect(all, &QPushButton::clicked, body, [pending] {
        pending->main.reset();
        pending->sub.reset();
        pending->refresh();
    });
    auto *allRow = new QHBoxLayout;
    allRow->addWidget(all);
    allRow->addStretch(1);
    list->addLayout(allRow);

    // Ties a button to the choice it stands for: a group row has an empty sub, a chip has both
    // ids.
    struct Mark
    {
        QAbstractButton *button;
        qint64 main;
        std::optional<qint64> sub;
    };
    auto marks = std::make_shared<QList<Mark>>();
    for (const CatalogCategory &g : catalog.mainGroups()) {
        if (!catalog.groupHasProducts(g.id))
            continue;
        auto *groupRow =
            new QRadioButton(g.name + QStringLiteral("  ") + QString::number(catalog.mainGroupProductCount(g.id))
                             + QStringLiteral(" کالا"));
        groupRow->setObjectName(QStringLiteral("groupRow"));
        groupRow->setStyleSheet(
            QStringLiteral("QRadioButton { color: %1; font-size: 14px; padding: 6px 0; }").arg(onPanel));
        groupRow->setProperty("groupId", g.id);
        // With auto-exclusion Qt would keep one radio button of the row checked and would not let
        // refresh uncheck it. No row may be checked when a subgroup or no group at all is chosen.
        // A click on a row already checked would toggle it off, and refresh puts it back.
        groupRow->setAutoExclusive(false);
        groupRow->setIcon(MyIcons::icon(MyIcons::Kind::Folder, MyColors::color_attention(), 20));
        const qint64 id = g.id;
        // Choosing a main group drops a subgroup chosen earlier, which might belong to another
        // group.
        connect(groupRow, &QRadioButton::clicked, body, [pending, id] {
            pending->main = id;
            pending->sub.reset();
            pending->refresh();
        });
        list->addWidget(groupRow);
        marks->append({groupRow, id, std::nullopt});
        QList<CatalogCategory> subs;
        for (const CatalogCategory &s : catalog.subGroups(g.id))
            if (catalog.subGroupHasProducts(g.id, s.id))
                subs.append(s);
        if (subs.isEmpty())
            continue;
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(chips, 6, 6);
        flow->setContentsMargins(24, 0, 0, 4);
        for (const CatalogCategory &s : subs) {
            auto *chip = new QPushButton(s.name + QStringLiteral(" (")
                                         + QString::number(catalog.subGroupProductCount(g.id, s.id)) + u')');
            chip->setObjectName(QStringLiteral("subGroupChip"));
            chip->setProperty("groupId", s.id);
            chip->setCheckable(true);
            chip->setStyleSheet(chipStyle);
            const qint64 sid = s.id;
            // A chip sets both ids, so a subgroup is never pending without its main group.
            connect(chip, &QPushButton::clicked, body, [pending, id, sid] {
                pending->main = id;
                pending->sub = sid;
                pending->refresh();
            });
            flow->addWidget(chip);
            marks->append({chip, id, sid});
        }
        list->addWidget(chips);
    }
    list->addStretch(1);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);
    // The buttons keep the pending choice alive; its own routine must not.
    pending->refresh = [pp = pending.get(), marks, all] {
        // Both ids have to match. With group 3 and subgroup 7 pending, the chip (3, 7) is checked,
        // and the row of group 3 is not, since its sub is empty. With nothing pending, the empty
        // main equals no id and only the button for all groups is checked.
        all->setChecked(!pp->main && !pp->sub);
        for (const Mark &m : std::as_const(*marks))
            m.button->setChecked(pp->main == m.main && pp->sub == m.sub);
    };
    // Called once before anything is clicked, so the sheet opens with the filter now in force
    // marked.
    pending->refresh();

    auto *buttons = new QHBoxLayout;
    // Clearing takes effect at once and does not wait for the apply button; the pending choice is
    // simply dropped along with the sheet.
    auto *clear = new MyBtn(
        [self] {
            if (self) {
                self->m_state.catalog.setGroupFilter(std::nullopt, std::nullopt);
                self->refreshList();
            }
            MyPopup::closeTopmost();
        },
        QStringLiteral("حذف فیلتر"), {.type = 2});
    clear->setObjectName(QStringLiteral("clearFilter"));
    auto *apply = new MyBtn(
        [self, pending] {
            if (self) {
                self->m_state.catalog.setGroupFilter(pending->main, pending->sub);
                self->refreshList();
            }
            MyPopup::closeTopmost();
        },
        QStringLiteral("اعمال فیلتر"));
    apply->setObjectName(QStringLiteral("applyFilter"));
    buttons->addWidget(clear, 1);
    buttons->addWidget(apply, 1);
    col->addLayout(buttons);
    // Leaves 40 pixels beside the dialog within fixed bounds: a screen 500 wide gives 460, one
    // 1000 wide gives 760, and one 300 wide still gives 320.
    const int width = std::clamp(Common::getScreenWidth(this) - 40, 320, 760);
    // The body gets its place inside the dialog here, so the walk up its parents has to come after
    // this call; before it there is no scroll area above to find.
    MyPopup::panel(QString(), body, width, true);
    // The sheet scrolls its own list; the dialog around it needs no bar of its own.
    for (QWidget *w = body->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            break;
        }
}

// Opens the pager on all products, not just the filtered ones, so the product's index is also its
// page position.
void ActivityCatalogProductsList::_openDetails(int product)
{
    QPointer<ActivityCatalogProductsList> self(this);
    // These point straight into the catalogue's own products, which lets the pager change counts
    // in place. The product list must therefore not be rebuilt or resized for as long as the pager
    // uses them.
    QList<ListStruct *> lines;
    lines.reserve(m_state.catalog.products().size());
    for (CatalogProduct &p : m_state.catalog.products())
        lines.append(&p.line);
    // Handed over twice, to the pager as its change callback and to openActivity. Counts set in
    // the pager are brought back within the catalogue's rules before the cards and totals show
    // them.
    const auto normalise = [self] {
        if (!self)
            return;
        self->m_state.catalog.normalizeCounts();
        self->refreshCounts();
    };
    Common::openActivity(ActivityCatalog::details(m_state.catalog.orderUnavailableGoods(), product,
                                                  m_state.catalog.inventoryUnlimit(), normalise, lines, m_showBuyPrice,
                                                  m_showInventory),
                         normalise);
}

// The switch itself happens inside the callback given to the reveal effect. Preference and global
// id are both set before applyColours, because the bars read the one and the colours and picture
// keys depend on the other. Any stored theme other than 0 goes back to 0.
void ActivityCatalogProductsList::_toggleTheme()
{
    QPointer<ActivityCatalogProductsList> self(this);
    ThemeRevealHook::play(m_themeButton, [self] {
        const int old = MyPreferences::getPrefrences().getInt(QStringLiteral("selected_theme")).value_or(0);
        const int next = old == 0 ? 1 : 0;
        MyPreferences::getPrefrences().setInt(QStringLiteral("selected_theme"), next);
        G::selected_theme_id = next;
        if (self) {
            self->applyColours();
            self->shownArea()->update();
        }
    });
}

// Counts are normalised before the check for an empty order, so the check and the cards behind the
// dialog both go by the corrected counts. Saving itself waits for the answer in the dialog.
void ActivityCatalogProductsList::_confirmSaveOrder()
{
    m_state.catalog.normalizeCounts();
    refreshCounts();
    if (!m_state.catalog.hasOrderedProducts()) {
        MyPopup::message(QStringLiteral("لیست کالا خالی است"),
                         {.desc = QStringLiteral("ابتدا حداقل یک کالا را به سفارش اضافه کنید.")});
        return;
    }
    QPointer<ActivityCatalogProductsList> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا از ثبت این سفارش مطمئن هستید؟");
    o.yes = QStringLiteral("تأیید و ذخیره");
    o.no = QStringLiteral("بازگشت");
    o.title_icon = MyIcons::Kind::Cart;
    // The answer comes after this method has returned, so the screen is held by a guarded pointer
    // and the answer does nothing if the screen has gone by then.
    o.yes_work = [self] {
        if (self)
            self->_saveOrder();
    };
    o.no_work = [] {};
    MyPopup::dialogAlert(QStringLiteral("تأیید ثبت سفارش"), o);
}

void ActivityCatalogProductsList::_saveOrder()
{
    // An empty order is checked for once more at the moment of saving, as the dialog lay between
    // the first check and this one. In that case the screen stays open so that goods can be added.
    if (m_state.catalog.save() == OrderCatalog::SaveResult::Empty) {
        refreshCounts();
        MyPopup::message(QStringLiteral("لیست کالا خالی است"),
                         {.desc = QStringLiteral("ابتدا حداقل یک کالا را به سفارش اضافه کنید.")});
        return;
    }
    _closePage();
    MyPopup::message(QStringLiteral("ذخیرهٔ سفارش"),
                     {.desc = QStringLiteral("سفارش با موفقیت ذخیره شد."), .yes = QStringLiteral("باشه")});
}

// Both the close button and the back keys end up here. Nothing has been saved at this point, and
// agreeing closes the page without calling save.
void ActivityCatalogProductsList::_askForClose()
{
    QPointer<ActivityCatalogProductsList> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا مایل هستید بدون ثبت سفارش از این صفحه خارج شوید؟");
    o.yes = QStringLiteral("بله، بستن");
    o.no = QStringLiteral("خیر");
    o.title_icon = MyIcons::Kind::Close;
    o.yes_work = [self] {
        if (self)
            self->_closePage();
    };
    o.no_work = [] {};
    MyPopup::dialogAlert(QStringLiteral("بستن ثبت سفارش"), o);
}

// The one way out, used after saving and after a confirmed close. When the catalogue's rule for a
// locked page asks for the password, the lock screen is opened and this page is not closed here.
void ActivityCatalogProductsList::_closePage()
{
    if (OrderCatalog::leavesThroughPassword(m_lockPage)) {
        ScreenHooks::open(QStringLiteral("ActivityPassword.lock"));
        return;
    }
    Common::closePage(this);
}
