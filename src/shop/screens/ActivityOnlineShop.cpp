/*
 * Runs the settings page of an online shop as a stack of views: refusal, loading, retry and a form
 * of eight tabs. The constructor checks access, then either builds the form from settings handed
 * to it or asks the server, and readDone() turns the answer into a form, a retry view or a closed
 * page. While the tabs are built, text inputs are registered in m_fields and check boxes in
 * m_checks under their setting keys, and typed() later turns them back into one record. save()
 * refuses a bad shop id or download link before send() passes the record and a new logo to the
 * server. The featured goods wait in m_featured for that save, while theme, colour and the online
 * switch are applied as soon as they are chosen.
 */
#include "shop/screens/ActivityOnlineShop.h"

#include "account/Access.h"
#include "account/screens/ActivityAddOrEditAccount.h"
#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "product/Product.h"
#include "product/screens/ActivitySelectProduct.h"
#include "shop/OnlineShopSettingsForm.h"
#include "shop/screens/OnlineShopViews.h"
#include "ui/Boxes.h"
#include "ui/ColorPickerDialog.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/Intents.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"
#include "ui/SegmentedControl.h"
#include "ui/StackedViews.h"
#include "ui/TopActionCard.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Form = OnlineShopSettingsForm;

namespace {

// Each tab's form stands at the width a line of its text reads well.
constexpr int kActivityOnlineShopReadingWidth = 720;

// A tab's page: its column of content at reading width, centred, scrolled as a whole.
QWidget *activityOnlineShopPage(const QString &name, QVBoxLayout *&col)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    // Makes the inner widget follow the width of the viewport; otherwise it would keep its own
    // size and the stretches below would have nothing to share out.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QWidget;
    outer->setAutoFillBackground(false);
    auto *h = Boxes::row(outer, {8, 12, 8, 24});
    auto *content = new QWidget(outer);
    // The content has the one non-zero stretch, so it takes the width up to this maximum; what is
    // left over on a wide window goes to the spacers on both sides, which keeps the column in the
    // middle.
    content->setMaximumWidth(kActivityOnlineShopReadingWidth);
    col = Boxes::column(content, {8, 0, 8, 0}, 10);
    h->addStretch(0);
    h->addWidget(content, 1);
    h->addStretch(0);
    // The row is put on the outer widget before this call because a scroll area wants its widget
    // to have a layout when it is set. The caller can still fill col afterwards.
    scroll->setWidget(outer);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

MyText *activityOnlineShopText(const QString &text, bool bold = false)
{
    MyText::Options o;
    // Leading, not left: in a right-to-left layout the text then starts at the right edge.
    o.align = Qt::AlignLeading | Qt::AlignVCenter;
    o.bold = bold;
    return new MyText(text, o);
}

QComboBox *activityOnlineShopCombo(const QString &name, const QStringList &items)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    // Filling an empty combo box selects its first item and emits a change. Callers set the stored
    // choice and connect their handlers after this, so building the box triggers nothing on the
    // page.
    c->addItems(items);
    c->setMinimumWidth(220);
    return c;
}

QWidget *activityOnlineShopRow(const QList<QWidget *> &items)
{
    auto *row = new QWidget;
    auto *h = Boxes::row(row, {0, 0, 0, 0}, 8);
    for (QWidget *w : items)
        h->addWidget(w);
    // The trailing stretch takes the spare width, so the widgets stay together at the start of the
    // row instead of being spread over it.
    h->addStretch(1);
    return row;
}

} // namespace

// With settings in shown, the form is built at once and no read is sent; without them the loading
// view stays up until the answer to sendRead() comes.
ActivityOnlineShop::ActivityOnlineShop(const std::optional<ShopSettings> &shown, QWidget *parent) : QWidget(parent)
{
    // Must come first, as each showView() below puts its view on this stack.
    m_stack = StackedViews::stack(this, QStringLiteral("ActivityOnlineShop"));

    // Kept in a member because save() tests it again before anything is sent.
    m_allowed = Access::isONLINE_SHOP();
    if (!m_allowed) {
        // Nothing is asked of the server for a user who may not see the shop.
        QWidget *no = StackedViews::refused();
        showView(no);
        bindIntent<ExitIntent>(no, [this] { leave(); });
        return;
    }
    // Kept for the life of the page: showRetry() brings this same view back while a request is
    // repeated.
    m_loading = Common::loading_screen(QStringLiteral("درحال دریافت اطلاعات"));
    m_loading->setObjectName(QStringLiteral("loading"));
    bindIntent<ExitIntent>(m_loading, [this] { leave(); });
    showView(m_loading);
    if (shown)
        showForm(*shown);
    else
        sendRead();
}

QString ActivityOnlineShop::shownView() const { return StackedViews::shown(m_stack); }

void ActivityOnlineShop::leave() { Common::closePage(this); }

void ActivityOnlineShop::showView(QWidget *view)
{
    StackedViews::show(m_stack, view);
    // The focus has to move into the new view, because shortcuts such as the form's Ctrl+Tab work
    // only while the focus is inside the widget they belong to.
    view->setFocus();
}

void ActivityOnlineShop::sendRead()
{
    // Drops the list of an earlier load; showForm() fills it again from the record that arrives.
    m_featured.clear();
    // The answer may come after the page has been closed. The guarded pointer is null by then and
    // the answer is dropped.
    QPointer<ActivityOnlineShop> self(this);
    OnlineShop::getSettings(this, [self](const OnlineShop::Result<ShopSettings> &r) {
        if (self)
            self->readDone(r);
    });
}

