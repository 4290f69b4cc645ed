/*
 * Shows a product at once from what is stored, while a stock recomputation and a profit
 * calculation run beside it; each answer then redraws only its own section. Pointers to the body
 * and to the two replaceable sections record what the current build shows, so an answer that no
 * longer fits is dropped. A refresh reads the record again, waits for a running stock worker, then
 * recomputes and rebuilds the whole screen. The static methods need no open view: they provide the
 * action menu, removal, sharing and the online link, and the advanced product screen uses some of
 * them too.
 */
#include "product/screens/ActivityViewProduct_normal.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/WhenDone.h"
#include "product/ProductOnlineLink.h"
#include "product/ProductViewData.h"
#include "product/screens/CatalogChips.h"
#include "product/screens/ProductViewParts.h"
#include "product/share/screens/ProductShare.h"
#include "records/Benefit.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/DocInformation.h"
#include "ui/LinkDialog.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/PaintedTable.h"
#include "ui/ScreenClose.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace ProductViewParts;

namespace {

using Line = ProductViewData::Line;

// One of the header's small boxes: a caption over a bold value; a double click copies the
// value.
class CopyBox : public QFrame
{
public:
    CopyBox(const QString &caption, const QString &value, bool copies, const QString &objectName)
        : m_value(value), m_copies(copies)
    {
        setObjectName(objectName);
        setFrameShape(QFrame::StyledPanel);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, MyColors::bg_white());
        setPalette(pal);
        // Without this the Window colour set above would not be painted, as a child widget lets
        // its parent show through by default.
        setAutoFillBackground(true);
        auto *col = Boxes::column(this, {8, 4, 8, 4}, 0);
        MyText::Options small;
        small.size = 10;
        small.color = MyColors::text_gray();
        col->addWidget(new MyText(caption, small));
        MyText::Options o;
        o.color = MyColors::text_black();
        // Only the label gets the text that Test::bold returns; m_value keeps the plain value, and
        // that is what a double click copies.
        col->addWidget(new MyText(Test::bold(value), o));
        if (copies)
            setToolTip(QStringLiteral("دو بار کلیک: کپی"));
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // A box built with copies false, such as the unit's, ignores the double click and has no
        // tooltip promising a copy.
        if (m_copies)
            Common::copyToClipboard(m_value);
        QFrame::mouseDoubleClickEvent(event);
    }

private:
    QString m_value;
    bool m_copies;
};

MyText *centredText(const QString &text, const QString &name)
{
    MyText::Options o;
    o.align = Qt::AlignHCenter;
    o.color = MyColors::text_black();
    auto *t = new MyText(text, o);
    t->setWordWrap(true);
    t->setObjectName(name);
    t->setContentsMargins(12, 12, 12, 12);
    return t;
}

void showLinkDialog(const QString &link)
{
    LinkDialog::show(QStringLiteral("لینک کالا"), link, ProductOnlineLink::isWebLink(link), false,
                     MyIcons::Kind::OpenInNew);
}

// The result is either one of three reserved words, an empty text, or the link itself. Whatever is
// not caught by the tests is shown as a link, so a new outcome word needs its own test before the
// last line.
void showLinkOutcome(const QString &result)
{
    if (result == QLatin1String("noInternet")) {
        MyPopup::noIntenet();
        return;
    }
    // An empty result counts as an error, so the link dialog never opens without a link.
    if (result.isEmpty() || result == QLatin1String("error")) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.")});
        return;
    }
    if (result == QLatin1String("not_found")) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("کالا یافت نشد.")});
        return;
    }
    showLinkDialog(result);
}

} // namespace

ActivityViewProduct_normal::ActivityViewProduct_normal(qint64 productId, QWidget *parent)
    : QWidget(parent), m_id(productId)
{
    m_col = PageLook::column(this, QStringLiteral("ActivityViewProduct_normal"));
    m_product = Product::getInstance(m_id);
    // Only starts the worker. The build below does not wait for it and shows the stock as it is
    // stored so far.
    updateInventory();
    getBenefit();
    Product::plusView(m_id);
    build();
}

