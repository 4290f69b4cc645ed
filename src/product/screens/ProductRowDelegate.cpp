/*
 * Serves and paints products straight from the screen's shown list, which the model and the
 * delegate both read by row number. All geometry derives from a cell's card: the picture at its
 * right, the menu icon at its left, the text area in what remains. paint works in layers, from
 * card, picture and marker to chips, text lines and menu icon. The chip rectangles come from
 * chips(), apart from the painting, so whoever needs a chip's place gets the one that is drawn.
 */
#include "product/screens/ProductRowDelegate.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "product/screens/ActivityListProduct.h"
#include "ui/MarkupPainter.h"
#include "ui/MyTag.h"
#include "ui/RecordListFrame.h"

#include <QFileInfo>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

template <>
int ProductRowModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(source()->data().shownList().size());
}

template <>
QVariant ProductRowModel::data(const QModelIndex &index, int role) const
{
    const QList<Product_i> &shown = source()->data().shownList();
    // An index older than the current shown list may point past its end; it gets an empty value.
    if (index.row() < 0 || index.row() >= shown.size())
        return {};
    const Product_i &p = shown.at(index.row());
    return RecordListFrame::titleAndId(role, p.NAME, p.ID);
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked: the view must use a ProductRowModel directly, with no proxy model
    // between them.
    const auto *model = static_cast<const ProductRowModel *>(index.model());
    const ActivityListProduct *screen = model->source();
    const QListView *view = screen->view();
    // The viewport gives the full width to divide into cells; option.rect stands in only while the
    // screen has no view.
    return screen->cellSize(view ? view->viewport()->width() : option.rect.width());
}

QRect ProductRowDelegate::picture(const QRect &cell)
{
    const QRect c = card(cell);
    // QRect::right() is left + width - 1. For a card at x 0 that is 300 wide it is 299, so the
    // picture covers x 241 to 290.
    return QRect(c.right() - 8 - 50, c.top() + 8, 50, 50);
}

QRect ProductRowDelegate::marker(const QRect &cell)
{
    const QRect pic = picture(cell);
    // Hangs over the picture's lower left corner: 2 pixels out at the left and, as 20 rows start
    // 18 above the last one, 1 pixel below.
    return QRect(pic.left() - 2, pic.bottom() - 18, 20, 20);
}

QRect ProductRowDelegate::more(const QRect &cell)
{
    // Centred down the item: the list's row counter sits over the first row's top corner.
    const QRect c = card(cell);
    return QRect(c.left() + 4, c.center().y() - 14, 28, 28);
}

QRect ProductRowDelegate::textArea(const QRect &cell)
{
    const QRect c = card(cell);
    const int left = more(cell).right() + 6;
    const int right = picture(cell).left() - 10;
    // For the 300 wide card the menu icon ends at x 31 and the picture starts at 241, so left is
    // 37, right is 231 and the width 194. In a very narrow cell the difference turns negative and
    // is held at 0.
    return QRect(left, c.top() + 6, std::max(0, right - left), c.height() - 10);
}

QList<ProductRowDelegate::Chip> ProductRowDelegate::chips(const ActivityListProduct *screen, const Product_i &p,
                                                          const QRect &cell, const QFont &font)
{
    QList<Chip> out;
    // With no chips, paint starts the text lines at the top of the text area.
    if (!screen->look().category)
        return out;
    const ProductListData &d = screen->data();
    QFont f = font;
    f.setPixelSize(11);
    const QFontMetrics fm(f);
    const QRect area = textArea(cell);
    // Chips are laid from right to left; this is the edge where the next one ends.
    int right = area.right();
    const int top = area.top();
    const auto place = [&](Chip::Kind kind, qint64 id, const QString &text, int pad) {
        const int w = fm.horizontalAdvance(text) + pad;
        // The first chip is kept even if it is wider than the area. A later one that does not fit
        // is left out without using up its width, so a shorter tag after it may still find room.
        if (right - w < area.left() && !out.isEmpty())
            return;
        out.append({kind, id, text, QRect(right - w, top, w, 20)});
        right -= w;
    };
    if (p.MAIN_GROUP != 0) {
        // The pill "main › sub": each name a link of its own.
        place(Chip::MainGroup, p.MAIN_GROUP, d.categoryName(p.MAIN_GROUP), 20);
        if (p.SUB_GROUP != 0) {
            // Room for the chevron, which paint draws in the 12 pixels left of the main group's
            // chip; the two numbers must agree. With right at 230 and a main name 40 wide, the
            // chip covers x 170 to 229, the chevron 158 to 169, and the sub-group ends at 157.
            right -= 12;
            place(Chip::SubGroup, p.SUB_GROUP, d.categoryName(p.SUB_GROUP), 16);
        }
        right -= 6;
    }
    for (qint64 tag : p.TAGS) {
        const QString emoji = d.categoryEmoji(tag);
        place(Chip::Tag, tag, (emoji.isEmpty() ? QString() : emoji + u' ') + d.categoryName(tag), 16);
        right -= 4;
    }
    return out;
}

