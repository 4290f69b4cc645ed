/*
 * Shows order lines one page at a time above a bar that changes the current line's count. The
 * lines are pointers, so a count edit lands directly in the caller's data and is then announced
 * through m_onChange. m_current is the index that page, count bar and prefetching share; goTo
 * changes it and rebuildPage then builds a new page widget, as it also does on a resize. The plus
 * button asks canIncrease first, while a typed number is corrected by normalizeCount.
 */
#include "orders/screens/ActivityCatalog.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "orders/OrderCatalog.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "records/Inventory.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"
#include "ui/PictureLoader.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Fills the lower half of an ellipse that is h wide and 2w high, centred on (w/2, cy). With w = h
// = 100 and cy = 0 the box is (0, -100, 100, 200), and the filled half reaches from y = 0 to y =
// 100.
void MyPainter::paint(QPainter &p, const QSizeF &size) const
{
    const double w = size.width(), h = size.height();
    bool wide = false;
    if (m_context)
        wide = Common::getScreenWidth(m_context) > Common::getScreenHeight(m_context);
    // On a wide screen the shape moves up: with w = h = 100 the centre is at -30 and the lowest
    // point at 70. Without a context the screen counts as tall.
    const double cy = wide ? h - 1.3 * w : 0;
    const QRectF box(w / 2 - h / 2, cy - w, h, 2 * w);
    QPainterPath path;
    // Angles run counter-clockwise from three o'clock, so 180 is the leftmost point. Without this
    // move arcTo would first draw a line from the origin.
    path.arcMoveTo(box, 180);
    // From the leftmost point down through the lowest to the rightmost; the chord closes it.
    path.arcTo(box, 180, 180);
    path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, m_color);
    p.restore();
}

namespace {

// The page's picture, drawn from the pager's loader at its own size, the box meanwhile.
class PagePicture : public QWidget
{
public:
    // The loader belongs to the pager and serves all its pages. Only a bare pointer is kept, so
    // the loader must outlive this widget.
    PagePicture(PictureLoader *loader, QString file, int side) : m_loader(loader), m_file(std::move(file))
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(loader, &PictureLoader::ready, this, [this](const QString &f) {
            // The loader also fetches the neighbouring pages' pictures, so the file is compared
            // before repainting.
            if (f == m_file)
                update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 16, 16);
        p.setClipPath(clip);
        // Asked again at each paint; while the result is null the box is drawn, and the ready
        // signal brings the next paint.
        const QPixmap pm = m_loader->picture(m_file, size());
        if (!pm.isNull()) {
            p.drawPixmap(0, 0, pm);
            return;
        }
        p.fillRect(rect(), MyColors::bg_gray());
        // A third of the width, at most 96: a picture of 240 gets a box of 80, one of 600 gets 96.
        const int s = std::min(96, width() / 3);
        MyIcons::paint(MyIcons::Kind::Box, p, QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s),
                       MyColors::text_gray());
    }

private:
    PictureLoader *m_loader;
    QString m_file;
};

// The three half-ellipses behind the top of a tall page.
class Backdrop : public QWidget
{
public:
    explicit Backdrop(QWidget *context) : m_context(context) { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setClipRect(rect());
        const double w = width();
        const QColor attention = MyColors::color_attention();
        // Painted in list order, so the full attention colour comes last. Its side has a floor of
        // 1 because the scale below divides by it: on a page 55 wide, w - 55 would be 0.
        const struct
        {
            QColor color;
            double side;
        } layers[] = {{MyColors::withAlpha(QColor(0, 0, 0), 0.54), w + 20},
                      {MyColors::withAlpha(attention, 0.60), w},
                      {attention, std::max(1.0, w - 55)}};
        for (const auto &l : layers) {
            p.save();
            // Painted at its square size, then scaled to the page's width.
            p.scale(w / l.side, w / l.side);
            MyPainter(l.color, m_context).paint(p, QSizeF(l.side, l.side));
            p.restore();
        }
    }

private:
    QPointer<QWidget> m_context;
};

QLabel *textLabel(const QString &text, int size, bool bold, const QColor &color)
{
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    // Qt mirrors AlignRight in a right-to-left layout; AlignAbsolute keeps the text on the right
    // in both directions.
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; %3")
                         .arg(color.name())
                         .arg(size)
                         .arg(bold ? QStringLiteral("font-weight: bold;") : QString()));
    return l;
}

} // namespace