void ActivityViewProduct_normal::updateInventory()
{
    ++m_stockRebuilds;
    // Kept in a member because refresh() must know whether this recomputation is still running.
    m_stockWorker = Inventory::updateNormalProduct_by_thread(m_id);
    QPointer<ActivityViewProduct_normal> self(this);
    // The worker reports whether the stock changed; if it did not, the section already on screen
    // stays untouched.
    whenDone<bool>(m_stockWorker, this, [self](bool changed) {
        if (self && changed)
            self->showLater(&ActivityViewProduct_normal::showStock);
    });
}

void ActivityViewProduct_normal::getBenefit()
{
    askProfit(this, m_id, [this](double profit) {
        // Stored before the delayed redraw, so a build that comes first already has the figure and
        // a hidden view keeps it for later.
        m_profit = profit;
        showLater(&ActivityViewProduct_normal::showProfit);
    });
}

// Takes the drawing method as a member pointer, so that the stock and profit answers share one
// delay and one set of checks.
void ActivityViewProduct_normal::showLater(void (ActivityViewProduct_normal::*show)())
{
    QPointer<ActivityViewProduct_normal> self(this);
    QTimer::singleShot(50, this, [self, show] {
        // The view may have been closed or hidden during the 50 ms. Skipping a hidden one leaves
        // its old section in place until the next build.
        if (self && self->isVisible())
            (self.data()->*show)();
    });
}

void ActivityViewProduct_normal::showStock()
{
    // The folded or open state is read from the old section before that is replaced, so a late
    // answer does not unfold what the user has closed.
    replaceSection(m_stockSection, inventorySection(isOpen(m_stockSection)));
}

void ActivityViewProduct_normal::showProfit()
{
    // Draws from the lines the build kept in m_summaryLines, so the profit's arrival costs no
    // second reading of the figures.
    replaceSection(m_summarySection, summarySection(isOpen(m_summarySection)));
}

bool ActivityViewProduct_normal::isOpen(const QPointer<QWidget> &section)
{
    auto *s = qobject_cast<MyExpandLayout *>(section.data());
    // A section that is missing, or is not an expandable one, counts as open.
    return !s || s->isOpen();
}

void ActivityViewProduct_normal::replaceSection(QPointer<QWidget> &slot, QWidget *fresh)
{
    // Only a section the current build shows is redrawn; the rest of the screen stays.
    QLayout *column = m_body ? m_body->layout() : nullptr;
    // The new section is given up in four cases: there was none before, the screen shows the
    // no-permission page, the old one is not in the current column, or the new one may not be
    // shown. It has no owner yet, so it is deleted here; deleting null does nothing.
    if (!slot || !column || column->indexOf(slot) < 0 || !fresh) {
        delete fresh;
        return;
    }
    // A plain pointer is kept because the slot is about to point to the new section while the old
    // one still has to be taken down.
    QWidget *old = slot;
    // The layout hands back the old widget's item, which is ours to delete.
    delete column->replaceWidget(old, fresh);
    // replaceWidget leaves the old section a child of the body. Hiding and detaching it keeps it
    // from being drawn over the new one and from being found by tableRows() before its deletion.
    old->hide();
    old->setParent(nullptr);
    // Deleted from the event loop, not at once, so that events still under way for the widget can
    // finish.
    old->deleteLater();
    // The slot must follow the swap: the next answer looks it up in the column and would be
    // dropped if it still named the old section.
    slot = fresh;
}

// Called back by the edit screen, the menu's screens and the refresh button. It does not ask for
// the profit again, so the value from the opening stays.
void ActivityViewProduct_normal::refresh()
{
    m_product = Product::getInstance(m_id);
    if (m_stockWorker.isRunning()) {
        // One recomputation after the worker's, never beside it.
        if (m_refreshPending)
            return;
        // Repeated calls during one run collapse into one: of three refreshes while the worker
        // runs, the first registers the wait and the other two return.
        m_refreshPending = true;
        QPointer<ActivityViewProduct_normal> self(this);
        whenDone<bool>(m_stockWorker, this, [self](bool) {
            if (!self)
                return;
            // Cleared before the call, so that refresh() could register a new wait if it found a
            // worker running again.
            self->m_refreshPending = false;
            self->refresh();
        });
        return;
    }
    ++m_stockRebuilds;
    // Runs in this thread and finishes before build(), so the sections drawn next show the new
    // stock.
    Inventory::update(m_id);
    build();
}

