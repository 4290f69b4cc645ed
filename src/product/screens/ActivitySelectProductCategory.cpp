/*
 * Reads the live groups and tags from product_category and shows them as foldable tiles and a tag
 * selector, narrowed by the app bar's search. loadProductGroup() fills arrayAll and m_tags,
 * filter() copies the matches into m_shownGroups and m_shownTags, and redraw() builds new widgets
 * from those copies. Ticks travel back from m_shownTags into m_tags at the start of the next
 * filter(), so m_tags is current only after that call. The chosen pair lives in m_main and m_sub,
 * where 0 means none. arrayAll is static, so a load in one instance replaces it for all.
 */
#include "product/screens/ActivitySelectProductCategory.h"

#include "core/MyColors.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/SearchTable.h"
#include "product/ProductCategory.h"
#include "product/screens/ActivityAddOrEditCategory.h"
#include "product/screens/EditorParts.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyTagSelector.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Goes to the page look, to the app bar as className and to SearchTable with each saved search; a
// change here would part new searches from those already stored.
const QString kScreen = QStringLiteral("ActivitySelectProductCategory");

// A row that runs its action on a click.
bool has(qint64 type, qint64 id)
{
    // Asks for the type as well as the id, so a removed row, or an id that belongs to another
    // type, counts as missing.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT 1 FROM product_category WHERE remove = 0 AND type = ? AND product_category_id = ? LIMIT 1"));
    st.bind(1, type);
    st.bind(2, id);
    return st.step();
}

QWidget *addGroupButton(std::function<void()> action)
{
    auto *b = new MyBtn(std::move(action), QStringLiteral("ایجاد گروه کالایی"), {.icon = MyIcons::Kind::Add});
    b->setObjectName(QStringLiteral("addGroupButton"));
    return b;
}

QWidget *searchOff(const QString &object)
{
    auto [w, row] = Boxes::namedRow(object, {0, 10, 0, 10});
    auto *icon = new QLabel;
    icon->setPixmap(MyIcons::icon(MyIcons::Kind::SearchOff, MyColors::color_attention(), 22).pixmap(22, 22));
    // The stretch on both sides keeps icon and text together in the middle.
    row->addStretch();
    row->addWidget(icon);
    row->addWidget(new MyText(QStringLiteral("یافت نشد")));
    row->addStretch();
    return w;
}

} // namespace

ActivitySelectProductCategory::ActivitySelectProductCategory(Callback onSelected, qint64 mainGroup, qint64 subGroup,
                                                             const Options &options, QWidget *parent)
    : QWidget(parent), m_onSelected(std::move(onSelected)), m_main(mainGroup), m_sub(subGroup), m_opt(options)
{
    PageLook::prepare(this, kScreen);
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    MyAppBar::Options bar;
    bar.title = m_opt.selectMode ? QStringLiteral("انتخاب گروه کالایی") : QStringLiteral("گروه کالایی");
    bar.hintText = QStringLiteral("جستجو در گروه‌ها و تگ‌ها");
    bar.className = kScreen;
    // The bar keeps its callback for later, so it captures a QPointer: that turns null when the
    // screen is destroyed, and a late call then does nothing.
    QPointer<ActivitySelectProductCategory> self(this);
    bar.mChange = [self] {
        if (self)
            self->filter();
    };
    m_bar = new MyAppBar(bar);
    col->addWidget(m_bar);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *host = new QWidget;
    // The wide bottom margin lets the last row scroll clear of the floating button. The stretch
    // added next stays the last item for good; redraw() counts on it.
    m_body = Boxes::column(host, {8, 8, 8, 100}, 8);
    m_body->addStretch();
    scroll->setWidget(host);
    scroll->viewport()->setAutoFillBackground(false);
    host->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    m_apply = EditorParts::floatingButton(this, MyIcons::Kind::Add,
                                          QStringLiteral("اعمال موارد انتخاب‌شده"));
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    // Comes after the layout is built: the load ends in redraw(), which writes into m_body, and
    // the search text is read from m_bar.
    loadProductGroup();
}

