/*
 * Builds a screen of eight tabs where the shop edits invoice texts, pictures and sale numbers. The
 * constructor loads the stored texts into controllers owned by the screen, then build() makes the
 * widgets on top of them. A later build() remakes the tabs but keeps the controllers, so typing
 * that is not yet saved survives it. Picture changes and a stored signature end in such a rebuild,
 * which reads again which pictures exist. The position of a text in the shared field list ties
 * together loading, showing and saving.
 */
#include "printing/screens/ActivityInvoiceSettings.h"

#include "account/Access.h"
#include "core/ErrorReporter.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "core/TextController.h"
#include "db/LogoUtils.h"
#include "db/Settings.h"
#include "printing/InvoicePrefKeys.h"
#include "printing/InvoiceSettingsKeys.h"
#include "printing/SaleNumbering.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace {

const QString kSaleNumbersDone = QStringLiteral("عملیات با موفقیت انجام شد.");

// A stored picture; a text that is not Base64 counts as none.
template <typename Get>
bool storedPictureExists(Get get)
{
    // A getter that throws must not break build(), which calls this while making the pictures tab.
    // Answering false just leaves out the remove button; the picture widget itself is still shown.
    try {
        return get().has_value();
    } catch (const std::exception &) {
        return false;
    }
}

// Passes when the access value of edit_sell is exactly 2. Any other value shows the refusal popup
// here, so the caller has nothing to tell the user and simply returns.
bool mayRenumberSales()
{
    if (Access::getValue(QStringLiteral("edit_sell")) == 2)
        return true;
    MyPopup::noPermision();
    return false;
}

// Splits a failure in two: the report gets the operation's name and the exception text, while the
// user gets a general message to try again.
void settingsFailure(const QString &what, const std::exception &e)
{
    ErrorReporter::report(what + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    MyPopup::message(S::error(), {.desc = QStringLiteral("عملیات انجام نشد. دوباره تلاش کنید.")});
}

// Asks before the sale numbers change, makes the change, and tells how it went.
void confirmSaleNumbering(const QString &desc, const QString &yes, const QString &what, std::function<void()> change)
{
    // The right is checked before the question is put, so a user without it sees the refusal and
    // not the warning dialog.
    if (!mayRenumberSales())
        return;
    MyPopup::AlertOptions o;
    o.desc = desc;
    o.yes = yes;
    o.no = QStringLiteral("لغو");
    o.no_work = [] {};
    o.title_icon = MyIcons::Kind::Warning;
    // The name and the change are held by value because the answer may come after this function
    // has returned and its parameters are gone.
    o.yes_work = [what, change = std::move(change)] {
        try {
            change();
        } catch (const std::exception &e) {
            settingsFailure(what, e);
            // Leaves before the snack bar, so a failed change is not also announced as done.
            return;
        }
        Common::showSnackBar(kSaleNumbersDone, MyIcons::Kind::Check);
    };
    MyPopup::dialogAlert(QStringLiteral("هشدار"), o);
}

// A tab's page, on the light background.
QWidget *invoiceSettingsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("settingsPage"));
    // With this attribute a plain QWidget paints its style sheet background. The selector by
    // object name keeps the colour on the page and off the widgets inside it, so the name and the
    // selector must stay the same.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#settingsPage{background:%1;}").arg(MyColors::bg_light().name()));
    return page;
}

// The tab's page laid out, scrolled.
QScrollArea *invoiceSettingsScroll(QWidget *page)
{
    auto *scroll = new QScrollArea;
    // The page follows the width of the view, so fields stretch with the window, and it scrolls
    // once its content needs more height.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page must have its layout by now: Qt does not show a widget properly if the layout is
    // added after setWidget. The scroll area also takes ownership of the page.
    scroll->setWidget(page);
    return scroll;
}

} // namespace

