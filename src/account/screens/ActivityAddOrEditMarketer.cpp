/*
 * Shows the form for adding an employee or editing one, with login details and access rights, and
 * sends the result to the server. A new employee gets the form at once; an existing one is read
 * first, and the form is built only from a good reply. The rights live in m_rights, a list in the
 * order of Access::rightNames(), and the option rows are only views of it. A click goes through
 * setPermission(), which stores the value, refreshes the matching controls and shows or hides the
 * sections that depend on the admin right. Because the state is outside the widgets, the rights
 * block can be rebuilt as a table or as sections when the width changes. Server callbacks hold the
 * page through a QPointer, since it may be closed before the reply comes.
 */
#include "account/screens/ActivityAddOrEditMarketer.h"

#include "account/Access.h"
#include "core/ConnectionErrors.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/SegmentedControl.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The record kinds of the permission block, in its order: the title's noun and the rights' suffix.
const QList<QPair<QString, QString>> &kinds()
{
    // The suffix is joined to add_, view_ and edit_, so "sell" gives add_sell, view_sell and
    // edit_sell. The results must match Access::rightNames() letter for letter, "recive" included:
    // a name not found there reads as 0, and a click on its row stores nothing.
    static const QList<QPair<QString, QString>> k = {
        {QStringLiteral("شخص"), QStringLiteral("person")},
        {QStringLiteral("فروش"), QStringLiteral("sell")},
        {QStringLiteral("خرید"), QStringLiteral("buy")},
        {QStringLiteral("دریافت"), QStringLiteral("recive")},
        {QStringLiteral("پرداخت"), QStringLiteral("pay")},
        {QStringLiteral("چک"), QStringLiteral("cheque")},
        {QStringLiteral("کالا"), QStringLiteral("product")},
        {QStringLiteral("ورودی کالا"), QStringLiteral("input")},
        {QStringLiteral("خروجی کالا"), QStringLiteral("output")},
        {QStringLiteral("انبار"), QStringLiteral("store")},
        {QStringLiteral("خدمات"), QStringLiteral("service")},
        {QStringLiteral("صندوق"), QStringLiteral("fund")},
        {QStringLiteral("حساب بانکی"), QStringLiteral("acc")},
        {QStringLiteral("واریزی"), QStringLiteral("deposit")},
        {QStringLiteral("برداشت"), QStringLiteral("withdrawal")},
        {QStringLiteral("هزینه"), QStringLiteral("cost")},
        {QStringLiteral("برگشت از خرید"), QStringLiteral("back_buy")},
        {QStringLiteral("برگشت از فروش"), QStringLiteral("back_sell")},
        {QStringLiteral("سفارش"), QStringLiteral("order")},
    };
    return k;
}

// Key of the dynamic property that ties a SegmentedControl to its right. optionRow() sets it and
// setPermission() searches by it, so a control without it is never refreshed.
const char *kRightProperty = "right";
const int kWideFrom = 701; // wider than 700: the table

// Each gap needs its own widget, because a widget can sit in only one place of one layout.
QWidget *space(int h)
{
    auto *w = new QWidget;
    w->setFixedHeight(h);
    return w;
}

// At most 700 wide, in the middle of the column.
QWidget *capped(QWidget *w)
{
    // The 1:100:1 stretches give the widget nearly the whole width while it is below its cap: in
    // 510 pixels it gets about 500. In 1000 it stops at 700, and the two sides share the other
    // 300.
    w->setMaximumWidth(700);
    auto *box = new QWidget;
    auto *h = Boxes::row(box, {0, 0, 0, 0}, 0);
    h->addStretch(1);
    h->addWidget(w, 100);
    h->addStretch(1);
    return box;
}

} // namespace