QString ActivitySelectProductCategory::query() const { return m_bar ? m_bar->text().trimmed().toLower() : QString(); }

void ActivitySelectProductCategory::loadProductGroup()
{
    m_tags.clear();
    {
        // Ticks are set from the tags named in the options, matched by product_category_id, while
        // the rows are ordered by the separate id column.
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_category_id, name, emoji FROM product_category WHERE remove = 0 AND type = 3 ORDER BY id"));
        while (st.step()) {
            const qint64 id = Test::tInt(st.text(0));
            m_tags.append({id, st.text(1), m_opt.selected_tags.contains(id), st.text(2)});
        }
    }
    arrayAll.clear();
    {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_category_id, name FROM product_category WHERE remove = 0 AND type = 1 ORDER BY id"));
        while (st.step())
            arrayAll.append({Test::tInt(st.text(0)), st.text(1), {}});
    }
    // One prepared statement serves every group: reset() readies it for another run, then the next
    // parent id is bound. Sub-groups are found by parent alone, without a test of type.
    SqlStatement subs = DB::db().prepare(QStringLiteral(
        "SELECT product_category_id, name FROM product_category WHERE remove = 0 AND parent = ? ORDER BY id"));
    for (Struct_Main &g : arrayAll) {
        subs.reset();
        subs.bind(1, g.id);
        while (subs.step())
            g.subs.append({Test::tInt(subs.text(0)), subs.text(1)});
    }
    // The choice may have been deleted since it was made. Either half missing clears both: with
    // main 4 and sub 9, a removed 9 leaves 0 and 0, not 4 and 0.
    if (m_main > 0 && !has(ProductCategory::MainGroup, m_main))
        m_main = m_sub = 0;
    if (m_sub > 0 && !has(ProductCategory::SubGroup, m_sub))
        m_main = m_sub = 0;
    // filter() begins by copying the shown ticks over m_tags by id, so leftovers here would
    // overwrite the freshly loaded ones.
    m_shownTags.clear(); // the ticks were just read again
    filter();
}

void ActivitySelectProductCategory::filter()
{
    // The chips the search showed carry ticks made since; they belong to the full list.
    for (const Tags &t : std::as_const(m_shownTags))
        for (Tags &all : m_tags)
            if (all.id == t.id)
                all.isSelected = t.isSelected;
    const QString q = query();
    m_shownGroups.clear();
    m_shownTags.clear();
    // A group whose own name matches keeps all its sub-groups; otherwise it stays only with the
    // sub-groups that match. Searching "ab", a group "Cable" shows its whole list, while "Tools"
    // with "Abrasive" and "Nails" shows just "Abrasive". An unnamed group can still appear through
    // a sub-group.
    for (const Struct_Main &g : std::as_const(arrayAll)) {
        if (q.isEmpty() || (!g.name.isEmpty() && g.name.toLower().contains(q))) {
            m_shownGroups.append(g);
            continue;
        }
        Struct_Main shown{g.id, g.name, {}};
        for (const Struct_Sub &s : g.subs)
            if (!s.name.isEmpty() && s.name.toLower().contains(q))
                shown.subs.append(s);
        if (!shown.subs.isEmpty())
            m_shownGroups.append(shown);
    }
    for (const Tags &t : std::as_const(m_tags))
        if (q.isEmpty() || t.name.toLower().contains(q))
            m_shownTags.append(t);
    redraw();
}

// Sets or clears both ids together, so they stay a pair. redraw() is enough, since neither the
// search nor the lists changed; it also undoes folding done by hand, because new tiles follow the
// opening rule in groupTile().
void ActivitySelectProductCategory::chooseSub(qint64 mainGroup, qint64 subGroup)
{
    if (subGroup == m_sub) {
        m_main = m_sub = 0;
    } else {
        m_main = mainGroup;
        m_sub = subGroup;
    }
    redraw();
}