// The page is made without a parent, so whoever receives it has to place it and see to its
// lifetime.
ActivityCatalog *ActivityCatalog::details(bool orderUnavailable, int position, bool unlimited,
                                          std::function<void()> onChange, QList<ListStruct *> lines, bool showBuyPrice,
                                          bool showStock)
{
    return new ActivityCatalog(orderUnavailable, position, unlimited, std::move(onChange), std::move(lines),
                               showBuyPrice, showStock);
}

// Nothing here deletes the lines, so they must stay alive as long as this page. The two show flags
// are only requests: each also needs the user's access value to be exactly 2.
ActivityCatalog::ActivityCatalog(bool orderUnavailable, int position, bool unlimited, std::function<void()> onChange,
                                 QList<ListStruct *> lines, bool showBuyPrice, bool showStock)
    : m_orderUnavailable(orderUnavailable), m_unlimited(unlimited), m_onChange(std::move(onChange)),
      m_lines(std::move(lines)),
      m_showBuyPrice(showBuyPrice && Access::getValue(QStringLiteral("view_buy_price")) == 2),
      m_showStock(showStock && Access::getValue(QStringLiteral("view_inventory")) == 2)
{
    PageLook::prepare(this, QStringLiteral("ActivityCatalog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ActivityCatalog { background: %1; }").arg(MyColors::color_primary_dark().name()));
    setFocusPolicy(Qt::StrongFocus);
    m_pictures = new PictureLoader(32ll * 1024 * 1024, this);
    // A start outside the list is pulled in: with 4 lines, 9 gives 3 and -1 gives 0. The empty
    // list is handled apart, as clamp must not get an upper bound of -1.
    m_current = m_lines.isEmpty() ? 0 : std::clamp(position, 0, int(m_lines.size()) - 1);
    m_column = Boxes::column(this, {0, 0, 0, 0}, 0);
    // The bar has to exist before rebuildPage, which writes to its unit label and count field.
    // With no lines there is no bar, and code using those widgets tests for lines first.
    if (!m_lines.isEmpty()) {
        buildCountBar();
        m_column->addWidget(m_bar);
    }
    rebuildPage();
}

// Input less output, asked for at each call and not kept in the page. It can be negative: 10 in
// and 12 out gives -2.
double ActivityCatalog::stockOf(qint64 productId)
{
    const inventory_i s = Inventory::getProductInventorySlow(productId);
    return s.INPUT - s.OUTPUT;
}

// Nine tenths of the width, or half the height once width / height exceeds 0.6: 360 by 800 gives
// 324, 800 by 600 gives 300. A height of 0 skips the division, and the result is at least 1.
int ActivityCatalog::pictureSize(int width, int height)
{
    int s = int(std::trunc(std::trunc(double(width)) * 9 / 10));
    if (height > 0 && double(width) / height > 0.6)
        s = int(std::trunc(std::trunc(double(height)) / 2));
    return std::max(1, s);
}

// With stock of 5 a count of 4 may grow and one of 5 may not. At zero or negative stock
// m_orderUnavailable alone decides, and the count is not looked at.
bool ActivityCatalog::canIncrease(const ListStruct &line) const
{
    if (m_unlimited)
        return true;
    const double s = stockOf(line.product_id);
    // NaN fails s > 0, so it is tested for separately; otherwise an unknown stock would fall
    // through to m_orderUnavailable and might be allowed.
    if (s > 0 || std::isnan(s))
        return !std::isnan(s) && !std::isnan(line.count) && line.count < s;
    return m_orderUnavailable;
}

// The counterpart of canIncrease for typed numbers, correcting instead of refusing: with stock of
// 5, a count of 8 becomes 5; with stock of 0 it becomes 0 unless m_orderUnavailable is set.
void ActivityCatalog::normalizeCount(ListStruct &line) const
{
    // Comes before the m_unlimited test, so a negative count is turned into 0 even when stock does
    // not matter.
    if (line.count < 0) {
        line.count = 0;
        return;
    }
    if (m_unlimited)
        return;
    const double s = stockOf(line.product_id);
    if (s > 0 && line.count > s)
        line.count = s;
    else if (s <= 0 && !m_orderUnavailable)
        line.count = 0;
}

// Shows the current line's count in the field. Equal text is left alone, because setText would
// also clear the selection and the undo history; the cursor goes to the end either way.
void ActivityCatalog::_syncCountField()
{
    if (m_lines.isEmpty() || !m_field)
        return;
    const QString text = Formater::formater(m_lines.at(m_current)->count);
    if (m_field->text() != text) {
        const QSignalBlocker quiet(m_field);
        m_field->setText(text);
    }
    m_field->setCursorPosition(int(m_field->text().size()));
}