ActivityInvoiceSettings::ActivityInvoiceSettings(const ScreenHooks::Args &, QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, QStringLiteral("ActivityInvoiceSettings"));
    m_col = Boxes::column(this, {0, 0, 0, 0});
    // The order matters: build() puts its frame into m_col, and tabPage() indexes m_fields for
    // every field it shows, so both must be filled first.
    initState();
    build();
}

ActivityInvoiceSettings::~ActivityInvoiceSettings() = default;

// Registers a factory under the screen's name. Whoever opens the screen uses that same text, so it
// has to change in both places at once.
void ActivityInvoiceSettings::install()
{
    ScreenHooks::set(QStringLiteral("ActivityInvoiceSettings"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityInvoiceSettings(args), std::move(onClose));
                     });
}

// These four forward to InvoicePrefKeys, so the text of a key is changed there and not here.
QString ActivityInvoiceSettings::havaleTitlePrefKey() { return InvoicePrefKeys::havaleTitle(); }
QString ActivityInvoiceSettings::havaleInfoPrefKey() { return InvoicePrefKeys::havaleInfo(); }
QString ActivityInvoiceSettings::havaleWatermarkPrefKey() { return InvoicePrefKeys::havaleWatermark(); }
QString ActivityInvoiceSettings::havaleShowBuyerInfoPrefKey() { return InvoicePrefKeys::havaleShowBuyerInfo(); }

// Makes one controller per loaded value, in the order load() gives them. Later code pairs
// m_fields[i] with the field list's entry i, so the two orders must agree. It appends to the list,
// which is why it belongs in the constructor and not in build().
void ActivityInvoiceSettings::initState()
{
    const QStringList values = InvoiceSettingsKeys::load();
    for (const QString &v : values)
        m_fields << new TextController(v, this);
    m_showBuyerInfo = InvoiceSettingsKeys::loadShowBuyerInfo();
}

TextController *ActivityInvoiceSettings::field(const QString &key) const
{
    const int i = InvoiceSettingsKeys::indexOf(key);
    // An unknown key gives null, and so does an index past the end, because QList::value returns a
    // default there instead of asserting. Callers must check the pointer.
    return i < 0 ? nullptr : m_fields.value(i);
}

// Makes the whole tab set anew from the controllers, m_showBuyerInfo and the stored pictures, and
// swaps it in for the previous frame.
void ActivityInvoiceSettings::build()
{
    ++m_builds;
    // Remembers the open tab across a rebuild. After the logo is removed on the last tab, current
    // is 7 and the user lands there again; on the first build m_tabs is null and 0 is taken.
    const int current = m_tabs ? m_tabs->currentIndex() : 0;
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("invoiceSettingsTabs"));
    tabs->setUsesScrollButtons(true);
    tabs->setDocumentMode(true);
    tabs->tabBar()->setExpanding(false);
    tabs->tabBar()->setDrawBase(false);
    QFont f = tabs->tabBar()->font();
    f.setBold(true);
    f.setPixelSize(13);
    tabs->tabBar()->setFont(f);
    // %3 is used twice, for the text of the selected tab and for its underline, so three colours
    // fill four places.
    tabs->setStyleSheet(
        QStringLiteral("QTabWidget::pane{border:none;}"
                       "QTabBar::tab{color:%1;background:%2;padding:4px 12px;height:44px;}"
                       "QTabBar::tab:selected{color:%3;border-bottom:2px solid %3;}")
            .arg(MyColors::text_gray().name(), MyColors::bg_light().name(), MyColors::text_black().name()));
    const QColor ic = MyColors::text_black();
    // The first six tabs stand at the positions 0 to 5 that are also the numbers their pages pass
    // to tabPage(). The last two hold no entries of the field list and are built on their own.
    tabs->addTab(seller_info(), MyIcons::icon(MyIcons::Kind::Store, ic, 18), QStringLiteral("مشخصات فروشنده"));
    tabs->addTab(sellInvoiceInfo(), MyIcons::icon(MyIcons::Kind::LongReceipt, ic, 18), QStringLiteral("فاکتور فروش"));
    tabs->addTab(buyInvoiceInfo(), MyIcons::icon(MyIcons::Kind::Cart, ic, 18), QStringLiteral("فاکتور خرید"));
    tabs->addTab(havaleInfo(), MyIcons::icon(MyIcons::Kind::Box, ic, 18), QStringLiteral("حواله انبار"));
    tabs->addTab(preInvoiceInfo(), MyIcons::icon(MyIcons::Kind::ListLines, ic, 18),
                 QStringLiteral("مشخصات پیش‌فاکتور"));
    tabs->addTab(backInvoiceInfo(), MyIcons::icon(MyIcons::Kind::CompareArrows, ic, 18),
                 QStringLiteral("مشخصات فاکتور\nبرگشت از فروش"));
    tabs->addTab(moreSettings(), MyIcons::icon(MyIcons::Kind::Settings, ic, 18), QStringLiteral("سایر تنظیمات"));
    tabs->addTab(logoStampSign(), MyIcons::icon(MyIcons::Kind::Verified, ic, 18), QStringLiteral("مهر-امضا-لگو"));
    // Comes after all the addTab calls, because an index that does not exist yet would be ignored.
    tabs->setCurrentIndex(current);
    m_tabs = tabs;
    QPointer<ActivityInvoiceSettings> self(this);
    PageLook::replace(m_col, m_frame,
                      MyScaffold::getViewUi(
                          [self] {
                              if (self)
                                  self->save();
                          },
                          {tabs}, this, QStringLiteral("تنظیمات فاکتور")));
}