// Both modes create the same five inputs here, so the server's values can be put into them before
// the form exists.
ActivityAddOrEditMarketer::ActivityAddOrEditMarketer(qint64 id, QWidget *parent) : ServerPage(parent), m_id(id)
{
    setObjectName(QStringLiteral("ActivityAddOrEditMarketer"));
    // One entry for each right name, in the same order, so an index found in rightNames() is valid
    // here too. Zero is the lowest choice of every row, so a new employee starts with no rights.
    m_rights = QList<int>(Access::rightNames().size(), 0);
    MyEditText::Options o;
    o.labelText = QStringLiteral("نام");
    edtName = new MyEditText(o);
    o.labelText = QStringLiteral("تلفن");
    edtPhone = new MyEditText(o);
    o.labelText = QStringLiteral("اطلاعات بیشتر");
    edtInfo = new MyEditText(o);
    o.labelText = QStringLiteral("نام کاربری");
    // The options object is reused from one input to the next, so what is set here stays set. The
    // user name is locked only for an existing employee, and the flag must be cleared again before
    // the password input is made.
    o.readOnly = isEditing();
    edtUsername = new MyEditText(o);
    o.readOnly = false;
    o.labelText = QStringLiteral("کلمه عبور");
    o.passText = true;
    edtPass = new MyEditText(o);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtPhone->setObjectName(QStringLiteral("edtPhone"));
    edtInfo->setObjectName(QStringLiteral("edtInfo"));
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    edtPass->setObjectName(QStringLiteral("edtPass"));
    // Held until the form is built (a failed read deletes them with the screen).
    for (MyEditText *e : {edtName, edtPhone, edtInfo, edtUsername, edtPass}) {
        e->setParent(this);
        e->hide();
    }
    // In edit mode build() waits for the reply, because the option rows take their first state
    // from m_rights as they are created.
    if (isEditing()) {
        showLoading(QStringLiteral("درحال دریافت اطلاعات"));
        load();
    } else {
        build();
    }
}

// The shared way out for the app bar, a failed read, a saved form and a finished removal. Closing
// may destroy the page, so the callers touch none of its members afterwards.
void ActivityAddOrEditMarketer::leave() { Common::closePage(this); }

// Reads the employee and fills the inputs and rights before building the form. A failed read
// closes the page, unlike a failed save, which keeps it open.
void ActivityAddOrEditMarketer::load()
{
    QPointer<ActivityAddOrEditMarketer> self(this);
    Marketers::readMarketer(m_id, this, [self](const HttpReply &reply) {
        if (!self)
            return;
        // A failed request and a body that cannot be parsed both end as an empty record, so one
        // branch handles them. The status code then tells them apart: 200 without a record means
        // the content was unreadable.
        const auto record = reply.isOk() ? Marketers::parseRecord(reply.body) : std::nullopt;
        if (!record) {
            self->leave();
            if (reply.failedWithoutReply())
                MyPopup::noIntenet();
            else if (reply.statusCode == 200)
                MyPopup::message(QStringLiteral("خطا"),
                                 {.desc = QStringLiteral("اطلاعات کارمند از سرور خوانده نشد. لطفا دوباره تلاش کنید.")});
            else
                Common::handel_connection_error(reply);
            return;
        }
        self->m_loaded = true;
        self->edtUsername->setText(record->userName);
        self->edtName->setText(record->name);
        self->edtPhone->setText(record->phone);
        self->edtInfo->setText(record->info);
        self->edtPass->setText(record->pass);
        // Must come before build(), since optionRow() asks permission() for the value to show and
        // does not look again until that right is set.
        self->loadPermissions(record->rights);
        self->build();
    });
}

// Keeps m_rights at its own length whatever the server sends. With 5 known rights and 3 received
// values, the last two become 0; received values beyond the fifth are ignored.
void ActivityAddOrEditMarketer::loadPermissions(const QList<int> &rights)
{
    for (qsizetype i = 0; i < m_rights.size(); ++i)
        m_rights[i] = i < rights.size() ? rights[i] : 0;
}

// An unknown name gives 0, the same as a right that is not granted.
int ActivityAddOrEditMarketer::permission(const QString &right) const
{
    const qsizetype i = Access::rightNames().indexOf(right);
    return i < 0 ? 0 : m_rights[i];
}

