// The dashboard's quick-access section, its lists menu with the add-on modules, and the tools
// and other-lists menus.

#include "shell/screens/ActivityCounter.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "lists/screens/DashboardAddOnTile.h"
#include "lists/screens/DashboardListTile.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyGrid.h"
#include "ui/MyPopup.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

// Builds a heading as plain text, so markup characters in a title are shown literally. The theme
// colour is read once, here, so a label already on screen keeps its old colour until it is built
// again.
QLabel *boldTitle(const QString &text, qreal size, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::font(size, true));
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(MyColors::text_black().name()));
    return l;
}

// The rule is drawn as a horizontal line inside a fixed height of 9 pixels, so the rest of that
// height acts as spacing around it.
QFrame *greyDivider(QWidget *parent = nullptr)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(9);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(MyColors::bg_gray().name()));
    return line;
}

// Wraps a column in a vertically scrolling strip of fixed width. The scroll area takes ownership
// of inner, but is itself returned without a parent, so the caller has to place it in a layout.
// With the horizontal bar off, content whose minimum width exceeds the strip is cut off at the
// side.
QScrollArea *sideScroll(QWidget *inner, int width)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(ActivityCounter::scrollStyle());
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turned it on
    scroll->setFixedWidth(width);
    return scroll;
}

} // namespace

QWidget *ActivityCounter::buildSectionTitle()
{
    auto [row, h] = Boxes::namedRow(QStringLiteral("sectionTitle"), {8, 8, 8, 8}, 8);
    auto *square = new QLabel(row);
    square->setFixedSize(30, 30);
    square->setAlignment(Qt::AlignCenter);
    // HexArgb keeps the 18% opacity in the colour string; the default name() would drop the alpha
    // and paint a solid square.
    square->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; }")
                              .arg(MyColors::withAlpha(MyColors::color_attention(), 0.18).name(QColor::HexArgb)));
    square->setPixmap(MyIcons::icon(MyIcons::Kind::Dashboard, MyColors::color_attention(), 18).pixmap(18, 18));
    h->addWidget(square);
    h->addWidget(boldTitle(QStringLiteral("منوی دسترسی سریع"), 13));
    h->addStretch();
    return row;
}

// Handles a tap on a quick-access tile. An empty screen name marks the tile that opens the tools
// menu, so that case has to be settled before anything is passed to openTarget.
void ActivityCounter::onQuickAction(const DashboardMenu::QuickAction &action)
{
    if (action.target.screen.isEmpty()) {
        openToolsMenu();
        return;
    }
    // The sale tile follows the setting at the moment of the tap.
    openTarget(action.key == QLatin1String("F3") ? DashboardMenu::newSellTarget() : action.target);
}

