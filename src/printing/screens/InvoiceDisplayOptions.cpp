/*
 * Builds the panel section by section from the screen's MState and returns the popup that holds
 * it. A switch stores its setting, updates the matching MState field and then takes one of four
 * routes that end in the screen's build(); an image-size combo goes through MState and calls
 * build() only when a change is reported. The font controls do not call build() here: they hand
 * the choice to MState, whose rebuild signal redraws the three font parts together. Handlers hold
 * the screen in a QPointer and do nothing once it is gone, in case the popup outlives it.
 */
#include "printing/screens/InvoiceDisplayOptions.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "db/Settings.h"
#include "printing/MState.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "ui/Boxes.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What follows a switch's change.
enum class After { Rebuild, Reload, Marketer, Carton };

// One on/off row. The field is a member pointer, so a single handler in addSwitch can read and
// write whichever boolean the row names.
struct Switch
{
    // Serves twice: as the settings key and as the check box's object name. It is read as Latin-1,
    // while the label is read as UTF-8, so Persian text belongs in the label only.
    const char *key;
    const char *label;
    bool MState::*field;
    After after;
    bool onlyForInvoices = false; // shown only when the document is a sale or purchase
};

// With a divider the title is set apart by 15 px of margin, a 1 px line and 14 px of spacing; the
// first section passes false because no section precedes it.
QWidget *sectionTitle(const QString &text, bool divider)
{
    auto *box = new QWidget;
    auto *col = Boxes::column(box, {0, divider ? 15 : 0, 0, 4}, 0);
    if (divider) {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background:%1;").arg(MyColors::text_gray().name()));
        col->addWidget(line);
        col->addSpacing(14);
    }
    MyText::Options o;
    o.bold = true;
    o.color = MyColors::color_attention(); // the accent that stands out on the dark panel
    auto *t = new MyText(text, o);
    t->setObjectName(QStringLiteral("sectionTitle"));
    col->addWidget(t);
    return box;
}

// A pill that stands for one choice of a row. There is no button group, so checking one chip does
// not uncheck its neighbours: the handlers refuse to uncheck the current one, and a redraw of the
// row marks the new choice.
QPushButton *chip(const QString &name, const QString &label, bool selected)
{
    auto *b = new QPushButton(label);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setChecked(selected);
    b->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:14px;padding:4px 12px;}"
                       "QPushButton:checked{background:%3;color:%4;}")
            .arg(MyColors::bg_white().name(), MyColors::text_black().name(), MyColors::main_group().name(),
                 MyColors::text_always_white().name()));
    return b;
}

// A bold line on the dialog's panel, which is dark in both themes.
MyText *boldLine(const QString &text)
{
    MyText::Options o;
    o.bold = true;
    o.color = MyColors::text_always_white();
    return new MyText(text, o);
}

// A part of the dialog that draws itself again after each of its changes.
class Redrawn : public QWidget
{
public:
    // The fill function already runs inside this constructor, so it must not rely on the pointer
    // the caller is about to receive.
    explicit Redrawn(std::function<void(QVBoxLayout *)> fill) : m_fill(std::move(fill))
    {
        m_col = Boxes::column(this, {0, 4, 0, 4}, 4);
        redraw();
    }
    void redraw()
    {
        // Taking an item out of the layout frees neither the item nor its widget, so both are
        // disposed of here. The widget goes through deleteLater because a redraw can start from
        // the click of a button that is itself being replaced, and that button must survive until
        // its signal has returned. A stretch has no widget, so only its item is deleted.
        while (QLayoutItem *item = m_col->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        m_fill(m_col);
    }

private:
    // Receives the emptied column and adds the current widgets; it must read the state afresh on
    // each call, since redraw() passes it nothing else.
    std::function<void(QVBoxLayout *)> m_fill;
    QVBoxLayout *m_col;
};

void fontFailed()
{
    MyPopup::message(QStringLiteral("خطا"),
                     {.desc = QStringLiteral("بارگذاری فونت انتخاب‌شده ناموفق بود.")});
}

} // namespace