// The one path by which a click changes a right. The value is stored as given, with no range
// check, and an unknown name changes nothing.
void ActivityAddOrEditMarketer::setPermission(const QString &right, int value)
{
    const qsizetype i = Access::rightNames().indexOf(right);
    if (i < 0)
        return;
    // Stored before the controls are restyled, because their colour callback reads the value back
    // through permission().
    m_rights[i] = value;
    // The search covers the whole page, so it finds the rows of the special, add-on and permission
    // sections alike, hidden ones included.
    for (SegmentedControl *seg : findChildren<SegmentedControl *>())
        if (seg->property(kRightProperty).toString() == right) {
            seg->setChosen(value);
            seg->restyle();
        }
    if (right == QLatin1String("admin"))
        showAdminDependents();
}

QString ActivityAddOrEditMarketer::generatePermitionJson() const { return Marketers::generatePermitionJson(m_rights); }

// Takes a snapshot of the inputs as typed, without trimming. All rights go in, also those whose
// rows are hidden by the admin right.
Marketers::Form ActivityAddOrEditMarketer::form() const
{
    Marketers::Form f;
    f.id = m_id;
    f.name = edtName->text();
    f.userName = edtUsername->text();
    f.phone = edtPhone->text();
    f.pass = edtPass->text();
    f.info = edtInfo->text();
    f.rights = m_rights;
    return f;
}

// Assembles the whole page. It is meant to run once for each page, because it moves the five
// inputs into the new layout; later width changes go through buildPermissionBlock() alone.
void ActivityAddOrEditMarketer::build()
{
    // For a new employee this runs inside the constructor, before the page has its final size, so
    // the choice is provisional. resizeEvent() corrects it when the real width falls on the other
    // side of the limit.
    m_wide = width() >= kWideFrom;
    auto *page = new QWidget;
    QVBoxLayout *outer = PageLook::column(page, QStringLiteral("marketerEditorPage"));
    outer->setSpacing(0);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = isEditing() ? QStringLiteral("ویرایش کارمند") : QStringLiteral("کارمند جدید");
    QPointer<ActivityAddOrEditMarketer> self(this);
    bar.onClose = [self] {
        if (self)
            self->leave();
    };
    outer->addWidget(new MyAppBar(bar));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("marketerEditorScroll"));
    // Also hands back the content's layout through m_column. From here on m_column is set, which
    // is how resizeEvent() knows there is a form to adapt.
    QWidget *content =
        scrolledContent(scroll, QStringLiteral("marketerEditorContent"), QMargins(8, 0, 8, 0), 0, &m_column);
    m_column->setAlignment(Qt::AlignTop);
    m_column->addWidget(space(10));

    QList<QWidget *> fields = {edtName, edtPhone, edtInfo};
    fields << new MyHelpBox(QStringLiteral(
        "کارمند با استفاده از نام کاربری و رمز ورودی که در زیر تعیین می‌کنید وارد حساب کاربری خواهد شد.\n"
        "بعد از ایجاد حساب کارمندی، نام کاربری قابل ویرایش نخواهد بود."));
    fields << edtUsername << edtPass;
    if (isEditing()) {
        auto *del = new MyBtn(
            [self] {
                if (self)
                    self->remove();
            },
            QStringLiteral("حذف کارمند"), {.icon = MyIcons::Kind::Delete, .text_color = MyColors::red(), .type = 6});
        del->setObjectName(QStringLiteral("removeMarketerButton"));
        fields << del;
    }
    // The inputs were hidden explicitly in the constructor, and Qt keeps such a widget hidden even
    // when its new parent is shown, so they need an explicit show.
    for (QWidget *f : fields)
        f->show();
    auto *account = new MyExpandLayout(fields, QStringLiteral("مشخصات کارمند و اطلاعات ورود به حساب"));
    m_column->addWidget(capped(account));
    m_column->addWidget(space(10));
    m_column->addWidget(capped(
        new MyHelpBox(QStringLiteral("از قسمت زیر تنظیمات مربوط به سطح دسترسی و مجوزهای کارمند را تنظیم نمایید."))));
    m_column->addWidget(space(10));
    auto *special = new MyExpandLayout({space(10), get2Option(QStringLiteral("دسترسی مدیر"), QStringLiteral("admin"))},
                                       QStringLiteral("مجوز ویژه"));
    special->setObjectName(QStringLiteral("specialSection"));
    m_column->addWidget(capped(special));
    m_column->addWidget(space(10));
    QList<QWidget *> addOns;
    const QList<QPair<QString, QString>> addOnRows = {{QStringLiteral("آنلاین شاپ"), QStringLiteral("online_shop")},
                                                      {QStringLiteral("سامانه پیامکی"), QStringLiteral("sms")},
                                                      {QStringLiteral("رابط برنامه نویسی"), QStringLiteral("api")},
                                                      {QStringLiteral("کاتالوگ"), QStringLiteral("catalog")}};
    for (const auto &[title, right] : addOnRows)
        addOns << space(10) << get2Option(title, right);
    m_addOns = new MyExpandLayout(addOns, QStringLiteral("افزونه‌ها"));
    m_addOns->setObjectName(QStringLiteral("addOnsSection"));
    m_column->addWidget(capped(m_addOns));
    m_column->addWidget(space(20));
    // Remembers where the rights block belongs. The nine widgets added above it stay in place,
    // hidden or not, so the index remains right each time the block is replaced.
    m_blockIndex = m_column->count();
    buildPermissionBlock();
    // Empty room at the end lets the last rows scroll clear of the floating save button.
    m_column->addWidget(space(120));
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *saveBtn =
        ServerPage::floatingButton(page, MyIcons::Kind::Save, QStringLiteral("ذخیره"), QStringLiteral("ذخیره"));
    saveBtn->setObjectName(QStringLiteral("saveButton"));
    connect(saveBtn, &QPushButton::clicked, this, [this] { save(); });
    showContent(page);
    // Needed even though buildPermissionBlock() sets its own visibility: the add-ons section is
    // hidden only here when a loaded employee already has the admin right.
    showAdminDependents();
}