void ActivitySelectProductCategory::apply()
{
    filter(); // brings the ticks of the shown chips into the full list
    // The full list is walked, not m_shownTags, so ticked tags that the search hides are in the
    // answer too.
    QList<qint64> chosen;
    for (const Tags &t : std::as_const(m_tags))
        if (t.isSelected)
            chosen.append(t.id);
    const QString search = m_bar ? m_bar->text() : QString();
    // Blank text is not stored; other text is passed on as typed, not in the trimmed lower-case
    // form that query() gives.
    if (!search.trimmed().isEmpty())
        SearchTable::addKeyWord(kScreen, search);
    // The callback runs before closePage(), so the caller gets the answer while this page is still
    // open.
    if (m_onSelected)
        m_onSelected(m_main, m_sub, chosen);
    Common::closePage(this);
}

void ActivitySelectProductCategory::openGroupEditor(qint64 groupId)
{
    QPointer<ActivitySelectProductCategory> self(this);
    // A full reload, not just a redraw: the editor may have changed the rows, and the load also
    // drops a choice that no longer exists.
    Common::openActivity(new ActivityAddOrEditCategory(groupId), [self] {
        if (self)
            self->loadProductGroup();
    });
}

QWidget *ActivitySelectProductCategory::groupTile(const Struct_Main &group, const QString &q)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("groupTile"));
    tile->setProperty("groupId", group.id);
    // The object name in the selector keeps the background and round corners on the tile itself; a
    // bare rule would reach its child widgets too.
    tile->setStyleSheet(
        QStringLiteral("#groupTile{background:%1;border-radius:10px;}").arg(MyColors::bg_white().name()));
    auto *col = Boxes::column(tile, {0, 0, 0, 0}, 0);

    auto *head = new EditorParts::TapRow;
    head->setObjectName(QStringLiteral("groupTileHead"));
    head->setCursor(Qt::PointingHandCursor);
    auto *hr = Boxes::row(head, {10, 8, 10, 8});
    if (!m_opt.selectMode) {
        auto *edit = new QToolButton;
        edit->setObjectName(QStringLiteral("editGroupButton"));
        edit->setText(QStringLiteral("ویرایش"));
        edit->setIcon(MyIcons::icon(MyIcons::Kind::Edit, MyColors::color_attention(), 16));
        edit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        edit->setAutoRaise(true);
        edit->setStyleSheet(
            QStringLiteral("QToolButton{color:%1;border:none;}").arg(MyColors::color_attention().name()));
        // Copied by value: `group` refers to an element of m_shownGroups, which the next filter()
        // clears, while the lambda lives on in the button.
        const qint64 id = group.id;
        connect(edit, &QToolButton::clicked, this, [this, id] { openGroupEditor(id); });
        hr->addWidget(edit);
    }
    auto *title = new MyText(group.name, {.bold = true});
    title->setObjectName(QStringLiteral("groupTileTitle"));
    hr->addWidget(title, 1);
    auto *arrow = new QLabel;
    hr->addWidget(arrow);
    col->addWidget(head);

    auto *children = new QWidget;
    children->setObjectName(QStringLiteral("groupTileChildren"));
    auto *cl = Boxes::column(children, {0, 0, 0, 6}, 0);
    for (int i = 0; i < group.subs.size(); ++i) {
        const Struct_Sub &s = group.subs.at(i);
        const bool current = s.id == m_sub;
        auto *row = new EditorParts::TapRow;
        row->setObjectName(QStringLiteral("subGroupRow"));
        row->setProperty("subGroupId", s.id);
        row->setProperty("current", current);
        row->setCursor(Qt::PointingHandCursor);
        // The chosen row gets the selection colour; the others alternate, gray at even positions
        // and light at odd ones, so row 0 is gray.
        const QColor bg = current ? MyTag::selectionBlue() : (i % 2 == 0 ? MyColors::bg_gray() : MyColors::bg_light());
        const QColor fg = current ? QColor(QStringLiteral("#fbfbfb")) : MyColors::text_black();
        row->setStyleSheet(QStringLiteral("#subGroupRow{background:%1;}").arg(bg.name()));
        auto *rl = Boxes::row(row, {16, 8, 16, 8});
        rl->addWidget(new MyText(s.name, {.color = fg, .size = 14}), 1);
        const qint64 mainId = group.id, subId = s.id;
        row->onTap = [this, mainId, subId] { chooseSub(mainId, subId); };
        cl->addWidget(row);
    }
    col->addWidget(children);

    // Opened while searching and for the current main group; the search text is part of the
    // tile's identity, so each new text puts every tile back to that rule.
    const bool open = !q.isEmpty() || group.id == m_main;
    children->setVisible(open);
    const auto showArrow = [arrow](bool isOpen) {
        arrow->setPixmap(
            MyIcons::icon(isOpen ? MyIcons::Kind::ExpandLess : MyIcons::Kind::ExpandMore, MyColors::text_black(), 20)
                .pixmap(20, 20));
    };
    showArrow(open);
    tile->setProperty("expanded", open);
    // Folding touches only this tile's widgets and its "expanded" property, no member of the
    // screen, so the next redraw() forgets it.
    head->onTap = [tile, children, showArrow] {
        const bool now = !children->isVisible();
        children->setVisible(now);
        tile->setProperty("expanded", now);
        showArrow(now);
    };
    return tile;
}

