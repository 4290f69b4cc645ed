/*
 * Builds the group pill, the tag chips and the attribute chips as ready widgets, reading names,
 * emoji and colours through ProductCategory and SKU while building, so a widget already made does
 * not follow a later rename. Clickable parts keep their ids in their click handlers. On a press
 * they write those ids into the static fields of ProductListFilters and then call openProductsTab,
 * which opens the main screen. getGroupTagsWidget stacks the results of getGroupWidget and
 * getTagsWidget and puts an empty label where one of them gives null. The widgets are made without
 * a parent, so whoever receives them has to place them in a layout or own them.
 */
#include "product/screens/CatalogChips.h"

#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "product/ProductCategory.h"
#include "product/ProductListData.h"
#include "product/SKU.h"
#include "ui/FlowLayout.h"
#include "ui/MyTag.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace CatalogChips {

namespace {

using Fl = ProductListFilters;

// The colour goes into the style sheet through QColor::name(), which writes #rrggbb and drops any
// transparency. The button has no parent until the pill's row takes it in.
QToolButton *nameButton(const QString &text, const QColor &color, const char *object)
{
    auto *b = new QToolButton;
    b->setObjectName(QString::fromLatin1(object));
    b->setText(text);
    b->setAutoRaise(true);
    b->setStyleSheet(
        QStringLiteral("QToolButton{border:none;background:transparent;padding:0 2px;color:%1;}").arg(color.name()));
    return b;
}

QLabel *chevron(const QColor &color)
{
    auto *l = new QLabel;
    l->setObjectName(QStringLiteral("groupChevron"));
    l->setPixmap(MyIcons::icon(MyIcons::Kind::ArrowForward, color, 12).pixmap(12, 12));
    return l;
}

// Takes the place of a missing pill or chip row, so callers of getGroupTagsWidget get a widget and
// never null.
QWidget *emptyText()
{
    auto *l = new QLabel;
    l->setObjectName(QStringLiteral("emptyText"));
    return l;
}

} // namespace

// Only the tab number travels as an argument. The filters travel in the static fields of
// ProductListFilters, so a caller sets them before this call.
void openProductsTab() { ScreenHooks::open(QStringLiteral("ActivityMain"), {{QStringLiteral("tab"), 2}}); }

QWidget *getTagsWidget(const QList<qint64> &ids, const TagsOptions &options)
{
    // `options` is captured by reference and may be the temporary default argument, so this
    // builder may only run while getTagsWidget is still on the stack. The press handlers inside
    // run later and therefore hold copies of what they need.
    return MyTag::flowRow(QStringLiteral("tagChips"), ids, [&options](qint64 id) {
        MyTag::Options o;
        o.showCloseIcon = options.showCloseIcon;
        o.icon_as_widget = ProductCategory::getEmoji(id);
        if (options.showCloseIcon)
            o.onCloseIconPressed = [cb = options.onCloseTag, id] {
                if (cb)
                    cb(id);
            };
        // A tag link replaces the whole filter. With group 4, sub-group 9 and tags {1, 2} set,
        // pressing the chip of tag 7 leaves 0, 0 and {7}.
        if (options.clickable)
            o.onTagPressed = [id] {
                Fl::selected_main_group = 0;
                Fl::selected_sub_group = 0;
                Fl::selected_tags = {id};
                openProductsTab();
            };
        auto *chip = new MyTag(ProductCategory::getName(id), o);
        chip->setProperty("tagId", id);
        return chip;
    });
}