// Shared by reading and sending: the caller passes in again what is to be repeated, so the retry
// view needs no knowledge of which request failed.
void ActivityOnlineShop::showRetry(OnlineShop::Kind kind, std::function<void()> again)
{
    // The loading view goes up before the repeat, so whatever again() shows comes after it. The
    // send path relies on this to put the form back in front.
    auto retry = [this, again] {
        showView(m_loading);
        again();
    };
    QWidget *view = kind == OnlineShop::Kind::Timeout ? OnlineShopViews::noReplyView(retry, [this] { leave(); })
                                                      : OnlineShopViews::noConnectionView(retry, [this] { leave(); });
    view->setObjectName(QStringLiteral("retry"));
    // The new view is shown through showView(), so it takes the focus like the others.
    OnlineShopViews::replaceView(m_stack, m_retry, view, [this](QWidget *shown) { showView(shown); });
}

void ActivityOnlineShop::readDone(const OnlineShop::Result<ShopSettings> &r)
{
    using OnlineShop::Kind;
    switch (r.kind) {
    // A shop with no stored settings is no failure: the form opens with an empty record, and its
    // first save supplies the values.
    case Kind::NotFound:
        showForm(ShopSettings());
        break;
    case Kind::Value:
        showForm(r.value);
        break;
    // These failures may pass, so the user can repeat the read from the retry view. Kinds not
    // named in this switch close the page with an error instead.
    case Kind::NoConnection:
    case Kind::Timeout:
    case Kind::NoReply:
        showRetry(r.kind, [this] { sendRead(); });
        break;
    default:
        OnlineShopViews::closeWithError(this);
        break;
    }
}

void ActivityOnlineShop::showForm(const ShopSettings &values)
{
    // From here on save() lets a request through; before this there are no fields to read.
    m_loaded = true;
    // Both maps point at the widgets of an earlier form. They are emptied before the tabs are
    // built, since addField() and tabOther() fill them anew.
    m_fields.clear();
    m_checks.clear();
    // Has to be set before tabFeatured() runs, because that tab draws its tags from this list
    // while it is being built.
    m_featured = Form::splitFeatured(values.value(QStringLiteral("shegeft_angiz")));

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->setTabPosition(QTabWidget::North);
    m_tabs->addTab(tabActions(), QStringLiteral("آنلاین شاپ"));
    m_tabs->addTab(tabShop(values), QStringLiteral("اطلاعات فروشگاه"));
    m_tabs->addTab(tabPayment(values), QStringLiteral("روش پرداخت"));
    m_tabs->addTab(tabShipping(values), QStringLiteral("محاسبه هزینه ارسال"));
    m_tabs->addTab(tabOther(values), QStringLiteral("سایر تنظیمات"));
    m_tabs->addTab(tabFeatured(), QStringLiteral("کالاهای شگفت انگیز"));
    m_tabs->addTab(tabOnline(), QStringLiteral("کالاهای آنلاین"));
    m_tabs->addTab(tabLook(), QStringLiteral("تنظیمات ظاهری"));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        // Index 7 is the look tab, the last of the eight added above, counted from 0. Adding or
        // moving a tab means changing this number. Theme and colour are read again on each visit
        // because they are kept outside this form.
        if (i == 7)
            refreshLook();
    });

    QWidget *form = MyScaffold::getViewUi([this] { save(); }, {m_tabs}, this, OnlineShopViews::pageTitle());
    form->setObjectName(QStringLiteral("form"));
    bindIntent<SaveIntent>(form, [this] { save(); });
    // Both shortcuts are limited to the form and its children, so they do nothing while the
    // loading or retry view has the focus.
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), form);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    // The remainder wraps round the end: from the last tab, (7 + 1) % 8 gives 0.
    connect(next, &QShortcut::activated, this,
            [this] { m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % m_tabs->count()); });
    auto *prev = new QShortcut(form);
    // Shift+Tab arrives as Backtab on some platforms: one shortcut holds both forms.
    prev->setKeys(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
    prev->setContext(Qt::WidgetWithChildrenShortcut);
    // The count is added before the remainder is taken, since -1 % 8 is -1 in C++. From the first
    // tab, (0 + 8 - 1) % 8 gives 7.
    connect(prev, &QShortcut::activated, this,
            [this] { m_tabs->setCurrentIndex((m_tabs->currentIndex() + m_tabs->count() - 1) % m_tabs->count()); });
    OnlineShopViews::replaceView(m_stack, m_form, form, [this](QWidget *view) { showView(view); });
    // The stored id and shipping rule were set before their change signals were connected, so the
    // parts that depend on them are brought into line here once. Both calls need the finished
    // tabs, as they reach for widgets through m_fields.
    shopIdChanged();
    shippingChanged();
    // Moves the focus on from the form, where showView() put it, to the tabs. They lie inside the
    // form, so its shortcuts keep working.
    m_tabs->setFocus();
}