// Creates the rights block in the form m_wide asks for and puts it at m_blockIndex, replacing an
// earlier one. Choices made so far survive, because the new rows read them from m_rights.
void ActivityAddOrEditMarketer::buildPermissionBlock()
{
    if (m_block) {
        // Taken out of the layout at once so that the new block can have its place; the deletion
        // itself waits for the event loop, after the current event has been handled.
        m_column->removeWidget(m_block);
        m_block->deleteLater();
    }
    if (m_wide) {
        m_block = wideTable();
    } else {
        auto *block = new QWidget;
        auto *col = Boxes::column(block, {0, 0, 0, 0}, 0);
        MyExpandLayout::Options o;
        o.manage_color = true;
        QList<QWidget *> adds, views, edits;
        // One pass fills three lists, so each of the three sections shows the record kinds in the
        // same order. Adding is a two-way choice, while viewing and editing have a middle step.
        for (const auto &[noun, suffix] : kinds()) {
            adds << get2Option(QStringLiteral("ثبت ") + noun, QStringLiteral("add_") + suffix);
            views << get3Option(QStringLiteral("نمایش ") + noun, QStringLiteral("view_") + suffix);
            edits << get3Option(QStringLiteral("ویرایش ") + noun, QStringLiteral("edit_") + suffix);
        }
        views << get3Option(QStringLiteral("نمایش قیمت خرید"), QStringLiteral("view_buy_price"))
              << get3Option(QStringLiteral("نمایش موجودی"), QStringLiteral("view_inventory"))
              << get2Option(QStringLiteral("نمایش بخش گزارش گیری"), QStringLiteral("view_report_part")) << noteBox();
        col->addWidget(capped(new MyExpandLayout(adds, QStringLiteral("مجوز ثبت اطلاعات"), o)));
        col->addWidget(space(10));
        col->addWidget(capped(new MyExpandLayout(views, QStringLiteral("مجوز نمایش اطلاعات"), o)));
        col->addWidget(space(10));
        col->addWidget(capped(new MyExpandLayout(edits, QStringLiteral("مجوز ویرایش اطلاعات"), o)));
        m_block = block;
    }
    m_block->setObjectName(m_wide ? QStringLiteral("permissionTable") : QStringLiteral("permissionSections"));
    m_column->insertWidget(m_blockIndex, m_block);
    // A new block would otherwise appear by default, so a resize would bring back the rows of an
    // employee with the admin right. The test must stay the same as in showAdminDependents().
    m_block->setVisible(permission(QStringLiteral("admin")) != 1);
}