// Lays out the fields of one tab: it walks the whole field list, keeps the entries whose tab
// number matches, and puts the optional top widget above them.
QWidget *ActivityInvoiceSettings::tabPage(int tab, QWidget *top)
{
    auto *page = invoiceSettingsPage();
    auto *col = Boxes::column(page, {16, 16, 16, 100});
    if (top)
        col->addWidget(top);
    const QList<InvoiceSettingsKeys::Field> &all = InvoiceSettingsKeys::fields();
    // i counts through all fields and not just those of this tab, since m_fields uses the same
    // numbering. A counter per tab would tie an edit box to another field's text.
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].tab != tab)
            continue;
        MyEditText::Options o;
        o.controller = m_fields[i];
        o.labelText = all[i].label;
        // A field with a limit gets that limit and two lines, so 200 means 200 characters over two
        // lines. A limit of 0 stands for none and gives 32767 characters on one line.
        o.max_lenght = all[i].maxLength > 0 ? all[i].maxLength : 32767;
        o.max_line = all[i].maxLength > 0 ? 2 : 1;
        auto *e = new MyEditText(o);
        e->setObjectName(QStringLiteral("edt_") + all[i].key);
        col->addWidget(e);
    }
    // The delivery note page has one value that is not a text, so it lies outside the field list.
    // The box changes just the member; save() writes it along with the texts.
    if (tab == 3) {
        QPointer<ActivityInvoiceSettings> self(this);
        MyCheckBox::Options c;
        c.text = QStringLiteral("نمایش مشخصات خریدار");
        c.value = m_showBuyerInfo;
        c.onChanged = [self](bool on) {
            if (self)
                self->m_showBuyerInfo = on;
        };
        auto *box = new MyCheckBox(c);
        box->setObjectName(QStringLiteral("havaleShowBuyerInfo"));
        col->addWidget(box);
    }
    // Takes up the spare height, so a tab with few fields keeps them at the top instead of
    // spreading them out.
    col->addStretch();
    QScrollArea *scroll = invoiceSettingsScroll(page);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QWidget *ActivityInvoiceSettings::seller_info()
{
    auto *help = new MyHelpBox(QStringLiteral(
        "مشخصات زیر مربوط به شما می‌باشد و در فاکتور درج خواهد شد."));
    help->setObjectName(QStringLiteral("sellerHelp"));
    return tabPage(0, help);
}
QWidget *ActivityInvoiceSettings::sellInvoiceInfo() { return tabPage(1); }
QWidget *ActivityInvoiceSettings::buyInvoiceInfo() { return tabPage(2); }
QWidget *ActivityInvoiceSettings::havaleInfo() { return tabPage(3); }
QWidget *ActivityInvoiceSettings::preInvoiceInfo() { return tabPage(4); }
QWidget *ActivityInvoiceSettings::backInvoiceInfo() { return tabPage(5); }