void ActivitySelectProductCategory::redraw()
{
    // Empties the layout down to the trailing stretch: of section, selector and stretch, the first
    // two go. takeAt() hands over the item, so it is deleted here. The widget gets deleteLater()
    // because the tap that led here may come from a row inside it, whose handler is still running.
    while (m_body->count() > 1) {
        QLayoutItem *item = m_body->takeAt(0);
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    QPointer<ActivitySelectProductCategory> self(this);
    const QString q = query();
    const auto newGroup = [self] {
        if (self)
            self->openGroupEditor(0);
    };
    QList<QWidget *> groupContent;
    // Three cases: no group exists and nothing is searched; a search matches neither group nor
    // tag; or the list is shown. A search that finds only tags falls to the third and gives no
    // tiles, just the add button outside select mode.
    if (arrayAll.isEmpty() && q.isEmpty()) {
        groupContent.append(Common::emptyUi(QStringLiteral("تا به حال گروه کالایی ایجاد نکردید."),
                                            m_opt.selectMode ? nullptr : addGroupButton(newGroup)));
    } else if (!q.isEmpty() && m_shownGroups.isEmpty() && m_shownTags.isEmpty()) {
        groupContent.append(searchOff(QStringLiteral("groupsNotFound")));
    } else {
        for (const Struct_Main &g : std::as_const(m_shownGroups))
            groupContent.append(groupTile(g, q));
        if (!m_opt.selectMode)
            groupContent.append(addGroupButton(newGroup));
    }
    auto *inner = new QWidget;
    auto *il = Boxes::column(inner, {4, 4, 4, 4}, 6);
    for (QWidget *w : groupContent)
        il->addWidget(w);
    m_groupSection = new MyExpandLayout({inner}, QStringLiteral("گروه کالایی"));
    m_groupSection->setObjectName(QStringLiteral("groupSection"));
    m_body->insertWidget(0, m_groupSection);

    // The selector gets the address of m_shownTags, the same list from which filter() collects the
    // ticks, so a temporary copy would not do here.
    m_tagSelector = new MyTagSelector(
        &m_shownTags,
        [self] {
            if (self)
                self->loadProductGroup();
        },
        m_opt.selectMode, !q.isEmpty());
    m_body->insertWidget(1, m_tagSelector);
}

void ActivitySelectProductCategory::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is a child of the screen that is not added to its column here, so it has to be
    // placed again whenever the size changes.
    EditorParts::placeFloating(m_apply);
}