// Lays the same rights out as a grid: the headings in row 0, the 19 record kinds in rows 1 to 19,
// and the view-only extras in rows 20 to 23.
QWidget *ActivityAddOrEditMarketer::wideTable()
{
    auto *table = new QWidget;
    table->setAttribute(Qt::WA_StyledBackground);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const QColor line = MyColors::text_black();
    // Wraps a widget in a bordered frame and places it in the grid. A null widget gives an empty
    // frame, which keeps the grid lines complete beside the extras.
    auto cell = [&](QWidget *inside, int r, int c) {
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("permissionCell"));
        // The id selector keeps the border on the frame itself; a bare rule would pass it on to
        // the labels and controls inside. HexArgb is needed because the plain colour name drops
        // the alpha.
        frame->setStyleSheet(QStringLiteral("#permissionCell{border:1px solid %1;}")
                                 .arg(MyColors::withAlpha(line, 0.35).name(QColor::HexArgb)));
        auto *l = Boxes::column(frame, {0, 0, 0, 0});
        if (inside)
            l->addWidget(inside);
        grid->addWidget(frame, r, c);
    };
    MyText::Options ho;
    ho.bold = true;
    ho.align = Qt::AlignCenter;
    // The columns run from the right: add, view, edit.
    cell(new MyText(QStringLiteral("\nدسترسی ثبت\n"), ho), 0, 0);
    cell(new MyText(QStringLiteral("\nدسترسی نمایش"), ho), 0, 1);
    cell(new MyText(QStringLiteral("\nدسترسی ویرایش"), ho), 0, 2);
    int r = 1;
    for (const auto &[noun, suffix] : kinds()) {
        cell(get2Option(QStringLiteral("ثبت ") + noun, QStringLiteral("add_") + suffix), r, 0);
        cell(get3Option(QStringLiteral("نمایش ") + noun, QStringLiteral("view_") + suffix), r, 1);
        cell(get3Option(QStringLiteral("ویرایش ") + noun, QStringLiteral("edit_") + suffix), r, 2);
        ++r;
    }
    const QList<QWidget *> extra = {
        get3Option(QStringLiteral("نمایش قیمت خرید"), QStringLiteral("view_buy_price")),
        get3Option(QStringLiteral("نمایش موجودی"), QStringLiteral("view_inventory")),
        get2Option(QStringLiteral("نمایش بخش گزارش گیری"), QStringLiteral("view_report_part")), noteBox()};
    for (QWidget *w : extra) {
        cell(nullptr, r, 0);
        cell(w, r, 1);
        cell(nullptr, r, 2);
        ++r;
    }
    // Equal stretch keeps the three columns alike in width, although their labels differ in
    // length.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    return table;
}