QWidget *ActivityInvoiceSettings::moreSettings()
{
    QPointer<ActivityInvoiceSettings> self(this);
    // Makes a sentence with an apply button beside it. The name serves both widgets: "zero" names
    // the button, and "zeroText" names its sentence.
    const auto row = [](const QString &sentence, const char *name, std::function<void()> action) {
        auto *w = new QWidget;
        auto *l = Boxes::row(w, {0, 8, 0, 8});
        MyText::Options o;
        o.color = MyColors::text_black();
        auto *t = new MyText(sentence, o);
        t->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
        t->setWordWrap(true);
        l->addWidget(t, 1);
        MyBtn::Options b;
        b.type = 3;
        auto *btn = new MyBtn(std::move(action), QStringLiteral("اعمال"), b);
        btn->setObjectName(QString::fromLatin1(name));
        l->addWidget(btn);
        return w;
    };
    auto *page = invoiceSettingsPage();
    auto *col = Boxes::column(page, {16, 16, 16, 16});
    // The start number in this sentence is the stored one, read while the tab is built, with 1
    // when none is stored.
    col->addWidget(row(QStringLiteral("ویرایش شماره فاکتور های فروش، به ترتیب زمان ثبت. شروع از عدد ")
                           + Settings::getString(QStringLiteral("invoice_number"), QStringLiteral("1")),
                       "renumber", [self] {
                           if (self)
                               self->renumberInvoices();
                       }));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::hint().name()));
    col->addWidget(divider);
    col->addWidget(row(QStringLiteral("صفر کردن شماره فاکتورهای فروش ثبت شده"), "zero", [self] {
        if (self)
            self->zeroInvoices();
    }));
    col->addStretch();
    return invoiceSettingsScroll(page);
}

void ActivityInvoiceSettings::renumberInvoices()
{
    // Read once and captured, so the number named in the question is the very number the
    // renumbering starts from, even if the setting changes while the dialog is open.
    const qint64 start = SaleNumbering::startNumber();
    confirmSaleNumbering(QStringLiteral("تمامی شماره فاکتورهای فروش ثبت شده، ویرایش خواهد شد.\nشروع شماره فاکتور از ")
                             + QString::number(start) + QStringLiteral("\nآیا برای ادامه مطمئن هستید؟"),
                         QStringLiteral("اعمال"), QStringLiteral("sale renumbering"),
                         [start] { SaleNumbering::renumber(start); });
}

void ActivityInvoiceSettings::zeroInvoices()
{
    confirmSaleNumbering(QStringLiteral("تمامی شماره فاکتورهای فروش ثبت شده صفر خواهد شد. آیا برای ادامه مطمئن هستید؟"),
                         QStringLiteral("حذف"), QStringLiteral("sale number zeroing"), [] { SaleNumbering::zero(); });
}