// The key does three jobs: it picks the stored value, names the widget and is the entry in
// m_fields under which typed() writes the text back. A field added with a new key therefore
// reaches the saved record with no further code.
MyEditText *ActivityOnlineShop::addField(const QString &key, const QString &label, int maxLines, const ShopSettings &v,
                                         bool amount)
{
    MyEditText::Options o;
    o.labelText = label;
    const ShopSettings::Key *k = ShopSettings::key(key);
    // A key that is unknown to ShopSettings, or known without a length limit, gets 100 characters.
    o.max_lenght = k && k->maxLength > 0 ? k->maxLength : 100;
    o.max_line = maxLines;
    o.isPrice = amount;
    // The page's own grey would leave the fields' labels too faint on the usual field grey.
    o.fillColor = MyColors::bg_white();
    auto *f = new MyEditText(o);
    f->setObjectName(key);
    // Amounts are put into display form here, and typed() converts them back. An additional amount
    // field needs its own conversion there, or its display text would be saved.
    f->setText(amount ? Form::shownAmount(v.value(key)) : v.value(key));
    m_fields.insert(key, f);
    return f;
}

QWidget *ActivityOnlineShop::tabActions()
{
    QVBoxLayout *col = nullptr;
    QWidget *page = activityOnlineShopPage(QStringLiteral("tabActions"), col);
    const QColor accent = MyColors::color_primary();
    // Returns a click handler that keeps just the pointer to the screen's name. The names are
    // string literals and live as long as the program, so the handlers stay valid after the cards
    // array below is gone.
    auto open = [](const char *name) { return [name] { ScreenHooks::open(QString::fromLatin1(name)); }; };
    auto *help = new TopActionCard(
        QStringLiteral("راهنما"), QString(), MyIcons::Kind::Help, accent,
        [] {
            // Looked up at each click; with no address set, the user gets a notice instead of an
            // empty page being opened.
            const QString address = Form::helpAddress();
            if (address.isEmpty())
                OnlineShopViews::notice(QStringLiteral("نشانی صفحه راهنما در تنظیمات نصب برنامه تعیین نشده است."));
            else
                Common::openUrl(address);
        },
        200);
    help->setObjectName(QStringLiteral("cardHelp"));
    col->addWidget(activityOnlineShopRow({help}));
    auto *flow = new QWidget;
    auto *fl = new FlowLayout(flow, 12, 12);
    const struct
    {
        const char *object;
        QString title;
        MyIcons::Kind icon;
        const char *screen;
    } cards[] = {
        {"cardSales", QStringLiteral("لیست فروشها"), MyIcons::Kind::LongReceipt, "ActivityOnlineSellList"},
        {"cardComments", QStringLiteral("لیست نظرات"), MyIcons::Kind::Sms, "ActivityOnlineComments"},
        {"cardSliders", QStringLiteral("اسلایدر تصاویر"), MyIcons::Kind::AddPhoto, "ActivityOnlineSliders"},
        {"cardOffCodes", QStringLiteral("کد تخفیف"), MyIcons::Kind::Percent, "ActivityOnlineOffCodes"},
    };
    for (const auto &c : cards) {
        auto *card = new TopActionCard(c.title, QString(), c.icon, accent, open(c.screen), 200, flow);
        card->setObjectName(QString::fromLatin1(c.object));
        fl->addWidget(card);
    }
    col->addWidget(flow);
    col->addStretch(1);
    return page;
}