namespace {

void paintPicture(QPainter *p, const QRect &pic, qint64 productId, bool selected)
{
    const QString dir = G::imgDir();
    const QString file = dir.isEmpty() ? QString() : dir + QStringLiteral("product_%1.jpg").arg(productId);
    QPixmap picture;
    // The tests run in order: a cache hit ends them with a picture already scaled, and only a miss
    // whose file exists and loads is scaled and stored. Otherwise picture stays null and the box
    // icon is drawn below.
    if (!file.isEmpty() && !QPixmapCache::find(file, &picture) && QFileInfo::exists(file) && picture.load(file)) {
        picture = picture.scaled(pic.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmapCache::insert(file, picture);
    }
    QPainterPath clip;
    clip.addRoundedRect(pic, 8, 8);
    if (!picture.isNull()) {
        // The clip rounds the corners; without the restore it would also cut off everything
        // painted after the picture.
        p->save();
        p->setClipPath(clip);
        p->drawPixmap(pic, picture);
        p->restore();
        return;
    }
    // A selected card is itself bg_gray, so its placeholder needs the other shade to stand out.
    p->fillPath(clip, selected ? MyColors::bg_light() : MyColors::bg_gray());
    MyIcons::paint(MyIcons::Kind::Box, *p, QRectF(pic).adjusted(12, 12, -12, -12), MyColors::text_gray());
}

} // namespace

void ProductRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const ProductRowModel *>(index.model());
    const ActivityListProduct *screen = model->source();
    const QList<Product_i> &shown = screen->data().shownList();
    if (index.row() >= shown.size())
        return;
    const Product_i &product = shown.at(index.row());
    const QRect cell = option.rect;
    const bool selecting = screen->isSelectionMode();
    const bool selected = selecting && screen->selected().contains(product.ID);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card(cell), 10, 10);
    p->fillPath(cardPath, selected ? MyColors::bg_gray() : MyColors::bg_white());

    const QRect pic = picture(cell);
    paintPicture(p, pic, product.ID, selected);
    const QRect mark = marker(cell);
    // Marker and pin share one spot, so the pin is hidden while the screen is selecting.
    if (selecting) {
        p->setPen(QPen(Qt::white, 2));
        p->setBrush(selected ? MyColors::lightGreen() : QColor(Qt::gray));
        p->drawEllipse(mark);
        if (selected)
            MyIcons::paint(MyIcons::Kind::Check, *p, QRectF(mark).adjusted(4, 4, -4, -4), Qt::white);
    } else if (screen->data().isPinned(product.ID)) {
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::white);
        p->drawEllipse(mark);
        MyIcons::paint(MyIcons::Kind::PinFilled, *p, QRectF(mark).adjusted(3, 3, -3, -3), Qt::gray);
    }

    const QRect area = textArea(cell);
    int y = area.top();
    const QList<Chip> chipList = chips(screen, product, cell, option.font);
    if (!chipList.isEmpty()) {
        QFont f = option.font;
        f.setPixelSize(11);
        p->setFont(f);
        // On a selected item's grey the pill takes the light background.
        const QColor pillBg = selected ? MyColors::bg_light() : MyColors::bg_gray();
        const QColor pillFg = MyColors::textOn(pillBg);
        // The group pill spans its two names and the chevron between them.
        QRect pill;
        for (const Chip &c : chipList)
            if (c.kind != Chip::Tag)
                pill = pill.isNull() ? c.rect : pill.united(c.rect);
        // Null when the product has only tags; then there is no pill to fill.
        if (!pill.isNull()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(pill), 10, 10);
            p->fillPath(path, pillBg);
        }
        for (const Chip &c : chipList) {
            if (c.kind == Chip::Tag) {
                p->setPen(QPen(MyTag::selectionBlue(), 1));
                p->setBrush(Qt::NoBrush);
                p->drawRoundedRect(QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
                p->setPen(MyColors::text_black());
            } else {
                p->setPen(pillFg);
            }
            p->drawText(c.rect, Qt::AlignCenter, c.text);
            if (c.kind == Chip::MainGroup && product.SUB_GROUP != 0)
                p->drawText(QRect(c.rect.left() - 12, c.rect.top(), 12, c.rect.height()), Qt::AlignCenter,
                            QStringLiteral("›"));
        }
        // Moves the text below the chips by a fixed height, however many chips were placed.
        y += chipLineHeight;
    }
    Markup::Style base;
    base.color = MyColors::text_black();
    for (const ProductItemLine &line : screen->itemLines(product)) {
        const bool name = line.key == QLatin1String("itemName");
        base.size = name ? 14 : 12;
        base.weight = name ? 700 : 400;
        const int h = name ? nameLineHeight : smallLineHeight;
        // Stops at the first line that does not fit, with 2 pixels of tolerance. If cell.bottom()
        // is 100, a 22 high name is drawn at y 80 but not at y 81.
        if (y + h > cell.bottom() + 2)
            break;
        MarkupPainter::paint(p, QRect(area.left(), y, area.width(), h), line.text, base);
        y += h;
    }
    MyIcons::paint(MyIcons::Kind::More, *p, QRectF(more(cell)).adjusted(4, 4, -4, -4), MyColors::text_gray());
    p->restore();
}