void ActivityCatalog::buildCountBar()
{
    QPointer<ActivityCatalog> self(this);
    m_bar = new QWidget;
    m_bar->setObjectName(QStringLiteral("detailCountBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setStyleSheet(
        QStringLiteral(
            "#detailCountBar { background: %1; } QLineEdit { background: transparent; color: %2; border: none;"
            " border-bottom: 1px solid %2; font-size: 18px; font-weight: bold; } QLabel { color: %2; }")
            .arg(MyColors::color_primary().name(), MyColors::textOn(MyColors::color_primary()).name()));
    auto *row = Boxes::row(m_bar, {16, 8, 16, 8});
    const QColor on = MyColors::textOn(MyColors::color_primary());
    m_plus = new QToolButton;
    m_plus->setObjectName(QStringLiteral("detailPlus"));
    m_plus->setToolTip(QStringLiteral("افزایش تعداد"));
    m_plus->setIcon(MyIcons::icon(MyIcons::Kind::Add, on, 26));
    m_plus->setIconSize(QSize(26, 26));
    m_plus->setAutoRaise(true);
    // A click on the button leaves the focus where it is, so the arrow keys go on turning pages if
    // the page had it.
    m_plus->setFocusPolicy(Qt::NoFocus);
    connect(m_plus, &QToolButton::clicked, this, [self] {
        if (self)
            self->increase();
    });
    row->addWidget(m_plus);
    auto *fieldBox = new QVBoxLayout;
    fieldBox->setSpacing(0);
    m_unit = new QLabel;
    m_unit->setAlignment(Qt::AlignCenter);
    fieldBox->addWidget(m_unit);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("detailCount"));
    m_field->setAlignment(Qt::AlignCenter);
    // Focus comes by click and not by Tab: a focused field uses the arrow keys for its cursor
    // instead of for paging.
    m_field->setFocusPolicy(Qt::ClickFocus);
    // textEdited is emitted for the user's typing but not for setText, so what _syncCountField
    // writes does not come back to typeCount.
    connect(m_field, &QLineEdit::textEdited, this, [self](const QString &text) {
        if (self)
            self->typeCount(text);
    });
    fieldBox->addWidget(m_field);
    row->addLayout(fieldBox, 1);
    m_minus = new QToolButton;
    m_minus->setObjectName(QStringLiteral("detailMinus"));
    m_minus->setToolTip(QStringLiteral("کاهش تعداد"));
    m_minus->setIcon(MyIcons::icon(MyIcons::Kind::Minus, on, 26));
    m_minus->setIconSize(QSize(26, 26));
    m_minus->setAutoRaise(true);
    m_minus->setFocusPolicy(Qt::NoFocus);
    connect(m_minus, &QToolButton::clicked, this, [self] {
        if (self)
            self->decrease();
    });
    row->addWidget(m_minus);
}

// Calling an empty std::function throws, hence the test. The count methods call this last, so the
// receiver finds the finished count in the line.
void ActivityCatalog::changed()
{
    if (m_onChange)
        m_onChange();
}

void ActivityCatalog::increase()
{
    if (m_lines.isEmpty())
        return;
    ListStruct &line = *m_lines.at(m_current);
    // A refused increase leaves the line and the field as they are and sends no notice.
    if (!canIncrease(line))
        return;
    line.count = Common::sum2(line.count, 1);
    _syncCountField();
    changed();
}

void ActivityCatalog::decrease()
{
    if (m_lines.isEmpty())
        return;
    ListStruct &line = *m_lines.at(m_current);
    // Zero stops here, while NaN is let through so that the button can bring such a count back to
    // a number.
    if (!(line.count > 0 || std::isnan(line.count)))
        return;
    // A count of 0.5 less 1 is -0.5 and ends at 0. The argument order matters for NaN: 0.0 < NaN
    // is false, so std::max returns its first argument, 0.
    line.count = std::max(0.0, Common::sum2(line.count, -1));
    _syncCountField();
    changed();
}