QWidget *ActivityOnlineShop::tabShop(const ShopSettings &v)
{
    QVBoxLayout *col = nullptr;
    QWidget *page = activityOnlineShopPage(QStringLiteral("tabShop"), col);
    col->addWidget(new MyHelpBox(QStringLiteral("اطلاعات زیر در سایت برای مشتری قابل مشاهده خواهد بود.")));

    auto *logoCard = new QFrame;
    logoCard->setObjectName(QStringLiteral("logoCard"));
    logoCard->setFrameShape(QFrame::StyledPanel);
    auto *lc = new QVBoxLayout(logoCard);
    lc->addWidget(activityOnlineShopText(QStringLiteral("لوگوی فروشگاه"), true));
    MyImageView::Options io;
    io.size = 100;
    io.edit_mode = true;
    io.max_size_for_crop = 500;
    // Starts with the shop's current logo. send() asks this widget for a newly picked picture, so
    // the member has to point at the one on the visible form.
    m_logo = new MyImageView(OnlineShop::logoUrl(), io, logoCard);
    m_logo->setObjectName(QStringLiteral("logo"));
    lc->addWidget(m_logo, 0, Qt::AlignHCenter);
    lc->addWidget(new MyHelpBox(
        QString(),
        {Test::bold(QStringLiteral("سایز تصویر")),
         QStringLiteral(
             "از تصاویر باکیفیت و درعین‌حال کم‌حجم استفاده کنید تا صفحات سایت سریع‌تر "
             "بارگذاری شوند و تجربه کاربری بهتری فراهم شود.")}));
    col->addWidget(logoCard);

    col->addWidget(addField(QStringLiteral("site"),
                            QStringLiteral("آدرس وب‌سایت برای مثال (example.com)"), 1, v));
    col->addWidget(addField(QStringLiteral("name"), QStringLiteral("نام فروشگاه"), 1, v));
    col->addWidget(addField(QStringLiteral("mobile"), QStringLiteral("شماره موبایل"), 1, v));
    col->addWidget(addField(QStringLiteral("phone"), QStringLiteral("تلفن ثابت"), 1, v));
    col->addWidget(addField(QStringLiteral("address"), QStringLiteral("آدرس"), 2, v));
    col->addWidget(addField(QStringLiteral("instagram"), QStringLiteral("آیدی اینستاگرام برای مثال myid"), 1, v));
    col->addWidget(addField(QStringLiteral("telegram"), QStringLiteral("آیدی تلگرام برای مثال myid"), 1, v));
    col->addWidget(addField(QStringLiteral("whatsapp"), QStringLiteral("شماره واتس اپ برای مثال 98912345678"), 1, v));
    col->addWidget(addField(QStringLiteral("apk_link"),
                            QStringLiteral("لینک دانلود نسخه اندروید برای مثال (https://example.com/app.apk)"), 1, v));
    col->addWidget(
        addField(QStringLiteral("location"), QStringLiteral("مختصات فروشگاه برای مثال 35.796288, 51.402170"), 1, v));
    col->addWidget(activityOnlineShopText(
        Test::bold(QStringLiteral("توجه: "))
        + QStringLiteral(
            "اگر دامنه ندارید و صرفاً می‌خواهید فروشگاه خود را به‌عنوان کاتالوگ آنلاین معرفی کنید، "
            "می‌توانید یک شناسه تعیین کرده و لینک اختصاصی فروشگاهتان را دریافت کنید. توجه داشته "
            "باشید که در این حالت امکان خرید آنلاین وجود ندارد. برای فعال‌سازی خرید آنلاین، باید "
            "دامنه و هاست تهیه کنید.")));
    // The field already holds its stored text when the signal is connected, so the address line is
    // first set by the call at the end of showForm().
    MyEditText *shopId = addField(QStringLiteral("shop_id"), QStringLiteral("شناسه فروشگاه (اختیاری)"), 1, v);
    col->addWidget(shopId);
    // Only a single-line editor is a QLineEdit. If the field were given several lines, the cast
    // would yield null and the address line would no longer follow the typing.
    if (auto *line = qobject_cast<QLineEdit *>(shopId->editor()))
        connect(line, &QLineEdit::textChanged, this, [this] { shopIdChanged(); });

    m_siteLine = new QWidget;
    m_siteLine->setObjectName(QStringLiteral("siteAddress"));
    auto *sl = Boxes::row(m_siteLine, {0, 0, 0, 0});
    m_siteText = activityOnlineShopText(QString());
    m_siteText->setObjectName(QStringLiteral("siteAddressText"));
    sl->addWidget(m_siteText, 1);
    auto *copy = new QToolButton(m_siteLine);
    copy->setObjectName(QStringLiteral("copyAddress"));
    copy->setIcon(MyIcons::icon(MyIcons::Kind::Copy, MyColors::text_black(), 20));
    copy->setToolTip(QStringLiteral("کپی"));
    copy->setAutoRaise(true);
    connect(copy, &QToolButton::clicked, this, [this] {
        // Built again from the text in the field at the moment of the click, so it matches what is
        // typed, saved or not. An empty address leaves the clipboard as it was.
        const QString address = Form::shopSiteAddress(m_fields.value(QStringLiteral("shop_id"))->text());
        if (!address.isEmpty())
            Common::copyToClipboard(address);
    });
    sl->addWidget(copy);
    col->addWidget(m_siteLine);

    col->addWidget(addField(QStringLiteral("e_nemad"), QStringLiteral("اینماد"), 1, v));
    col->addWidget(addField(QStringLiteral("info"), QStringLiteral("توضیحات بیشتر در خصوص فروشگاه"), 3, v));
    col->addWidget(addField(QStringLiteral("aboute_us"), QStringLiteral("درباره ما"), 3, v));
    col->addWidget(addField(QStringLiteral("rules"), QStringLiteral("مقررات و قوانین"), 3, v));
    col->addStretch(1);
    return page;
}

QString ActivityOnlineShop::siteAddressText() const
{
    auto *t = qobject_cast<MyText *>(m_siteText);
    // The member has a more general type than the widget it holds; if the cast fails the result is
    // an empty string.
    return t ? t->sourceText() : QString();
}

// Runs on each edit of the shop id and once after the form is built. An id of four characters such
// as "shop" hides the line, "shop1" with five shows it.
void ActivityOnlineShop::shopIdChanged()
{
    if (!m_siteLine)
        return;
    const QString id = m_fields.value(QStringLiteral("shop_id"))->text();
    const QString address = Form::shopSiteAddress(id);
    // The line follows the id from its fifth character; with no shop site set there is no address.
    const bool show = id.size() >= 5;
    // The text is set even while the line is hidden, so it is right as soon as the line appears.
    if (auto *t = qobject_cast<MyText *>(m_siteText))
        t->setText(
            Test::bold(QStringLiteral("آدرس سایت شما: "))
            + (address.isEmpty() ? QStringLiteral(
                   "(نشانی سایت فروشگاه‌ها در تنظیمات نصب تعیین نشده است)")
                                 : address));
    // The button is found by the object name given in tabShop(), so the name has to be the same in
    // both places. It is off when there is no address to copy.
    m_siteLine->findChild<QToolButton *>(QStringLiteral("copyAddress"))->setEnabled(!address.isEmpty());
    m_siteLine->setVisible(show);
}