QWidget *ActivityAddOrEditMarketer::noteBox()
{
    MyText::Options o;
    o.size = 13;
    auto *note = new MyText(
        QStringLiteral(
            "توجه: در صورتی که مجوز مشاهده بخش گزارش گیری را به کارمند بدهید، تمامی اطلاعات ثبت شده برای کارمند قابل دسترس خواهد بود."),
        o);
    note->setWordWrap(true);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("reportNote"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#reportNote{background:%1;border-radius:8px;}").arg(MyColors::bg_gray().name()));
    auto *l = Boxes::column(box, {10, 10, 10, 10});
    l->addWidget(note);
    // The margins of the inner layout lie within the grey background, so a second widget is needed
    // to leave space around the box.
    auto *wrap = new QWidget;
    auto *wl = Boxes::column(wrap, {12, 4, 12, 4});
    wl->addWidget(box);
    return wrap;
}

// The position in the list is the stored value: 0 is not allowed, 1 is allowed. Reordering the
// labels would change the meaning of saved rights.
QWidget *ActivityAddOrEditMarketer::get2Option(const QString &title, const QString &right)
{
    return optionRow(title, right, {QStringLiteral("غیرمجاز"), QStringLiteral("مجاز")});
}

// Stored values again follow the order: 0 is none, 1 is only what the employee entered, 2 is
// everything. Full access is therefore 2 here but 1 in a two-way row.
QWidget *ActivityAddOrEditMarketer::get3Option(const QString &title, const QString &right)
{
    return optionRow(title, right,
                     {QStringLiteral("هیچ‌کدام"), QStringLiteral("ثبت توسط کارمند"), QStringLiteral("همه")});
}

// Builds one titled row whose control shows and changes a single right. The number of choices
// decides how a value is coloured.
QWidget *ActivityAddOrEditMarketer::optionRow(const QString &title, const QString &right, const QStringList &choices)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("option_") + right);
    // Laid out from the left: the choices, then the title.
    row->setLayoutDirection(Qt::LeftToRight);
    auto *h = Boxes::row(row, {12, 4, 12, 4});
    const bool three = choices.size() == 3;
    QPointer<ActivityAddOrEditMarketer> self(this);
    // The colour is worked out from the current right each time it is asked for. Value 1 gives
    // green in a two-way row but pay_color in a three-way one, where green needs 2; 0 is red in
    // both.
    auto *seg = new SegmentedControl(choices, QStringLiteral("choice"), [self, right, three] {
        const int v = self ? self->permission(right) : 0;
        if ((three && v == 2) || (!three && v == 1))
            return MyColors::green();
        if (three && v == 1)
            return MyColors::pay_color();
        return MyColors::red();
    });
    seg->setProperty(kRightProperty, right);
    // The row's left-to-right direction would pass to the control, so it is set back here to put
    // the first choice at the right.
    seg->setLayoutDirection(Qt::RightToLeft);
    // Segments as wide as their labels need.
    if (auto *segRow = qobject_cast<QHBoxLayout *>(seg->layout()))
        for (int i = 0; i < choices.size(); ++i)
            segRow->setStretch(i, int(choices[i].size()));
    seg->setChosen(permission(right));
    seg->restyle();
    // The clicked index is used directly as the right's value, which works only while the choices
    // are listed in value order.
    connect(seg, &SegmentedControl::clicked, this, [this, right](int index) { setPermission(right, index); });
    h->addWidget(seg, 2);
    MyText::Options to;
    to.bold = true;
    // AlignAbsolute keeps the title at the physical right; without it Qt would mirror the
    // alignment in a right-to-left widget.
    to.align = Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute;
    auto *label = new MyText(title + QStringLiteral(":  "), to);
    label->setWordWrap(true);
    h->addWidget(label, 1);
    return row;
}

// Applies the admin right to the sections it makes needless. The null checks allow a right to be
// set before build() has made them.
void ActivityAddOrEditMarketer::showAdminDependents()
{
    // Hidden, not cleared: the values under the admin right are saved as they are.
    const int admin = permission(QStringLiteral("admin"));
    if (m_addOns)
        m_addOns->setVisible(admin == 0);
    if (m_block)
        m_block->setVisible(admin != 1);
}

void ActivityAddOrEditMarketer::resizeEvent(QResizeEvent *event)
{
    ServerPage::resizeEvent(event);
    const bool wide = width() >= kWideFrom;
    // Rebuilds only when the limit is crossed: going from 700 to 701 swaps the sections for the
    // table, while going from 800 to 900 does nothing. Before the form exists there is no column
    // and nothing to rebuild.
    if (m_column && wide != m_wide) {
        m_wide = wide;
        buildPermissionBlock();
    }
}