// Closes at once: askRemove has already put the call off until its dialog has returned.
void ActivityViewProduct_normal::removeItem() { closeScreenOf(this); }

void ActivityViewProduct_normal::edit()
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditProduct_normal"), {{Product::ID, m_id}},
                      PageLook::call(this, &ActivityViewProduct_normal::refresh));
}

void ActivityViewProduct_normal::build()
{
    ++m_builds;
    m_noAccess = Access::isDeny(QStringLiteral("view_product"), m_id);
    if (m_noAccess) {
        // With no body, replaceSection drops any stock or profit answer that arrives while the
        // no-permission page is shown.
        m_body = nullptr;
        PageLook::replace(m_col, m_frame, Common::noPermissionUi());
        return;
    }

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("productViewScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setLayoutDirection(Qt::RightToLeft);
    auto *outer = Boxes::row(content, {8, 8, 8, 0});
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("productViewColumn"));
    // The body has the only nonzero stretch in its row, so it takes the width up to 1000. Beyond
    // that the two side stretches share the rest and keep it centred: a row 1400 wide leaves
    // roughly 200 on each side.
    body->setMaximumWidth(1000);
    auto *col = Boxes::column(body, {0, 0, 0, 0}, 12);
    // Set before the sections are added, since replaceSection finds the current column through it.
    m_body = body;
    outer->addStretch(0);
    outer->addWidget(body, 1);
    outer->addStretch(0);
    // The viewport and the content get the same colour. The content covers the viewport, so
    // colouring just one of them would leave a different shade where the other shows.
    QPalette sp = scroll->viewport()->palette();
    sp.setColor(QPalette::Window, MyColors::bg_light());
    scroll->viewport()->setPalette(sp);
    content->setPalette(sp);
    content->setAutoFillBackground(true);

    const Product_i &p = m_product;
    if (p.MAIN_GROUP > 0) {
        auto *groupScroll = new QScrollArea;
        groupScroll->setObjectName(QStringLiteral("groupChip"));
        groupScroll->setFrameShape(QFrame::NoFrame);
        groupScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        groupScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QWidget *chip = CatalogChips::getGroupWidget(
            p.MAIN_GROUP, p.SUB_GROUP, {.group_clickable = true, .icon = MyIcons::Kind::Group, .productName = p.NAME});
        if (chip) {
            groupScroll->setWidget(chip);
            // The height is fixed to the chip's hint plus 4 because vertical scrolling is off; a
            // long group name scrolls sideways.
            groupScroll->setFixedHeight(chip->sizeHint().height() + 4);
            groupScroll->viewport()->setAutoFillBackground(false);
            col->addWidget(groupScroll);
        } else {
            // Without a chip the scroll area has not been given a parent, so nothing else would
            // free it.
            delete groupScroll;
        }
    }
    col->addWidget(header());
    col->addWidget(information());
    // A full build opens this section and the summary again, whatever the user had folded; only
    // the single-section redraws keep that state.
    m_stockSection = inventorySection(true);
    if (m_stockSection)
        col->addWidget(m_stockSection);
    // Emptied first, so that lines from an earlier build do not remain when the summary may no
    // longer be shown. They are kept in a member for showProfit.
    m_summaryLines.clear();
    if (ProductViewData::showsSummary(m_id))
        m_summaryLines = ProductViewData::summaryLines(m_id);
    m_summarySection = summarySection(true);
    if (m_summarySection)
        col->addWidget(m_summarySection);
    // This section and the online shop's return a widget in each case, so unlike the two above
    // they need no null test.
    col->addWidget(expirySection());
    col->addWidget(onlineShopSection());
    auto *doc = new DocInformation(Product::TABLE, m_id);
    col->addWidget(doc, 0, Qt::AlignHCenter);
    col->addSpacing(150);
    col->addStretch(1);
    // Given whole, so that the first frame already has the column's full height.
    scroll->setWidget(content);

    PageLook::replace(
        m_col, m_frame,
        PageLook::recordView(
            this,
            {.id = m_id,
             .table = Product::TABLE,
             .title = p.NAME,
             .edit = PageLook::call(this, &ActivityViewProduct_normal::edit),
             .refresh = PageLook::call(this, &ActivityViewProduct_normal::refresh),
             .more = PageLook::withView(this,
                                        [](ActivityViewProduct_normal *v) {
                                            // Evaluated at the click, so the menu gets the record
                                            // as last read by refresh().
                                            openBottomSheet(v, PageLook::call(v, &ActivityViewProduct_normal::refresh),
                                                            v->m_product,
                                                            PageLook::call(v, &ActivityViewProduct_normal::removeItem));
                                        })},
            {scroll}));
}