QWidget *ActivityOnlineShop::tabPayment(const ShopSettings &v)
{
    QVBoxLayout *col = nullptr;
    QWidget *page = activityOnlineShopPage(QStringLiteral("tabPayment"), col);
    col->addWidget(addField(QStringLiteral("merchant_id"), QStringLiteral("کد درگاه پرداخت زرین پال"), 1, v));
    col->addWidget(activityOnlineShopText(QStringLiteral("ذخیره بصورت سفارش"), true));
    col->addWidget(activityOnlineShopText(QStringLiteral(
        "در این حالت نیاز به درگاه بانکی نیست. و خرید مشتری بصورت سفارش ثبت می‌شود.")));
    m_noPayment = new SegmentedControl({QStringLiteral("فعال"), QStringLiteral("غیرفعال")}, QStringLiteral("noPayment"),
                                       [] { return MyColors::color_primary(); });
    m_noPayment->setObjectName(QStringLiteral("no_payment_online"));
    // The first segment means on. A stored 1 selects segment 0; any other value, a missing one
    // included, selects segment 1. typed() applies the same mapping in reverse.
    m_noPayment->setChosen(Test::tInt(v.value(QStringLiteral("no_payment_online"))) == 1 ? 0 : 1);
    // Records the clicked segment as the chosen one, which is what typed() reads when saving.
    connect(m_noPayment, &SegmentedControl::clicked, m_noPayment, [this](int i) { m_noPayment->setChosen(i); });
    col->addWidget(activityOnlineShopRow({m_noPayment}));
    col->addStretch(1);
    return page;
}

QWidget *ActivityOnlineShop::tabShipping(const ShopSettings &v)
{
    QVBoxLayout *col = nullptr;
    QWidget *page = activityOnlineShopPage(QStringLiteral("tabShipping"), col);
    col->addWidget(activityOnlineShopText(QStringLiteral(
        "از این بخش می‌توانید روش محاسبه هزینه بسته بندی و ارسال را تعیین کنید. (هزینه باید بر اساس "
        "واحد پولی که تعیین کردید وارد شود.)")));
    // The box lists the rules in the order given by shippingRuleOrder(), so a position in the box
    // is not a rule number. shippingRule() translates back through the same list.
    QStringList names;
    for (int rule : Form::shippingRuleOrder())
        names.append(Form::shippingRuleName(rule));
    m_shipping = activityOnlineShopCombo(QStringLiteral("shipping_type"), names);
    const int rule = int(Test::tInt(v.value(QStringLiteral("shipping_type"))));
    // A stored rule that is not in the list gives -1 from indexOf(), which is raised to 0, so the
    // first rule is selected instead of none.
    m_shipping->setCurrentIndex(qMax(0, Form::shippingRuleOrder().indexOf(rule)));
    connect(m_shipping, &QComboBox::currentIndexChanged, this, [this] { shippingChanged(); });
    col->addWidget(activityOnlineShopRow({m_shipping}));
    col->addWidget(
        addField(QStringLiteral("shipping_static_price"), QStringLiteral("هزینه ثابت برای هر خرید"), 1, v, true));
    col->addWidget(addField(QStringLiteral("shipping_weight_price"), QStringLiteral("هزینه برای هر یک کیلوگرم مرسوله"),
                            1, v, true));
    m_weightNote = activityOnlineShopText(QStringLiteral("توجه: باید وزن کالا را در بخش اطلاعات کالا وارد کنید."));
    m_weightNote->setObjectName(QStringLiteral("weightNote"));
    col->addWidget(m_weightNote);
    col->addStretch(1);
    return page;
}

// Turns the box's position into a rule number. A position outside the list, such as -1 when
// nothing is selected, gives rule 0; before the box exists, the first rule of the list is used.
int ActivityOnlineShop::shippingRule() const
{
    return Form::shippingRuleOrder().value(m_shipping ? m_shipping->currentIndex() : 0, 0);
}

// Shows just the inputs that the chosen rule needs. Hidden amounts are not cleared: they stay in
// m_fields, so typed() still saves them and they are there again when the user switches back.
void ActivityOnlineShop::shippingChanged()
{
    if (!m_shipping)
        return;
    const int rule = shippingRule();
    m_fields.value(QStringLiteral("shipping_static_price"))->setVisible(Form::showsStaticCost(rule));
    m_fields.value(QStringLiteral("shipping_weight_price"))->setVisible(Form::showsWeightCost(rule));
    m_weightNote->setVisible(Form::showsWeightNote(rule));
}