namespace InvoiceDisplayOptions {

// The screen must not be null, as its state is read at once. The plain state pointer serves only
// while the dialog is being built; later handlers reach the state through the guarded screen
// pointer.
MyPopupDialog *open(ActivityInvoiceA4 *screen)
{
    MState *s = screen->state();
    QPointer<ActivityInvoiceA4> self(screen);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("displayOptions"));
    body->setLayoutDirection(Qt::RightToLeft);
    auto *col = Boxes::column(body, {0, 0, 0, 0}, 2);

    // Captures by reference, which holds because it is called only while open() is running. The
    // change handler inside it lives longer and therefore captures copies.
    const auto addSwitch = [&](const Switch &w) {
        // Decided once, at opening: with a buySellId of 0 the row is left out altogether, with 12
        // it is shown.
        if (w.onlyForInvoices && s->buySellId <= 0)
            return;
        MyCheckBox::Options o;
        o.text = QString::fromUtf8(w.label);
        o.value = s->*w.field;
        // Light on the dialog's panel, which is dark in both themes.
        o.color = MyColors::text_always_white();
        o.checkColor = MyColors::color_primary_dark();
        const QString key = QString::fromLatin1(w.key);
        // The key, field and follow-up are copied out one by one because the Switch is a temporary
        // that no longer exists when the user clicks.
        o.onChanged = [self, key, field = w.field, after = w.after](bool value) {
            if (!self)
                return;
            MState *st = self->state();
            // The setting and the field are both written before the follow-up, so whatever the
            // branch below runs finds the new value in either place.
            Settings::setBoolean(key, value);
            st->*field = value;
            switch (after) {
            case After::Rebuild:
                self->build();
                break;
            case After::Carton:
                // The carton values are refreshed only when the switch goes on, and before build()
                // draws them; switching off goes straight to build().
                if (value)
                    st->refreshQuantityPerCartonValues();
                self->build();
                break;
            case After::Reload:
                // The state is loaded again before the page is built, so build() works from the
                // reloaded data.
                st->load();
                self->build();
                break;
            case After::Marketer:
                // Here build() waits for the callback. The screen is tested again inside it, since
                // it may have closed between the request and the answer.
                st->getSellerBuyerInformations([self] {
                    if (self)
                        self->build();
                });
                break;
            }
        };
        auto *box = new MyCheckBox(o);
        box->setObjectName(key);
        col->addWidget(box);
    };

    col->addWidget(sectionTitle(QStringLiteral("اقلام فاکتور"), false));
    // The order of this list is the order of the rows. A new switch needs a key, a label, an
    // MState field and the lightest follow-up that makes its change visible.
    for (const Switch &w :
         {Switch{"show_product_image", "درج تصویر کالا در فاکتور", &MState::showProductImage, After::Rebuild},
          Switch{"show_product_code", "درج کد کالا در فاکتور", &MState::showProductCode, After::Rebuild},
          Switch{"show_product_info", "درج شرح کالا در فاکتور", &MState::showProductInfo, After::Rebuild},
          Switch{"show_quantity_per_carton", "نمایش تعداد در کارتن", &MState::showQuantityPerCarton, After::Carton},
          Switch{"hide_off", "حذف ستون تخفیف در صورتی که تخفیف صفر باشد", &MState::hideOff, After::Rebuild}})
        addSwitch(w);
    col->addWidget(sectionTitle(QStringLiteral("اطلاعات طرفین"), true));
    addSwitch({"hide_melli_not_rasmi", "اگر فاکتور رسمی نباشد، شناسه ملی، کد اقتصادی و کد پستی درج نشود.",
               &MState::hideMelliNotRasmi, After::Rebuild});
    addSwitch({"show_marketer_name", "نمایش نام و شماره کارمند در فاکتور", &MState::showMarketerName, After::Marketer});
    col->addWidget(sectionTitle(QStringLiteral("جمع‌بندی و پرداخت"), true));
    addSwitch({"show_invoice_info", "درج شرح فاکتور در انتهای فاکتور", &MState::showInvoiceInfo, After::Rebuild});
    addSwitch(
        {"show_invoice_payment_details", "درج جزییات پرداختی", &MState::showInvoicePaymentDetails, After::Reload});
    // The only row limited to sales and purchases, by the last value.
    addSwitch({"show_previos_debt", "بدهی قبلی شخص درج شود", &MState::showPreviosDebt, After::Reload, true});
    addSwitch({"show_last_price_as_word", "نمایش مبلغ فاکتور بصورت حروف", &MState::showLastPriceAsWord, After::Reload});
    col->addWidget(sectionTitle(QStringLiteral("قالب و تاریخ"), true));