QWidget *ActivityViewProduct_normal::header()
{
    const Product_i &p = m_product;
    auto [w, row] = Boxes::namedRow(QStringLiteral("productHeader"), {0, 0, 0, 0}, 12);
    // A quarter of the width, kept between 60 and 200: 600 gives 150, 1200 gives 300 and is cut to
    // 200, 200 gives 50 and is raised to 60.
    const int side = std::clamp(Common::getScreenWidth(this) / 4, 60, 200);
    const QString dir = G::imgDir();
    // The file name is the fixed prefix, the id and the extension, so product 12 ends in 12.jpg.
    // An empty folder name would leave no usable path, so a fixed text is passed in its place.
    const QString picture = dir.isEmpty()
                                ? QStringLiteral("f")
                                : dir + Product::preImageName + QString::number(m_id) + QStringLiteral(".jpg");
    auto *image = new MyImageView(picture, {.icon = MyIcons::Kind::Camera, .size = side});
    image->setObjectName(QStringLiteral("image"));
    row->addWidget(image, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    MyText::Options nameOpt;
    nameOpt.size = 18;
    nameOpt.bold = true;
    nameOpt.color = MyColors::text_black();
    auto *name = new MyText(p.NAME, nameOpt);
    name->setObjectName(QStringLiteral("productName"));
    name->setWordWrap(true);
    right->addWidget(name);
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(6);
    // Each box appears only when its value is filled in; a product with no code, barcode or unit
    // leaves the row with just its stretch.
    if (!p.PRODUCT_CODE.isEmpty())
        boxes->addWidget(new CopyBox(QStringLiteral("کد کالا"), p.PRODUCT_CODE, true, QStringLiteral("codeBox")));
    if (!p.BAR_CODE.isEmpty())
        boxes->addWidget(new CopyBox(QStringLiteral("بارکد"), p.BAR_CODE, true, QStringLiteral("barcodeBox")));
    if (!p.UNIT.isEmpty()) {
        // Main and sub unit are joined with a dash: box and piece become "box - piece", and
        // without a sub unit the main one stands alone.
        const QString units = p.UNIT_SUB.isEmpty() ? p.UNIT : p.UNIT + QStringLiteral(" - ") + p.UNIT_SUB;
        boxes->addWidget(new CopyBox(QStringLiteral("واحد"), units, false, QStringLiteral("unitBox")));
    }
    boxes->addStretch(1);
    right->addLayout(boxes);
    right->addStretch(1);
    row->addLayout(right, 1);
    return w;
}

QWidget *ActivityViewProduct_normal::information()
{
    const Product_i &p = m_product;
    QList<MyTableRow::Ptr> rows;
    for (const Line &l : ProductViewData::informationLines(p))
        rows << tableRow(l);
    auto tags = std::make_shared<MyTableRow>();
    tags->title = QStringLiteral("تگ‌ها");
    tags->color = MyColors::text_black();
    // Set to an empty text, which stays visible as a blank value when the product has no tags and
    // no chips take its place.
    tags->value = QString();
    if (QWidget *chips = CatalogChips::getTagsWidget(p.TAGS, {.clickable = true}))
        tags->valueWidget = chips;
    rows << tags;
    QList<QWidget *> children{table(rows, QStringLiteral("informationTable"))};
    const QString equivalence = ProductViewData::equivalenceLine(p);
    if (!equivalence.isEmpty())
        children << centredText(equivalence, QStringLiteral("equivalenceLine"));
    return section(children, QStringLiteral("اطلاعات کالا"), QStringLiteral("informationSection"));
}

QWidget *ActivityViewProduct_normal::inventorySection(bool open)
{
    // Asked again at each redraw, not only at a full build. A null result during a single-section
    // redraw leaves the old section standing until the next build.
    if (!ProductViewData::showsStock(m_id))
        return nullptr;
    QList<MyTableRow::Ptr> rows;
    for (const Line &l : ProductViewData::stockLines(m_product))
        rows << tableRow(l);
    return section({table(rows, QStringLiteral("stockTable")), reportButton(m_id, 12, 2)}, QStringLiteral("موجودی"),
                   QStringLiteral("stockSection"), open);
}

QWidget *ActivityViewProduct_normal::summarySection(bool open)
{
    if (!ProductViewData::showsSummary(m_id))
        return nullptr;
    // The figures as the build read them; only the profit line changes when its worker answers.
    QList<MyTableRow::Ptr> rows;
    for (const Line &l : std::as_const(m_summaryLines))
        rows << tableRow(l);
    const Line profit = ProductViewData::profitLine(m_profit);
    MyTableRow::Ptr last = tableRow(profit);
    // The circle marks a missing answer, not a zero: a profit of 0 takes the normal line.
    if (!m_profit)
        last->setValueWidget(progressCircle(QStringLiteral("profitProgress")));
    rows << last;
    return section({table(rows, QStringLiteral("summaryTable"))}, QStringLiteral("آمار کالا"),
                   QStringLiteral("summarySection"), open);
}

QWidget *ActivityViewProduct_normal::expirySection()
{
    const QList<Line> lines = ProductViewData::expiryLines(m_id);
    const QString title = QStringLiteral("تاریخ‌های ثبت شده برای انقضای کالا");
    // A product without recorded dates still gets the section, with a sentence in place of an
    // empty table.
    if (lines.isEmpty())
        return section({centredText(ProductViewData::noExpiryText, QStringLiteral("noExpiry"))}, title,
                       QStringLiteral("expirySection"));
    // A product can hold hundreds of dated entries: one painted table, not a widget per line.
    QList<MyTableRow::Ptr> rows;
    rows.reserve(lines.size());
    for (const Line &l : lines) {
        auto r = std::make_shared<MyTableRow>();
        r->title = l.title;
        r->value = l.value;
        r->color = l.redTitle ? MyColors::red() : MyColors::text_black();
        // Copied out of the line because the click comes long after the list of lines has gone.
        const qint64 movement = l.inOutId;
        r->onClick = [movement] { ScreenHooks::open(QStringLiteral("ActivityViewInOut"), {{InOut::ID, movement}}); };
        rows << r;
    }
    // From here on this name hides the table() helper used by the other sections, so that helper
    // cannot be called in the rest of the function.
    auto *table = new PaintedTable(rows);
    table->setObjectName(QStringLiteral("expiryTable"));
    return section({table}, title, QStringLiteral("expirySection"));
}

QWidget *ActivityViewProduct_normal::onlineShopSection()
{
    QList<MyTableRow::Ptr> rows;
    for (const Line &l : ProductViewData::onlineShopLines(m_product))
        rows << tableRow(l);
    return section({table(rows, QStringLiteral("onlineShopTable"))}, QStringLiteral("آنلاین شاپ"),
                   QStringLiteral("onlineShopSection"));
}

QList<QPair<QString, QString>> ActivityViewProduct_normal::tableRows() const
{
    QList<QPair<QString, QString>> out;
    if (!m_frame)
        return out;
    // The search goes through the whole tree, folded sections included. Ordinary tables have one
    // widget per row, while the painted table is a single widget whose rows must be taken from its
    // own list; without the second branch the expiry lines would be missing. A row with no value
    // gives an empty text.
    for (QWidget *w : m_frame->findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<MyTableLine *>(w))
            out.append({l->row().title, l->row().value.value_or(QString())});
        else if (auto *t = qobject_cast<PaintedTable *>(w))
            for (const MyTableRow::Ptr &r : t->rows())
                out.append({r->title, r->value.value_or(QString())});
    }
    return out;
}