QWidget *ActivityOnlineShop::tabOther(const ShopSettings &v)
{
    QVBoxLayout *col = nullptr;
    QWidget *page = activityOnlineShopPage(QStringLiteral("tabOther"), col);
    col->addWidget(activityOnlineShopText(QStringLiteral(
        "از این قسمت می‌توانید حداقل خرید مشتری را تنظیم کنید.")));
    // The amount flag goes with the conversion through Form::minPrice() in typed().
    MyEditText *min = addField(QStringLiteral("min_price"),
                               QStringLiteral("حداقل امکان خرید مشتری ") + G::currencyParantez(), 1, v, true);
    min->setMaximumWidth(300);
    col->addWidget(min);
    m_price = activityOnlineShopCombo(QStringLiteral("price_id"),
                                      {QStringLiteral("قیمت فروش اول"), QStringLiteral("قیمت فروش دوم")});
    // Only a stored 1 selects the second price; a missing or other value falls back to the first.
    m_price->setCurrentIndex(Test::tInt(v.value(QStringLiteral("price_id"))) == 1 ? 1 : 0);
    col->addWidget(activityOnlineShopRow({activityOnlineShopText(QStringLiteral("قیمت نمایشی: ")), m_price}));
    // The # in the text marks the place where the app's name is put in.
    col->addWidget(activityOnlineShopText(
        QStringLiteral(
            "واحد پولی درگاه، تومان می‌باشد. اگر واحد پولی شما در اپلیکیشن # ریال می‌باشد، حتما از قسمت "
            "زیر ریال را انتخاب کنید.")
            .replace(QLatin1Char('#'), S::app_name())));
    m_currency = new SegmentedControl({QStringLiteral("تومان"), QStringLiteral("ریال")}, QStringLiteral("currency"),
                                      [] { return MyColors::color_primary(); });
    m_currency->setObjectName(QStringLiteral("currency"));
    // Stored currencies count from 1 and segments from 0: a stored 2 selects segment 1, and
    // everything else selects segment 0. typed() writes back 2 or 1.
    m_currency->setChosen(Test::tInt(v.value(QStringLiteral("currency"))) == 2 ? 1 : 0);
    connect(m_currency, &SegmentedControl::clicked, m_currency, [this](int i) { m_currency->setChosen(i); });
    col->addWidget(activityOnlineShopRow({activityOnlineShopText(QStringLiteral("واحد پولی: ")), m_currency}));
    // Each pair holds a setting key and its label. typed() walks m_checks, so a further on/off
    // setting needs just one more entry here.
    const QList<QPair<QString, QString>> checks = {
        {QStringLiteral("have_tax"), QStringLiteral("اعمال مالیات بر ارزش افزوده برای کالاها در زمان فروش")},
        {QStringLiteral("send_verify_sms"), QStringLiteral("ارسال پیامک تایید خرید برای مشتری بعد از پرداخت آنلاین")},
        {QStringLiteral("show_only_available_products"), QStringLiteral("فقط کالاهای موجود را نمایش بده")},
    };
    for (const auto &c : checks) {
        MyCheckBox::Options o;
        o.text = c.second;
        // Ticked only for a stored 1, so a setting that is missing starts unticked.
        o.value = Test::tInt(v.value(c.first)) == 1;
        auto *box = new MyCheckBox(o);
        box->setObjectName(c.first);
        m_checks.insert(c.first, box);
        col->addWidget(box);
    }
    col->addStretch(1);
    return page;
}

QWidget *ActivityOnlineShop::tabFeatured()
{
    QVBoxLayout *col = nullptr;
    QWidget *page = activityOnlineShopPage(QStringLiteral("tabFeatured"), col);
    col->addWidget(activityOnlineShopText(QStringLiteral(
        "کالاهای شگفت انگیز با تخفیف ارائه می‌شود. و در صفحه اصلی سایت برای مشتری نمایش داده می‌شود. "
        "درصد تخفیف برای هر کالا را در بخش اطلاعات کالا وارد کنید.")));
    m_tagsBox = new QWidget;
    m_tagsBox->setObjectName(QStringLiteral("featuredTags"));
    // The layout installs itself on its parent widget, and rebuildTags() gets it back through
    // m_tagsBox->layout(); no pointer to it is kept.
    new FlowLayout(m_tagsBox, 6, 6);
    col->addWidget(m_tagsBox);
    MyBtn::Options bo;
    bo.icon = MyIcons::Kind::Add;
    auto *add = new MyBtn([this] { addFeatured(); }, QStringLiteral("افزودن کالا"), bo);
    add->setObjectName(QStringLiteral("addFeatured"));
    col->addWidget(activityOnlineShopRow({add}));
    col->addStretch(1);
    // Comes after m_tagsBox and its layout have been made, as the tags are put in there.
    rebuildTags();
    return page;
}

// Replaces the whole list, not just adding to it. The change stays on the page until the next
// save.
void ActivityOnlineShop::setFeatured(const QStringList &keys)
{
    m_featured = keys;
    rebuildTags();
}

void ActivityOnlineShop::rebuildTags()
{
    // The list can be set before the tab has been built; tabFeatured() then draws the tags itself.
    if (!m_tagsBox)
        return;
    QLayout *l = m_tagsBox->layout();
    // takeAt() passes ownership of the layout item to this loop. Deleting the item leaves its
    // widget alive, so the tag is released separately, and with deleteLater() so that a tag still
    // handling an event is not destroyed under it.
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const QString &key : std::as_const(m_featured)) {
        const qint64 id = Form::featuredProductId(key);
        if (id <= 0)
            continue; // variants stay in the list, without a tag
        MyTag::Options o;
        o.onTagPressed = [id] { Product::view(id); };
        // The key is removed at once but the redraw is queued, because this runs inside a handler
        // of the very tag that the redraw throws away. The key is captured by value, so it does
        // not depend on the list being changed.
        o.onCloseIconPressed = [this, key] {
            m_featured.removeAll(key);
            QMetaObject::invokeMethod(
                this, [this] { rebuildTags(); }, Qt::QueuedConnection);
        };
        auto *tag = new MyTag(Product::getName(id), o, m_tagsBox);
        tag->setObjectName(key);
        l->addWidget(tag);
    }
}