// Builds one collapsible picture box. The name picks the behaviour: "sign" adds the button for the
// drawing pad, and removal treats any name other than "logo" and "sign" as the stamp.
QWidget *ActivityInvoiceSettings::pictureSection(const QString &title, const QString &name, const QString &removeText,
                                                 bool exists)
{
    QPointer<ActivityInvoiceSettings> self(this);
    const auto rebuild = [self] {
        if (self)
            self->build();
    };
    auto *body = new QWidget;
    auto *col = Boxes::column(body, {8, 8, 8, 8});
    MyImageView::Options io;
    io.edit_mode = true;
    io.size = 150;
    // Cropping a new picture rebuilds the screen, so the remove button appears for a picture that
    // was not there before.
    io.finishWorkAfterCrop = rebuild;
    auto *image = new MyImageView(name, io);
    image->setObjectName(QStringLiteral("image_") + name);
    col->addWidget(image, 0, Qt::AlignHCenter);
    MyBtn::Options b;
    b.type = 4;
    if (name == QLatin1String("sign")) {
        auto *pad = new MyBtn(
            [self] {
                if (self)
                    self->openSignaturePad();
            },
            QStringLiteral("ثبت امضا با لمس"), b);
        pad->setObjectName(QStringLiteral("openSignaturePad"));
        col->addWidget(pad);
    }
    if (exists) {
        auto *remove = new MyBtn(
            [rebuild, name] {
                if (name == QLatin1String("logo"))
                    LogoUtils::setLogo(QString());
                else if (name == QLatin1String("sign"))
                    LogoUtils::setSign(QString());
                else
                    LogoUtils::setStamp(QString());
                // Must follow the setter, because the rebuild asks the store which pictures exist
                // and drops the remove button accordingly.
                rebuild();
            },
            removeText, b);
        remove->setObjectName(QStringLiteral("remove_") + name);
        col->addWidget(remove);
    }
    auto *section = new MyExpandLayout({body}, title);
    section->setObjectName(QStringLiteral("section_") + name);
    // A fixed width lets the flow layout wrap whole boxes: the three need 660 pixels, plus gaps
    // and margins, to stand in one row.
    section->setFixedWidth(220);
    return section;
}

QWidget *ActivityInvoiceSettings::logoStampSign()
{
    auto *page = invoiceSettingsPage();
    auto *flow = new FlowLayout(page, 12, 12);
    flow->setContentsMargins(16, 16, 16, 16);
    flow->addWidget(pictureSection(QStringLiteral("لوگوی فروشگاه"), QStringLiteral("logo"), QStringLiteral("حذف لوگو"),
                                   storedPictureExists(&LogoUtils::getLogo)));
    flow->addWidget(pictureSection(QStringLiteral("امضای دیجیتالی"), QStringLiteral("sign"),
                                   QStringLiteral("حذف امضای دیجیتالی"), storedPictureExists(&LogoUtils::getSign)));
    flow->addWidget(pictureSection(QStringLiteral("مهر فروشگاه"), QStringLiteral("stamp"), QStringLiteral("حذف مهر"),
                                   storedPictureExists(&LogoUtils::getStamp)));
    return invoiceSettingsScroll(page);
}

void ActivityInvoiceSettings::openSignaturePad()
{
    QPointer<ActivityInvoiceSettings> self(this);
    // The pad is opened by its registered name, so its install() must have run before.
    ScreenHooks::open(QStringLiteral("ActivityInvoiceSignature"),
                      ScreenHooks::withResult({}, [self](const QVariant &stored) {
                          // The pad answers true after storing a picture. Any answer that does not
                          // convert to true leaves the tabs alone, as nothing has changed to show.
                          if (self && stored.toBool())
                              self->build();
                      }));
}

// Collects the texts of all tabs, not just the open one, in field list order, which is how
// InvoiceSettingsKeys::save receives them.
void ActivityInvoiceSettings::save()
{
    QStringList values;
    for (TextController *c : std::as_const(m_fields))
        values << c->text();
    try {
        InvoiceSettingsKeys::save(values, m_showBuyerInfo);
    } catch (const std::exception &e) {
        settingsFailure(QStringLiteral("invoice settings"), e);
        // The controllers are untouched on failure, so the user can press save again without
        // retyping.
        return;
    }
    MyPopup::message(S::attention(), {.desc = QStringLiteral("اطلاعات با موفقیت ذخیره شد."), .yes = S::ok()});
}