// Checks the form, then sends it and acts on the reply. The page closes only when the server
// answers "ok"; a taken user name or another answer leaves the input in place for a new try.
void ActivityAddOrEditMarketer::save()
{
    const Marketers::Form f = form();
    // An empty text means the form is accepted; otherwise it is the message to show, and nothing
    // is sent.
    const QString refusal = Marketers::checkForm(f);
    if (!refusal.isEmpty()) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = refusal});
        return;
    }
    Common::wait(this, QStringLiteral("درحال ارسال اطلاعات"), false);
    QPointer<ActivityAddOrEditMarketer> self(this);
    Marketers::updateMarketer(f, this, [self](const HttpReply &reply) {
        // Comes before the check on the page, so the wait display is removed even when the page
        // was closed in the meantime.
        Common::dismissWait();
        if (!self)
            return;
        if (reply.isOk()) {
            const QString body = reply.text();
            if (body == QLatin1String("ok")) {
                self->leave();
                MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("اطلاعات با موفقیت ذخیره شد.")});
            } else if (body == QLatin1String("userNameExist")) {
                MyPopup::message(
                    QStringLiteral("توجه"),
                    {.desc = QStringLiteral("نام کاربری قبلاً استفاده شده است. لطفا نام کاربری دیگری وارد کنید.")});
            } else {
                MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("خطا. لطفا دوباره تلاش کنید.")});
            }
            return;
        }
        // A failed request keeps the editor and what was typed in it.
        if (reply.failure == HttpReply::Failure::Timeout)
            MyPopup::message(QStringLiteral("خطا"), {.desc = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.")});
        else if (reply.failedWithoutReply())
            MyPopup::noIntenet();
        else
            Common::handel_connection_error(reply);
    });
}

// Asks twice, then sends the removal. The sending step is passed along as a callback and runs only
// from the second dialog's yes.
void ActivityAddOrEditMarketer::remove()
{
    QPointer<ActivityAddOrEditMarketer> self(this);
    const QString title = Test::red(QStringLiteral("حذف کارمند"));
    // Runs from a queued dialog, possibly after remove() has returned and the page has gone. It
    // therefore holds only the guarded pointer and checks it before sending and again when the
    // reply arrives.
    auto send = [self] {
        if (!self)
            return;
        Common::wait(self, QStringLiteral("در حال دریافت اطلاعات"), true);
        Marketers::removeMarketer(self->m_id, self, [self](const HttpReply &reply) {
            Common::dismissWait();
            if (!self || reply.statusCode != 200)
                return;
            // Parsed into a local before the page closes, because the dialogs below still need it.
            // The server's message and the result are looked at separately, so one reply can open
            // two dialogs.
            const Marketers::RemoveReply r = Marketers::parseRemoveReply(reply.body);
            self->leave();
            if (!r.message.isEmpty())
                MyPopup::dialogAlert(Test::red(QStringLiteral("خطا")), {.desc = r.message,
                                                                        .yes = QStringLiteral("باشه"),
                                                                        .yes_work = [] {},
                                                                        .title_icon = MyIcons::Kind::Person});
            if (r.result == QLatin1String("ok"))
                MyPopup::dialogAlert(QStringLiteral("حذف کارمند"),
                                     {.desc = QStringLiteral("حذف کارمند با موفقیت انجام شد."),
                                      .yes = QStringLiteral("باشه"),
                                      .yes_work = [] {},
                                      .title_icon = MyIcons::Kind::Person});
            else
                MyPopup::dialogAlert(
                    QStringLiteral("خطا"),
                    {.desc = QStringLiteral("در فرایند حذف کارمند خطایی رخ داده است. لطفا مجدد تلاش کنید."),
                     .yes = QStringLiteral("باشه"),
                     .yes_work = [] {},
                     .title_icon = MyIcons::Kind::Warning});
        });
    };
    MyPopup::dialogAlert(
        title, {.desc = QStringLiteral("آیا برای حذف کارمند مطمئن هستید؟"),
                .yes = QStringLiteral("بله"),
                .no = QStringLiteral("لغو"),
                .yes_work =
                    [title, send] {
                        // Deferred, so the first dialog has gone before the second opens.
                        QMetaObject::invokeMethod(
                            QCoreApplication::instance(),
                            [title, send] {
                                // Title and sending step are captured by value through both
                                // callbacks, because the locals of remove() may no longer exist
                                // when this dialog opens.
                                MyPopup::dialogAlert(
                                    title, {.desc = QStringLiteral("با حذف کارمند امکان بازیابی آن وجود نخواهد داشت.\n"
                                                                   "آیا برای حذف کارمند مطمئن هستید؟"),
                                            .yes = QStringLiteral("بله"),
                                            .yes_work = send,
                                            .title_icon = MyIcons::Kind::Person});
                            },
                            Qt::QueuedConnection);
                    },
                .no_work = [] {},
                .title_icon = MyIcons::Kind::Person});
}