// Lays the quick-access tiles out row by row. The column count comes from the available width and
// has to be at least 1, because it is the divisor for each tile's position.
QWidget *ActivityCounter::getIcons(int width)
{
    const int columns = DashboardMenu::quickActionColumns(width);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("quickActions"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const QList<DashboardMenu::QuickAction> actions = DashboardMenu::quickActions();
    for (int i = 0; i < actions.size(); ++i) {
        // The tile's handler runs long after this list is gone, so it captures its own copy of the
        // action.
        const DashboardMenu::QuickAction a = actions[i];
        auto *tile = new MyGrid(
            a.title, a.subtitle, a.picture, a.key, a.color, [this, a] { onQuickAction(a); }, box);
        tile->setObjectName(QStringLiteral("quickAction_") + a.picture);
        tile->setFloorHeight(84);
        // With 3 columns, tile 4 lands in row 1, column 1, and tile 6 starts row 2.
        grid->addWidget(tile, i / columns, i % columns);
    }
    // Two columns keep a fixed total width of 350; any other count shares the full width equally
    // through the stretch factors.
    if (columns == 2)
        box->setFixedWidth(350);
    else
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
    return box;
}

// Builds the tools menu from the entries allowed for the current user, asking for admin rights
// each time it opens. Each row decides for itself whether the menu closes before its tool starts.
MyPopupDialog *ActivityCounter::openToolsMenu()
{
    // The rows need a way to close the dialog before the dialog exists. This shared holder is
    // empty while they are built and is filled once listAlert returns. The QPointer inside turns
    // null when the dialog is destroyed, so a late close does nothing.
    auto dialog = std::make_shared<QPointer<MyPopupDialog>>();
    auto close = [dialog] {
        if (*dialog)
            (*dialog)->dismiss();
    };
    QList<BottomSheetStruct> rows;
    for (const DashboardMenu::ToolEntry &entry : DashboardMenu::toolEntries(Access::isAdmin())) {
        // Copied out of the loop entry because the click handler outlives the temporary list.
        const DashboardMenu::Tool tool = entry.tool;
        BottomSheetStruct row;
        row.title = entry.title;
        row.icon = tool == DashboardMenu::Tool::DbStatistics ? MyIcons::Kind::BarChart : MyIcons::Kind::Calculator;
        row.onClick = [this, tool, close] {
            switch (tool) {
            case DashboardMenu::Tool::SumCalculator:
                // The menu stays open beneath the calculator.
                openTarget(DashboardMenu::toolTarget(tool));
                return;
            case DashboardMenu::Tool::MergeSales:
                // The menu goes first, then a notice explains the next step. The sale picker opens
                // only from the notice's confirm button, so dismissing the notice starts nothing.
                close();
                MyPopup::dialogAlert(
                    QStringLiteral("انتخاب فروش"),
                    {.desc = QStringLiteral(
                         "از منوی بعد فروش‌های مورد نظر را انتخاب کنید."),
                     .yes = QStringLiteral("باشه"),
                     .yes_work = [this] { openMergeTool(); }});
                return;
            default:
                close();
                openTarget(DashboardMenu::toolTarget(tool));
            }
        };
        rows << row;
    }
    *dialog = MyPopup::listAlert(rows, {.title = QStringLiteral("ابزارها"), .title_icon = MyIcons::Kind::Build});
    return *dialog;
}

// Merging takes two screens: a picker, then the merge screen for the chosen sales. The callback
// travels inside the picker's arguments and captures nothing from this object, so it still works
// if the dashboard has been rebuilt or destroyed by the time the picker answers.
void ActivityCounter::openMergeTool()
{
    const DashboardMenu::Target picker = DashboardMenu::toolTarget(DashboardMenu::Tool::MergeSales);
    ScreenHooks::open(picker.screen, ScreenHooks::withResult(picker.args, [](const QVariant &chosen) {
                          // The result is read as a list of ids. A value that is not a list yields
                          // no ids, and the merge target is then made from an empty list.
                          QList<qint64> ids;
                          for (const QVariant &id : chosen.toList())
                              ids << id.toLongLong();
                          const DashboardMenu::Target merge = DashboardMenu::mergeSalesTarget(ids);
                          ScreenHooks::open(merge.screen, merge.args);
                      }));
}

// Same row pattern as the tools menu, but without a holder for the dialog, since no row here has
// to close it.
MyPopupDialog *ActivityCounter::openOtherListsMenu()
{
    QList<BottomSheetStruct> rows;
    for (const DashboardMenu::ListTile &entry : DashboardMenu::otherLists()) {
        BottomSheetStruct row;
        row.title = entry.title;
        row.icon = entry.icon;
        const DashboardMenu::Target target = entry.target;
        // The menu stays open beneath the list it opens.
        row.onClick = [this, target] { openTarget(target); };
        rows << row;
    }
    return MyPopup::listAlert(rows, {.title = QStringLiteral("سایر لیست‌ها"),
                                     .desc = QString(),
                                     .title_icon = MyIcons::Kind::ListLines});
}

// Builds the list tiles either two per row or in a single column. The flag changes only the
// placement; the tiles and their handlers are the same in both layouts.
QWidget *ActivityCounter::listTilesGrid(bool twoPerRow)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("listTiles"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    const QList<DashboardMenu::ListTile> tiles = DashboardMenu::listTiles();
    for (int i = 0; i < tiles.size(); ++i) {
        const DashboardMenu::ListTile t = tiles[i];
        auto *tile = new DashboardListTile(
            t.title, t.icon, t.color,
            [this, t] {
                // As with the quick-access tiles, an empty screen name means the tile opens a menu
                // instead of a screen.
                if (t.target.screen.isEmpty())
                    openOtherListsMenu();
                else
                    openTarget(t.target);
            },
            box);
        // Two per row puts tile 3 in row 1, column 1; in a single column it is simply row 3.
        if (twoPerRow)
            grid->addWidget(tile, i / 2, i % 2);
        else
            grid->addWidget(tile, i, 0);
    }
    if (twoPerRow) {
        // Equal stretch keeps both columns the same width even when their titles differ in length.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    return box;
}

// The choice of add-ons depends on whether the login is a marketer's at build time, so a change of
// account shows only after the column is rebuilt.
QWidget *ActivityCounter::addOnsColumn()
{
    auto [box, v] = Boxes::namedColumn(QStringLiteral("addOns"), {0, 0, 0, 0}, 4);
    v->addWidget(boldTitle(QStringLiteral("افزونه‌ها:"), 12));
    for (const DashboardMenu::AddOn &a : DashboardMenu::addOns(Login::isLogAsMarketer())) {
        const DashboardMenu::Target target = a.target;
        auto *tile = new DashboardAddOnTile(
            a.title, a.description, a.picture, a.color, [this, target] { openTarget(target); }, box);
        tile->setObjectName(QStringLiteral("addOn_") + a.picture);
        v->addWidget(tile);
    }
    return box;
}

// Picks one of three arrangements of the same tiles and add-ons from the available width. The
// outermost widget of each is named listsMenu, so it can be found by one name whichever layout was
// chosen.
QWidget *ActivityCounter::getList(int width)
{
    switch (DashboardMenu::listsLayout(width)) {
    // This layout has no scroll area of its own; the box takes its natural height and relies on
    // whatever holds it to scroll.
    case DashboardMenu::ListsLayout::BelowTiles: {
        auto [box, v] = Boxes::namedColumn(QStringLiteral("listsMenu"), {8, 8, 8, 8}, 0);
        v->addWidget(boldTitle(QStringLiteral("لیست‌ها:"), 12));
        v->addSpacing(12);
        v->addWidget(listTilesGrid(true));
        v->addWidget(greyDivider());
        v->addWidget(greyDivider());
        v->addWidget(addOnsColumn());
        return box;
    }
    case DashboardMenu::ListsLayout::OneColumn: {
        auto *inner = new QWidget;
        auto *v = Boxes::column(inner, {4, 8, 4, 8}, 0);
        v->addWidget(listTilesGrid(false));
        v->addWidget(greyDivider());
        v->addWidget(addOnsColumn());
        // The scroll area stretches its content to the viewport, so this spacer takes the spare
        // height and keeps the tiles at the top.
        v->addStretch();
        auto *scroll = sideScroll(inner, 220);
        // The name goes on the scroll area, not on inner, because the scroll area is what the
        // caller receives.
        scroll->setObjectName(QStringLiteral("listsMenu"));
        return scroll;
    }
    // Lists and add-ons each get their own scroll area, so they scroll independently. The two
    // strips and the bar between them need 220 + 2 + 220 = 442 pixels.
    case DashboardMenu::ListsLayout::TwoColumns: {
        auto [box, h] = Boxes::namedRow(QStringLiteral("listsMenu"), {0, 0, 0, 0}, 0);
        auto *first = new QWidget;
        auto *fv = Boxes::column(first, {4, 8, 4, 8}, 0);
        fv->addWidget(boldTitle(QStringLiteral("لیست‌ها:"), 12));
        fv->addSpacing(8);
        fv->addWidget(listTilesGrid(false));
        fv->addWidget(greyDivider());
        fv->addStretch();
        h->addWidget(sideScroll(first, 220));
        auto *bar = new QFrame(box);
        bar->setFixedWidth(2);
        bar->setStyleSheet(QStringLiteral("background: %1;").arg(MyColors::bg_gray().name()));
        h->addWidget(bar);
        auto *second = new QWidget;
        auto *sv = Boxes::column(second, {4, 8, 4, 8});
        sv->addWidget(addOnsColumn());
        sv->addStretch();
        h->addWidget(sideScroll(second, 220));
        return box;
    }
    }
    // Reached only if the layout value matches none of the cases; an empty widget means the caller
    // still gets something it can add to a layout.
    return new QWidget;
}