// Runs at each keystroke. With stock of 5, typing 12 first stores 1, then 12 is cut to 5 and the
// field is rewritten as 5. Emptied text also brings the line's count back into the field.
void ActivityCatalog::typeCount(const QString &text)
{
    if (m_lines.isEmpty())
        return;
    ListStruct &line = *m_lines.at(m_current);
    line.count = Test::tDouble(text);
    normalizeCount(line);
    // The field is rewritten only when the rules changed the number: a count being typed
    // ("2." on its way to 2.5) stays as it is.
    if (Test::tDouble(text) != line.count || text.trimmed().isEmpty())
        _syncCountField();
    changed();
}

QWidget *ActivityCatalog::getRow(const QString &text, MyIcons::Kind icon)
{
    auto *row = new QWidget;
    auto *h = Boxes::row(row, {0, 2, 0, 2}, 8);
    auto *mark = new QLabel;
    mark->setPixmap(MyIcons::icon(icon, MyColors::color_attention(), 20).pixmap(20, 20));
    h->addWidget(mark);
    h->addWidget(textLabel(text, 14, false, MyColors::text_always_white()), 1);
    return row;
}

// Builds a new page for one line and returns it without a parent; rebuildPage puts it in place.
// The count is not on the page but in the bar, so changing it needs no rebuild.
QWidget *ActivityCatalog::getPage(int index)
{
    QPointer<ActivityCatalog> self(this);
    const ListStruct &line = *m_lines.at(index);
    if (index == m_current)
        _syncCountField();
    // A pager without a size yet is laid out for 800 by 600; resizeEvent builds the page again for
    // the real one.
    const int W = width() > 0 ? width() : 800, H = height() > 0 ? height() : 600;
    const int S = pictureSize(W, H);
    const QColor white = MyColors::text_always_white();

    auto *name = textLabel(line.name, 20, true, white);
    name->setObjectName(QStringLiteral("detailName"));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(2);
    const QString group = ProductCategory::getGroupLongName(line.product_id);
    if (!group.isEmpty())
        rows->addWidget(getRow(QStringLiteral("گروه کالایی: ") + group, MyIcons::Kind::Group));
    // The flag already includes the user's right, settled in the constructor, so the price is not
    // even looked up for others.
    if (m_showBuyPrice)
        rows->addWidget(getRow(QStringLiteral("قیمت خرید: ")
                                   + Formater::formater(Product::getPrice(line.product_id, QStringLiteral("buy_price")))
                                   + u' ' + G::currency(),
                               MyIcons::Kind::Tag));
    if (m_showStock)
        rows->addWidget(
            getRow(QStringLiteral("موجودی: ") + Formater::formater(stockOf(line.product_id)) + u' ' + line.unit,
                   MyIcons::Kind::Store));
    auto *price = new QWidget;
    price->setObjectName(QStringLiteral("detailPrice"));
    {
        auto *h = Boxes::row(price, {0, 0, 0, 0}, 0);
        auto *label = new QLabel(QStringLiteral("قیمت "));
        label->setStyleSheet(
            QStringLiteral("background: %1; color: %2; padding: 6px 10px; font-size: 14px;")
                .arg(MyColors::color_attention().name(), MyColors::textOn(MyColors::color_attention()).name()));
        h->addWidget(label);
        auto *value = new QLabel(Formater::amount(line.fee, line.longText(ListStruct::FEE)) + u' ' + G::currency());
        value->setStyleSheet(
            QStringLiteral(
                "background: rgba(255,255,255,0.12); color: %1; padding: 6px 12px; font-size: 16px; font-weight: bold;")
                .arg(white.name()));
        h->addWidget(value);
        h->addStretch(1);
    }

    auto *nav = new QWidget;
    {
        auto *h = new QHBoxLayout(nav);
        // Clear of the close button in the corner.
        h->setContentsMargins(44, 0, 44, 0);
        const QString linkStyle =
            QStringLiteral(
                "QPushButton { color: %1; background: transparent; border: none; font-size: 14px; padding: 6px; }")
                .arg(white.name());
        // Right to left: the first page's link at the start, the last page's at the end.
        auto *first = new QPushButton(QStringLiteral("ابتدا >"));
        first->setObjectName(QStringLiteral("toFirst"));
        first->setStyleSheet(linkStyle);
        first->setFocusPolicy(Qt::NoFocus);
        connect(first, &QPushButton::clicked, this, [self] {
            if (self)
                self->goTo(0);
        });
        auto *pos = new QLabel(QString::number(m_lines.size()) + QStringLiteral(" از ") + QString::number(index + 1));
        pos->setObjectName(QStringLiteral("pagePosition"));
        pos->setAlignment(Qt::AlignCenter);
        pos->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(white.name()));
        auto *last = new QPushButton(QStringLiteral("< انتها"));
        last->setObjectName(QStringLiteral("toLast"));
        last->setStyleSheet(linkStyle);
        last->setFocusPolicy(Qt::NoFocus);
        connect(last, &QPushButton::clicked, this, [self] {
            if (self)
                self->goTo(int(self->m_lines.size()) - 1);
        });
        h->addWidget(first);
        h->addWidget(pos, 1);
        h->addWidget(last);
    }

    // The side is also capped at eight tenths of the width: 360 by 800 gives min(324, 288) = 288.
    auto *picture = new PagePicture(m_pictures, OrderCatalog::pictureFile(line.product_id), std::min(S, int(W * 0.8)));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("detailPage"));
    // Wide pages put the picture beside the text; tall and square ones stack everything in a
    // scroll area.
    if (W > H) {
        auto *col = Boxes::column(page, {24, 16, 24, 16});
        col->addWidget(nav);
        auto *row = new QHBoxLayout;
        row->setSpacing(24);
        row->addWidget(picture, 0, Qt::AlignTop);
        auto *text = new QVBoxLayout;
        text->addWidget(name);
        text->addLayout(rows);
        text->addSpacing(12);
        text->addWidget(price);
        text->addStretch(1);
        row->addLayout(text, 1);
        col->addLayout(row, 1);
    } else {
        auto *outer = Boxes::column(page, {0, 0, 0, 0});
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // The content widget is cleared along with the scroll area, so that the pager's dark
        // background shows through both.
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto *inner = new QWidget;
        auto *col = Boxes::column(inner, {16, 12, 16, 12});
        auto *backdrop = new Backdrop(this);
        auto *b = Boxes::column(backdrop, {0, 24, 0, 8});
        b->addWidget(picture, 0, Qt::AlignHCenter);
        col->addWidget(backdrop);
        col->addWidget(nav);
        col->addWidget(name);
        col->addLayout(rows);
        col->addSpacing(8);
        col->addWidget(price, 0, Qt::AlignHCenter);
        col->addStretch(1);
        scroll->setWidget(inner);
        outer->addWidget(scroll);
    }
    // Created last, so it lies above the page's other children, and placed by hand: at W = 360 it
    // spans x from 312 to 352. The fixed position holds because a resize builds a new page.
    auto *close = new QToolButton(page);
    close->setObjectName(QStringLiteral("detailClose"));
    close->setToolTip(QStringLiteral("بستن"));
    close->setIcon(MyIcons::icon(MyIcons::Kind::Close, white, 24));
    close->setIconSize(QSize(24, 24));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setGeometry(W - 48, 6, 40, 40);
    connect(close, &QToolButton::clicked, this, [self] {
        if (self)
            self->askForClose();
    });
    return page;
}