    // The font family: a box with the current family's label, opening the list of families.
    auto *family = new Redrawn([self](QVBoxLayout *c) {
        if (!self)
            return;
        MState *st = self->state();
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("fontFamily"));
        b->setToolTip(QStringLiteral("انتخاب فونت"));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setIcon(MyIcons::icon(MyIcons::Kind::TextFields, MyColors::text_black(), 20));
        // The family is derived from the chosen font asset each time, so the button, the ticked
        // menu entry and the weights below cannot disagree about it.
        const QString current = st->_invoiceFontFamily(st->invoiceFontAsset);
        b->setText(QStringLiteral("فونت فاکتور") + QLatin1Char('\n') + st->_invoiceFontFamilyLabel(current));
        b->setStyleSheet(
            QStringLiteral("QToolButton{background:%1;color:%2;border-radius:8px;padding:6px;font-weight:bold;}")
                .arg(MyColors::bg_white().name(), MyColors::text_black().name()));
        // The button is given as parent because setMenu() does not take ownership; this way each
        // redraw disposes of the old menu together with its button.
        auto *menu = new QMenu(b);
        menu->setObjectName(QStringLiteral("fontFamilies"));
        for (const QString &f : st->_invoiceFontFamilies()) {
            QAction *a = menu->addAction(st->_invoiceFontFamilyLabel(f));
            a->setCheckable(true);
            a->setChecked(f == current);
            QObject::connect(a, &QAction::triggered, b, [self, f] {
                if (!self)
                    return;
                // Only a failure is handled here. After a successful choice the new label and tick
                // come from the redraw that MState's rebuild signal sets off.
                if (self->state()->_selectInvoiceFontFamily(f) == MState::Choice::Failed)
                    fontFailed();
            });
        }
        b->setMenu(menu);
        c->addWidget(b);
    });
    col->addWidget(family);

    auto *weights = new Redrawn([self](QVBoxLayout *c) {
        if (!self)
            return;
        MState *st = self->state();
        c->addWidget(boldLine(QStringLiteral("حالت فونت")));
        auto *row = new QWidget;
        auto *flow = Boxes::row(row, {0, 0, 0, 0}, 6);
        // One chip for each variant of the current family, so choosing another family changes the
        // whole row.
        for (const QString &asset : st->_invoiceFontVariants(st->_invoiceFontFamily(st->invoiceFontAsset))) {
            QPushButton *b = chip(QStringLiteral("fontWeight"), MState::_invoiceFontWeightLabel(asset),
                                  asset == st->invoiceFontAsset);
            b->setProperty("asset", asset);
            // A checkable button toggles before it reports the click, so an unchecked state here
            // means that the user pressed the chip already in force.
            QObject::connect(b, &QPushButton::clicked, b, [self, asset, b](bool checked) {
                if (!self)
                    return;
                if (!checked) { // the chosen chip stays chosen
                    b->setChecked(true);
                    return;
                }
                if (self->state()->_selectInvoiceFont(asset) == MState::Choice::Failed) {
                    // The previous chip was never unchecked, so clearing this one leaves the row
                    // showing the font still in use.
                    b->setChecked(false);
                    fontFailed();
                }
            });
            flow->addWidget(b);
        }
        flow->addStretch();
        c->addWidget(row);
    });
    col->addWidget(weights);

    auto *sizes = new Redrawn([self](QVBoxLayout *c) {
        if (!self)
            return;
        MState *st = self->state();
        c->addWidget(boldLine(QStringLiteral("اندازه فونت")));
        auto *row = new QWidget;
        auto *flow = Boxes::row(row, {0, 0, 0, 0}, 6);
        for (const auto &[key, label] : MState::fontSizeLabels()) {
            QPushButton *b = chip(QStringLiteral("fontSize"), label, key == st->invoiceFontSize);
            b->setProperty("key", key);
            // The key is copied by an init-capture, because the loop's own name is a binding into
            // the current pair and would not last until the click.
            QObject::connect(b, &QPushButton::clicked, b, [self, key = key, b](bool checked) {
                if (!self)
                    return;
                if (!checked) {
                    b->setChecked(true);
                    return;
                }
                self->state()->_selectInvoiceFontSize(key);
            });
            flow->addWidget(b);
        }
        flow->addStretch();
        c->addWidget(row);
    });
    col->addWidget(sizes);
    // Weights and sizes follow every font change, wherever it came from.
    QObject::connect(s, &MState::rebuild, family, [family, weights, sizes] {
        // The connection hangs on the family part and ends with it. The other two parts sit in the
        // same dialog body, which is why plain pointers to them suffice.
        family->redraw();
        weights->redraw();
        sizes->redraw();
    });

    addSwitch({"isFaNum", "نمایش اعداد بصورت فارسی", &MState::isFaNum, After::Rebuild});
    addSwitch({"invoice_show_hour", "نمایش ساعت", &MState::invoiceShowHour, After::Reload});
    // An empty title, used for its divider: it sets the image sizes apart without naming them.
    col->addWidget(sectionTitle(QString(), true));

    const auto imageSize = [&](const QString &name, const QString &label, QString MState::*field,
                               const QString &prefKey) {
        const auto labels = MState::imageSizeLabels();
        QStringList items;
        // Stays 0 when the stored option matches none of the keys, so the combo then shows the
        // first size without storing it. If the third key matches, the index becomes 2.
        int current = 0;
        for (int i = 0; i < labels.size(); ++i) {
            items << labels[i].second;
            if (labels[i].first == s->*field)
                current = i;
        }
        auto *box = new QWidget;
        auto *row = Boxes::row(box, {0, 4, 0, 4});
        auto *symbol = new QLabel;
        symbol->setPixmap(MyIcons::icon(MyIcons::Kind::AspectRatio, MyColors::text_always_white(), 18).pixmap(18, 18));
        row->addWidget(symbol);
        row->addWidget(boldLine(label));
        auto *combo = new QComboBox;
        combo->setObjectName(name);
        combo->addItems(items);
        combo->setCurrentIndex(current);
        combo->setStyleSheet(QStringLiteral("QComboBox{background:%1;color:%2;border:none;padding:2px 6px;}"
                                            "QComboBox QAbstractItemView{background:%1;color:%2;}")
                                 .arg(MyColors::bg_white().name(), MyColors::text_black().name()));
        row->addWidget(combo, 1);
        // The activated signal comes from the user's choice only, so setting the index above
        // stores nothing. It also comes when the same entry is picked again, hence the test for a
        // real change before rebuilding.
        QObject::connect(combo, &QComboBox::activated, combo, [self, field, prefKey](int i) {
            if (!self)
                return;
            MState *st = self->state();
            // The combo was filled in the order of this list, so its index is also the list's
            // index. An index out of range would give an empty key rather than read past the end.
            const QString chosen = MState::imageSizeLabels().value(i).first;
            if (MState::_selectImageSize(st->*field, chosen, prefKey, [st, field](const QString &k) { st->*field = k; })
                == MState::Choice::Changed)
                self->build();
        });
        col->addWidget(box);
    };
    imageSize(QStringLiteral("logoSize"), QStringLiteral("اندازه لوگو"), &MState::logoSizeOption,
              MState::_logoSizePrefKey());
    imageSize(QStringLiteral("stampSize"), QStringLiteral("اندازه مهر"), &MState::stampSizeOption,
              MState::_stampSizePrefKey());
    imageSize(QStringLiteral("signSize"), QStringLiteral("اندازه امضا"), &MState::signSizeOption,
              MState::_signSizePrefKey());
    // Takes up the spare height, so the rows stay together at the top.
    col->addStretch();

    MyPopupDialog *d = MyPopup::panel(QStringLiteral("تنظیمات نمایش"), body, 420, true, MyIcons::Kind::Eye);
    d->setOutsideClickCloses(true);
    return d;
}

} // namespace InvoiceDisplayOptions