// The selection opens with the current featured goods, and what comes back is taken as the
// complete new list, so goods deselected there are dropped. The picker gets its own copy of the
// list, so m_featured changes only when an answer arrives.
void ActivityOnlineShop::addFeatured()
{
    QPointer<ActivityOnlineShop> self(this);
    ActivitySelectProduct::select(
        true,
        [self](const QStringList &keys) {
            if (self)
                self->setFeatured(keys);
        },
        std::make_shared<QStringList>(m_featured));
}

QWidget *ActivityOnlineShop::tabOnline()
{
    QVBoxLayout *col = nullptr;
    QWidget *page = activityOnlineShopPage(QStringLiteral("tabOnline"), col);
    col->addWidget(activityOnlineShopText(QStringLiteral(
        "کالاها در فروشگاه آنلاین تنها زمانی نمایش داده می‌شوند که آنلاین باشند.")));
    col->addWidget(activityOnlineShopText(QStringLiteral(
        "از این بخش می‌توانید بصورت گروهی کالاها را آنلاین نمایید.")));
    MyBtn::Options bo;
    bo.icon = MyIcons::Kind::Check;
    auto *choose = new MyBtn([this] { chooseOnlineGoods(); }, QStringLiteral("انتخاب کالا"), bo);
    choose->setObjectName(QStringLiteral("chooseOnline"));
    col->addWidget(activityOnlineShopRow({choose}));
    col->addStretch(1);
    return page;
}

// The selection starts from the goods that are online now, so the returned keys describe the full
// set that should be online, not just additions.
void ActivityOnlineShop::chooseOnlineGoods()
{
    QPointer<ActivityOnlineShop> self(this);
    ActivitySelectProduct::select(
        true,
        [self](const QStringList &keys) {
            if (self)
                self->applyOnlineSwitch(keys);
        },
        std::make_shared<QStringList>(OnlineSwitch::onlineKeys()));
}

// Acts at once and does not wait for the form's save. Turning the list into a set removes
// duplicate keys. The result tells whether the switch succeeded, and the user gets a message in
// both cases.
bool ActivityOnlineShop::applyOnlineSwitch(const QStringList &chosen)
{
    const OnlineSwitch::Outcome out = OnlineSwitch::apply(QSet<QString>(chosen.begin(), chosen.end()));
    MyPopup::MessageOptions o;
    if (!out.ok) {
        o.desc = out.error;
        MyPopup::message(QStringLiteral("خطا"), o);
        return false;
    }
    o.desc = QStringLiteral("تغییرات با موفقیت ذخیره شد.");
    o.title_icon = MyPopup::Glyph::Verified;
    MyPopup::message(QStringLiteral("توجه"), o);
    return true;
}

QWidget *ActivityOnlineShop::tabLook()
{
    QVBoxLayout *col = nullptr;
    QWidget *page = activityOnlineShopPage(QStringLiteral("tabLook"), col);
    m_theme = new SegmentedControl({QStringLiteral("تم یک"), QStringLiteral("تم دو")}, QStringLiteral("theme"),
                                   [] { return MyColors::color_primary(); });
    m_theme->setObjectName(QStringLiteral("theme"));
    connect(m_theme, &SegmentedControl::clicked, this, [this](int i) {
        // Segments count from 0 and themes from 1, so clicking the second segment sets theme 2.
        // The choice goes straight to Form and is not part of the record that typed() builds.
        Form::setTheme(i + 1);
        refreshLook();
    });
    col->addWidget(activityOnlineShopRow({activityOnlineShopText(QStringLiteral("تم آنلاین شاپ: ")), m_theme}));
    m_colorButton = new QToolButton;
    m_colorButton->setObjectName(QStringLiteral("themeColor"));
    m_colorButton->setToolTip(QStringLiteral("انتخاب رنگ"));
    m_colorButton->setFixedSize(48, 48);
    m_colorButton->setIconSize(QSize(24, 24));
    connect(m_colorButton, &QToolButton::clicked, this, [this] {
        // The theme is fixed when the picker opens, so the colour goes to the theme it was picked
        // for even if another one has become current by then.
        const int theme = Form::theme();
        QPointer<ActivityOnlineShop> self(this);
        MyColors::color_picker(this, MyColors::colorFromHex(Form::themeColor(theme)),
                               [self, theme](const QString &hex) {
                                   // The colour is stored even if the page has been closed in the
                                   // meantime; only the redraw needs the page.
                                   Form::setThemeColor(theme, hex);
                                   if (self)
                                       self->refreshLook();
                               });
    });
    col->addWidget(activityOnlineShopRow({activityOnlineShopText(QStringLiteral("رنگ آنلاین شاپ: ")), m_colorButton}));
    col->addStretch(1);
    // Comes last, because refreshLook() returns without doing anything until both the theme
    // control and the colour button exist.
    refreshLook();
    return page;
}

void ActivityOnlineShop::refreshLook()
{
    if (!m_theme || !m_colorButton)
        return;
    const int theme = Form::theme();
    // The reverse of the step in tabLook(): theme 1 is segment 0.
    m_theme->setChosen(theme - 1);
    m_theme->restyle();
    const QColor c = MyColors::colorFromHex(Form::themeColor(theme));
    // Keeps the icon readable on the chosen colour. Lightness is the mean of the strongest and
    // weakest channel: #FFD54F gives (255 + 79) / 510, about 0.65, and a black icon, while #1976D2
    // gives (210 + 25) / 510, about 0.46, and a white one.
    const QColor glyph = c.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
    m_colorButton->setIcon(MyIcons::icon(MyIcons::Kind::Palette, glyph, 24));
    // The radius of 24 is half the button's fixed 48 pixels, which makes it round. The colour is
    // written with its alpha, so a translucent choice is shown as such.
    m_colorButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: 24px; }")
            .arg(c.name(QColor::HexArgb), MyColors::text_black().name()));
}