// Null comes back only when both ids are 0, so callers have to check. Main 5 with sub 0 still
// builds a pill, whose sub name is empty.
QWidget *getGroupWidget(qint64 mainGroup, qint64 subGroup, const GroupOptions &options)
{
    if (mainGroup == 0 && subGroup == 0)
        return nullptr;
    // The text, chevrons and icon all take the colour that textOn derives from the background, so
    // a caller's own bg_color needs no matching text colour.
    const QColor bg = options.bg_color.value_or(MyColors::bg_gray());
    const QColor fg = MyColors::textOn(bg);
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("groupPill"));
    pill->setLayoutDirection(Qt::RightToLeft);
    // The selector names this one object, so the background does not spread to the labels and
    // buttons inside. The radius of 13 is half the fixed height of 26, which makes the ends fully
    // round.
    pill->setStyleSheet(QStringLiteral("#groupPill{background:%1;border-radius:13px;}").arg(bg.name()));
    pill->setFixedHeight(26);
    // Maximum makes the size hint the upper limit, so the pill stays as wide as its content when
    // the layout has room to spare.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(2);
    if (options.icon) {
        auto *icon = new QToolButton;
        icon->setObjectName(QStringLiteral("groupIcon"));
        icon->setAutoRaise(true);
        icon->setIcon(MyIcons::icon(*options.icon, fg, 12));
        icon->setIconSize(QSize(12, 12));
        icon->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
        QObject::connect(icon, &QToolButton::clicked, icon, [cb = options.onIconClick] {
            if (cb)
                cb();
        });
        row->addWidget(icon);
    }
    QToolButton *main = nameButton(ProductCategory::getName(mainGroup), fg, "groupMainName");
    row->addWidget(main);
    row->addWidget(chevron(fg));
    QToolButton *sub = nameButton(subGroup != 0 ? ProductCategory::getName(subGroup) : QString(), fg, "groupSubName");
    row->addWidget(sub);
    if (!options.productName.isEmpty()) {
        row->addWidget(chevron(fg));
        auto *name = new QLabel(options.productName);
        name->setObjectName(QStringLiteral("groupProductName"));
        name->setStyleSheet(QStringLiteral("color:%1;").arg(fg.name()));
        row->addWidget(name);
    }
    if (options.group_clickable) {
        main->setCursor(Qt::PointingHandCursor);
        sub->setCursor(Qt::PointingHandCursor);
        // The main name keeps a tag filter already set; the sub-group's name replaces it.
        QObject::connect(main, &QToolButton::clicked, main, [mainGroup] {
            Fl::selected_main_group = mainGroup;
            Fl::selected_sub_group = 0;
            openProductsTab();
        });
        // With subGroup 0 this filters by the main group alone, yet it still clears the tags,
        // unlike a click on the main name.
        QObject::connect(sub, &QToolButton::clicked, sub, [mainGroup, subGroup] {
            Fl::selected_main_group = mainGroup;
            Fl::selected_sub_group = subGroup;
            Fl::selected_tags.clear();
            openProductsTab();
        });
    }
    return pill;
}

// Ids below 1 count as no group here, while getGroupWidget tests for exactly 0. With -1 and -1 the
// chips are returned alone, without the column or a pill.
QWidget *getGroupTagsWidget(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags)
{
    if (mainGroup < 1 && subGroup < 1) {
        QWidget *chips = getTagsWidget(tags);
        return chips ? chips : emptyText();
    }
    auto *col = new QWidget;
    col->setObjectName(QStringLiteral("groupTags"));
    col->setLayoutDirection(Qt::RightToLeft);
    auto *l = new QVBoxLayout(col);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(3);
    QWidget *pill = getGroupWidget(mainGroup, subGroup);
    // The alignment keeps the pill at its own width on the leading side, the right one in this
    // layout direction, instead of stretching it over the column.
    l->addWidget(pill ? pill : emptyText(), 0, Qt::AlignLeading);
    QWidget *chips = getTagsWidget(tags);
    l->addWidget(chips ? chips : emptyText());
    return col;
}

QWidget *getAttributesAsWidget(qint64 skuId)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("attributeChips"));
    row->setLayoutDirection(Qt::RightToLeft);
    const QList<AttributeChip> chips = SKU::getAttributeChips(skuId);
    if (chips.isEmpty()) {
        // A variant without chips gives a widget of no size, so the caller can add it without a
        // null check and it takes no room.
        row->setFixedSize(0, 0);
        return row;
    }
    auto *flow = new FlowLayout(row, 3, 3);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const AttributeChip &c : chips) {
        MyTag::Options o;
        o.type = 2;
        o.showCloseIcon = false;
        o.bg_color = c.color;
        flow->addWidget(new MyTag(c.text, o));
    }
    return row;
}

} // namespace CatalogChips