void ActivityViewProduct_normal::askRemove(const Product_i &product, std::function<void()> afterDelete)
{
    // Checked here as well as in removeEntry, so a caller that comes straight to this method meets
    // the same rule.
    if (Access::isDeny(QStringLiteral("edit_product"), product.ID)) {
        Access::noPermissionPopup();
        return;
    }
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای حذف کالا مطمئن هستید؟");
    o.title_icon = MyIcons::Kind::Delete;
    // The dialog's answer may come after the caller's record has gone, so the closure holds the
    // id, not the reference.
    const qint64 id = product.ID;
    o.yes_work = [id, afterDelete] {
        // The removal runs first and the callback is only queued. The timer hangs on the
        // application because this static method has no view of its own; the callback may be empty
        // and is then skipped.
        Product::remove(id);
        // The view leaves after the dialog has gone.
        QTimer::singleShot(0, qApp, [afterDelete] {
            if (afterDelete)
                afterDelete();
        });
    };
    MyPopup::dialogAlert(QStringLiteral("حذف کالا") + QLatin1Char(' ') + product.NAME, o);
}

void ActivityViewProduct_normal::openBottomSheet(QWidget *context, std::function<void()> refresh,
                                                 const Product_i &product, std::function<void()> afterDelete)
{
    const qint64 id = product.ID;
    QList<BottomSheetStruct> items = stockEntries(context, id, {}, refresh);
    items.append(
        {.title = QStringLiteral("ویرایش"),
         .icon = MyIcons::Kind::Edit,
         .onClick = closeAndOpen(QStringLiteral("ActivityAddOrEditProduct_normal"), {{Product::ID, id}}, refresh)});
    // Opens the same screen as the edit entry, with the same product id; the copy flag alone tells
    // the two apart.
    items.append({.title = QStringLiteral("کپی کالا"),
                  .icon = MyIcons::Kind::Copy,
                  .onClick = closeAndOpen(QStringLiteral("ActivityAddOrEditProduct_normal"),
                                          {{Product::ID, id}, {QStringLiteral("copy"), true}}, refresh)});
    items.append({.title = QStringLiteral("اشتراک‌گذاری"), .icon = MyIcons::Kind::Share, .onClick = [id] {
                      // The menu goes away before the share screen is asked for, so the two are
                      // not shown together.
                      MyBottomSheet::closeShown();
                      ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal.shareProduct"),
                                        {{QStringLiteral("form"), qint64(-1)}, {Product::ID, id}});
                  }});
    items.append({.title = QStringLiteral("لینک آنلاین کالا"), .icon = MyIcons::Kind::OpenInNew, .onClick = [id] {
                      getProductOnlineLinkAndShow(id);
                  }});
    items.append(removeEntry(product, afterDelete));
    MyBottomSheet(context, items).show();
}