// Collects the form into one record. It reads the tabs' widgets directly, so the form must have
// been built; save() sees to that through m_loaded.
ShopSettings ActivityOnlineShop::typed() const
{
    ShopSettings s;
    // Copies the text of each field as it stands. The amounts are overwritten just below with
    // their converted form, so this pass has to come first.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        s.setValue(it.key(), it.value()->text());
    s.setValue(QStringLiteral("min_price"), Form::minPrice(m_fields.value(QStringLiteral("min_price"))->text()));
    for (const QString &k : {QStringLiteral("shipping_static_price"), QStringLiteral("shipping_weight_price")})
        s.setValue(k, Form::shippingAmount(m_fields.value(k)->text()));
    s.setValue(QStringLiteral("shipping_type"), QString::number(shippingRule()));
    s.setValue(QStringLiteral("price_id"), QString::number(m_price->currentIndex() == 1 ? 1 : 0));
    s.setValue(QStringLiteral("no_payment_online"),
               m_noPayment->chosen() == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    s.setValue(QStringLiteral("currency"), m_currency->chosen() == 1 ? QStringLiteral("2") : QStringLiteral("1"));
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        s.setValue(it.key(), it.value()->value() ? QStringLiteral("1") : QStringLiteral("0"));
    // Joins the whole list, including the variants that have no tag on the page, so saving does
    // not lose them.
    s.setValue(QStringLiteral("shegeft_angiz"), Form::joinFeatured(m_featured));
    return s;
}

void ActivityOnlineShop::save()
{
    // Without a loaded form m_fields is empty, and the lookups below would give null pointers.
    if (!m_loaded || !m_allowed)
        return;
    const QString shopId = m_fields.value(QStringLiteral("shop_id"))->text();
    // Checked before the link; the first refusal ends the save, so the user sees one notice at a
    // time and nothing is sent.
    if (const QString refusal = Form::shopIdRefusal(shopId); !refusal.isEmpty()) {
        OnlineShopViews::notice(refusal);
        return;
    }
    // The download link is shown to the shop's customers: only a web address is taken.
    if (const QString refusal = Form::apkLinkRefusal(m_fields.value(QStringLiteral("apk_link"))->text());
        !refusal.isEmpty()) {
        OnlineShopViews::notice(refusal);
        return;
    }
    send();
}

void ActivityOnlineShop::send()
{
    const ShopSettings record = typed();
    // The waiting box put up here is closed by the answer, or at the end of this method if no
    // request went out.
    OnlineShopViews::showSending(this);
    // Left empty when there is no new picture or it cannot be converted; the settings are then
    // sent without a logo.
    std::optional<QByteArray> logo;
    RequestFields picture;
    ActivityAddOrEditAccount::addImageToParam(m_logo, picture, QStringLiteral("png"));
    // This entry is present only when the logo widget had a picture to hand over, so its absence
    // means there is nothing to convert.
    if (picture.contains(QStringLiteral("base64string"))) {
        // The cropped file is read like any picture from outside and sent as PNG, whatever it held.
        const QImage image =
            ImageDecode::fromBytes(QByteArray::fromBase64(picture.value(QStringLiteral("base64string")).toLatin1()),
                                   ImageDecode::Source::Local);
        // A picture that cannot be decoded gives a null image. The logo is then left out, and the
        // rest of the record is still sent.
        if (!image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (image.save(&buffer, "PNG"))
                logo = png;
        }
    }
    QPointer<ActivityOnlineShop> self(this);
    const bool sent = OnlineShop::updateSettings(record, logo, this, [self](const OnlineShop::Result<bool> &r) {
        using OnlineShop::Kind;
        // Done before the page is tested, because the waiting box has to go even if the page was
        // closed while the request was running.
        Common::dismissWait();
        if (!self)
            return;
        switch (r.kind) {
        case Kind::NoConnection:
        case Kind::Timeout:
            // The form was not replaced by the retry view, so it still holds what the user typed.
            // The repeat brings it back in front of the loading view and goes through save(),
            // which checks and collects the fields afresh.
            self->showRetry(r.kind, [self] {
                if (!self)
                    return;
                self->showView(self->m_form);
                self->save();
            });
            break;
        // The form stays open with its values, so the user can change the id and save again.
        case Kind::ShopIdExists:
            OnlineShopViews::notice(OnlineShopViews::shopIdTakenText());
            break;
        case Kind::Ok:
            OnlineShopViews::notice(OnlineShopViews::savedText());
            break;
        case Kind::Other:
        case Kind::Error:
        case Kind::NotFound:
        case Kind::Value:
            OnlineShopViews::notice(OnlineShopViews::tryLaterText());
            break;
        default:
            OnlineShopViews::notice(QStringLiteral("خطا"));
            break;
        }
    });
    // No request was started, so the waiting box is taken down here instead of staying over the
    // form.
    if (!sent)
        Common::dismissWait();
}