void ActivityCatalog::rebuildPage()
{
    m_wide = width() > height();
    // getPage indexes m_lines, so an empty list gets a bare widget instead.
    QWidget *next = m_lines.isEmpty() ? new QWidget : getPage(m_current);
    if (m_lines.isEmpty()) {
        // No lines, no pages: only the way out.
        auto *close = new QToolButton(next);
        close->setObjectName(QStringLiteral("detailClose"));
        close->setToolTip(QStringLiteral("بستن"));
        close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_always_white(), 24));
        close->setAutoRaise(true);
        close->setGeometry(std::max(0, width() - 48), 6, 40, 40);
        QPointer<ActivityCatalog> self(this);
        connect(close, &QToolButton::clicked, this, [self] {
            if (self)
                self->askForClose();
        });
    }
    if (m_page) {
        // The layout hands back the old widget's item, which is ours to delete.
        delete m_column->replaceWidget(m_page, next);
        // The old page vanishes at once but is deleted later, because this can run inside a click
        // on one of its own buttons.
        m_page->hide();
        m_page->deleteLater();
    } else {
        // The first page goes in at index 0, above the count bar already in the column, and its
        // stretch of 1 takes the height left over.
        m_column->insertWidget(0, next, 1);
    }
    m_page = next;
    if (!m_lines.isEmpty()) {
        const ListStruct &line = *m_lines.at(m_current);
        m_unit->setText(line.unit.isEmpty() ? QStringLiteral("تعداد") : line.unit);
        _syncCountField();
    }
    prefetchAround();
}