BottomSheetStruct ActivityViewProduct_normal::removeEntry(const Product_i &product, std::function<void()> afterDelete)
{
    // Keeps a copy of the whole record, since askRemove later needs its name for the title as well
    // as its id.
    return {.title = QStringLiteral("حذف کالا"), .icon = MyIcons::Kind::Delete, .onClick = [product, afterDelete] {
                // Tested while the menu is still open: a user without the right gets the notice
                // and keeps the menu, and only an allowed removal closes it.
                if (Access::isDeny(QStringLiteral("edit_product"), product.ID)) {
                    Access::noPermissionPopup();
                    return;
                }
                MyBottomSheet::closeShown();
                askRemove(product, afterDelete);
            }};
}

void ActivityViewProduct_normal::shareProduct(int form, qint64 productId, QWidget *context)
{
    ProductShare::shareProduct(form, productId, context);
}

void ActivityViewProduct_normal::getProductOnlineLink(qint64 productId, QObject *context,
                                                      std::function<void(const QString &)> done)
{
    ProductOnlineLink::request(productId, context, std::move(done));
}

void ActivityViewProduct_normal::getProductOnlineLinkAndShow(qint64 productId)
{
    // Shown before the lookup; both ways out below dismiss it before they open a dialog, so the
    // result is not covered by it.
    Common::wait(Common::hostWindow(), QString(), true);
    const QString stored = Product::getOnlineLink(productId);
    // A link already stored for the product is shown directly and no request is made.
    if (!stored.isEmpty()) {
        Common::dismissWait();
        showLinkDialog(stored);
        return;
    }
    // The application is the context and the callback captures nothing, so the outcome is still
    // shown if the screen that asked has been closed meanwhile.
    getProductOnlineLink(productId, qApp, [](const QString &result) {
        Common::dismissWait();
        showLinkOutcome(result);
    });
}