void ActivityCatalog::prefetchAround()
{
    if (m_lines.isEmpty())
        return;
    const int W = width() > 0 ? width() : 800, H = height() > 0 ? height() : 600;
    // The same side that getPage gives the picture; a picture fetched at another size might not
    // serve the page that asks for it.
    const QSize s(std::min(pictureSize(W, H), int(W * 0.8)), std::min(pictureSize(W, H), int(W * 0.8)));
    // At either end one neighbour is missing: on the first page index -1 is skipped.
    for (int i : {m_current - 1, m_current + 1})
        if (i >= 0 && i < m_lines.size())
            m_pictures->prefetch(OrderCatalog::pictureFile(m_lines.at(i)->product_id), s);
}

void ActivityCatalog::goTo(int index, bool animated)
{
    if (m_lines.isEmpty())
        return;
    // With 5 lines, 7 becomes 4; if that page is already shown, nothing is rebuilt.
    index = std::clamp(index, 0, int(m_lines.size()) - 1);
    if (index == m_current)
        return;
    const int direction = index > m_current ? 1 : -1;
    const int distance = std::abs(index - m_current);
    QLabel *ghost = nullptr;
    // Paging on while a page still slides out (a key held down): the slide is cut short and
    // the next page comes at once, so no picture of the old page is taken per step.
    if (m_ghost) {
        // Its slide is a child object and goes with it.
        delete m_ghost;
        animated = false;
    }
    if (animated && isVisible() && m_page && m_page->width() > 0) {
        // The picture must be taken before rebuildPage hides and replaces m_page. It lets mouse
        // events through to the new page beneath.
        ghost = new QLabel(this);
        ghost->setPixmap(m_page->grab());
        ghost->setGeometry(m_page->geometry());
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_ghost = ghost;
    }
    // Set before rebuildPage, which reads it for the page, the count field and the prefetching.
    m_current = index;
    rebuildPage();
    if (ghost) {
        // The next page lies to the right: the old one leaves to the left.
        ghost->show();
        ghost->raise();
        auto *slide = new QPropertyAnimation(ghost, "pos", ghost);
        // A single step slides evenly for 300 ms; a longer jump, such as from 0 to 4, takes 400 ms
        // and bounces.
        slide->setDuration(distance > 1 ? 400 : 300);
        slide->setEasingCurve(distance > 1 ? QEasingCurve::InBounce : QEasingCurve::Linear);
        slide->setStartValue(ghost->pos());
        // One full width: from page 2 to 3 the direction is 1 and x falls by width(), on the way
        // back it rises by as much.
        slide->setEndValue(ghost->pos() + QPoint(-direction * width(), 0));
        connect(slide, &QPropertyAnimation::finished, ghost, &QObject::deleteLater);
        slide->start();
    }
}

// Closing happens only in yes_work. The dialog may outlast the page, so the answer tests self
// first.
void ActivityCatalog::askForClose()
{
    QPointer<ActivityCatalog> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای خروج مطمئن هستید؟");
    o.yes = QStringLiteral("خروج");
    o.no = QStringLiteral("لغو");
    o.title_icon = MyIcons::Kind::Exit;
    o.yes_work = [self] {
        if (self)
            Common::closePage(self);
    };
    o.no_work = [] {};
    MyPopup::dialogAlert(QStringLiteral("خروج"), o);
}

// Keys handled here return without reaching QWidget; the rest go on to it, so that a parent can
// still get them.
void ActivityCatalog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
        next();
        return;
    case Qt::Key_Left:
        previous();
        return;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        event->accept();
        askForClose();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ActivityCatalog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The page is laid out for its width and height: built again at a new size.
    rebuildPage();
}

void ActivityCatalog::mousePressEvent(QMouseEvent *event)
{
    // Kept for mouseReleaseEvent, which measures the swipe from this point.
    m_pressAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void ActivityCatalog::mouseReleaseEvent(QMouseEvent *event)
{
    // A swipe: the finger moving left brings the next page in from the right.
    const int dx = event->position().toPoint().x() - m_pressAt.x();
    // More than 60 pixels sideways counts as a swipe: from x 300 to 220, dx is -80 and the page
    // turns; to 250 it is -50 and nothing happens. Vertical travel is not considered.
    if (std::abs(dx) > 60)
        dx < 0 ? next() : previous();
    QWidget::mouseReleaseEvent(event);
}

void ActivityCatalog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Gives the pager the keyboard at once, so the arrow keys work without a click first.
    setFocus();
}
