// The sale and purchase editor's app-bar parts: the slot buttons of the three parallel sales
// and the gear's settings dialogs.

#include "sales/screens/ActivityAddOrEditBuySell.h"

#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "db/Settings.h"
#include "lists/screens/ActivitySelect.h"
#include "person/Person.h"
#include "ui/Boxes.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/SegmentedControl.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A person icon with the slot's number on a small white disc at its lower corner.
class SaleSessionButton : public QToolButton
{
public:
    // `number` is the slot as the user counts it, from 1; `own` marks the slot that this editor
    // itself holds.
    SaleSessionButton(int number, bool own, QWidget *parent = nullptr)
        : QToolButton(parent), m_number(number), m_own(own)
    {
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
        setToolTip(QStringLiteral("فروش ") + QString::number(number));
    }

protected:
    // Draws the whole button without calling QToolButton's painting, so whatever the button should
    // show, a pressed or hover look included, has to be drawn here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The bar's own icon colour for the others, so they read on either theme's bar.
        const QColor tone = m_own ? MyColors::color_attention_text() : MyColors::text_black();
        // In the fixed 40 by 40 button the icon starts at (6, 4) and its bottom() is 30, so the
        // disc starts at (3, 19) and ends at (20, 36), still inside. A larger icon or disc needs
        // this worked out again.
        const QRect iconRect((width() - 27) / 2, (height() - 27) / 2 - 2, 27, 27);
        MyIcons::icon(MyIcons::Kind::Person, tone, 27).paint(&p, iconRect);
        const QRectF disc(iconRect.left() - 3, iconRect.bottom() - 11, 17, 17);
        p.setBrush(Qt::white);
        p.setPen(m_own ? QPen(MyColors::color_attention_text(), 1.5) : QPen(MyColors::hint(), 1));
        p.drawEllipse(disc);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(m_own ? QFont::ExtraBold : QFont::Bold);
        p.setFont(f);
        // A fixed dark colour, not a theme one, because the disc under the digit is white in both
        // themes.
        p.setPen(QColor(0x21, 0x21, 0x21));
        p.drawText(disc, Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_own;
};

// The login name is put before the suffix, so each user of the same installation has separate
// choices. An unset key gives `def`, which is empty unless the caller passes one.
QString userPref(const QString &suffix, const QString &def = QString())
{
    return MyPreferences::getString(Login::getLoginUserName() + suffix, def);
}

// Takes the same suffix as userPref; a choice written under another one would not be read back.
void setUserPref(const QString &suffix, const QString &value)
{
    MyPreferences::setString(Login::getLoginUserName() + suffix, value);
}

QWidget *boxed(const QList<QWidget *> &children, const QString &name)
{
    auto [box, l] = Boxes::namedColumn(name, {10, 8, 10, 8}, 6);
    for (QWidget *c : children)
        l->addWidget(c);
    return box;
}

// The dialog's panel is dark in both themes: its texts are white, as the kit's dialogs write them.
MyText *panelText(const QString &text) { return new MyText(text, {.color = MyColors::text_always_white()}); }

// The name goes to the check box and, with "Box" added, to the frame around it: updateBuyPrice
// sits in updateBuyPriceBox. The value is what is shown at creation; storing a change is left to
// onChanged.
QWidget *checkOption(const QString &text, bool value, const QString &name, std::function<void(bool)> onChanged)
{
    MyCheckBox::Options o;
    o.text = text;
    o.color = MyColors::text_always_white();
    o.checkColor = MyColors::color_primary_dark(); // a dark tick on the white box
    o.value = value;
    o.onChanged = std::move(onChanged);
    auto *c = new MyCheckBox(o);
    c->setObjectName(name);
    // One line: the check box row does not grow for a wrapped label, which was cut.
    if (c->label())
        c->label()->setWordWrap(false);
    return boxed({c}, name + QStringLiteral("Box"));
}

void clearLayout(QLayout *layout)
{
    // Taking index 0 each time works because the remaining items move up; the loop ends when
    // takeAt finds nothing and returns null.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once, since deleteLater leaves the old widget a child of the body until
            // the event loop runs, where it would be drawn together with its replacement.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete its widget, so
        // the two are disposed of separately.
        delete item;
    }
}

// Opens a settings dialog whose options `fill` lays into the body; `redraw` fills it again.
void openSettings(const QString &title, const QString &name,
                  const std::function<void(QVBoxLayout *, const std::function<void()> &)> &fill)
{
    // The body outlives this call inside the popup. What `fill` captures must therefore live as
    // long as the dialog, which is why the callers keep their values in a shared pointer and reach
    // the editor through a QPointer.
    auto *body = new QWidget;
    body->setObjectName(name);
    body->setLayoutDirection(Qt::RightToLeft);
    auto *col = Boxes::column(body, {0, 0, 0, 0}, 8);
    QPointer<QWidget> guard(body);
    auto redraw = std::make_shared<std::function<void()>>();
    // The function reaches itself through a weak pointer and the body holds it: it goes with
    // the dialog (holding itself, it kept itself and the options' values for ever).
    const std::weak_ptr<std::function<void()>> self = redraw;
    QObject::connect(body, &QObject::destroyed, [redraw] {});
    *redraw = [guard, col, fill, self] {
        // After the tap that asked for it: the tapped control is among those replaced.
        QTimer::singleShot(0, guard, [guard, col, fill, self] {
            const std::shared_ptr<std::function<void()>> redraw = self.lock();
            // The redraw is posted, so the dialog can close between the tap and this moment; the
            // body and its column are then gone and must not be touched.
            if (!guard || !redraw)
                return;
            // Options are rebuilt from scratch, not updated: `fill` reads the caller's current
            // values, so a handler has to change its value before it asks for a redraw.
            clearLayout(col);
            fill(col, *redraw);
            // Shown before the panel is fitted again, so it measures them and keeps its size.
            for (int i = 0; i < col->count(); ++i)
                if (QWidget *w = col->itemAt(i)->widget())
                    w->show();
            // The body takes its new size first and the dialog is laid out around it afterwards;
            // the other way round the dialog would be fitted to the old size.
            guard->adjustSize();
            if (MyPopupDialog *d = MyPopup::dialogOf(guard))
                d->relayout();
        });
    };
    // The first fill runs directly, not posted, so the panel is created around a body that already
    // has its options.
    fill(col, *redraw);
    MyPopup::panel(title, body, 520, true, MyIcons::Kind::Settings);
}

} // namespace

// One button per slot in slot order, or an empty list when the editor is not part of a managed
// session.
QList<QWidget *> ActivityAddOrEditBuySell::_saleSessionButtons()
{
    QList<QWidget *> buttons;
    const ActivityAddOrEditBuySellState &s = *m_state;
    if (!s._isManagedSaleSession())
        return buttons;
    // Has to stay after the check above, because the index is dereferenced here without a test of
    // its own.
    const int own = *s.widget.saleSessionIndex;
    for (int i = 0; i < ThreeSaleSessionController::slotCount; ++i) {
        // Slots count from 0 in the object name and the callback but from 1 on the button: slot 0
        // is saleSession_0 and shows 1.
        auto *b = new SaleSessionButton(i + 1, i == own);
        b->setObjectName(QStringLiteral("saleSession_") + QString::number(i));
        // The callback is copied into the click handler, so a later tap does not have to read the
        // editor's state. The own slot's button calls it too; ignoring that tap is up to the
        // receiver.
        auto select = s.widget.onSaleSessionSelected;
        connect(b, &QToolButton::clicked, b, [select, i] {
            if (select)
                select(i);
        });
        buttons << b;
    }
    return buttons;
}

// The options that the purchase and the sale dialog share. It builds a new widget on each call,
// and `redraw` is the calling dialog's own, so a tap here refreshes that whole dialog.
QWidget *ActivityAddOrEditBuySell::editorOptions(const std::function<void()> &redraw)
{
    auto *w = new QWidget;
    auto *l = Boxes::column(w, {0, 0, 0, 0}, 8);
    QPointer<ActivityAddOrEditBuySell> self(this);
    // Each shows what is stored now, and a tap stores the opposite of what it showed.
    auto option = [&](const QString &text, const QString &key, const QString &name,
                      bool ActivityAddOrEditBuySellState::*flag, bool rebuildPage) {
        // An unset preference is empty and counts as off. The value is fixed when the box is built
        // and the handler ignores the one it is given, so the redraw matters: from a stored "0" a
        // tap writes "1", and the rebuilt box then writes "0" on the next tap.
        const bool shown = userPref(key) == QLatin1String("1");
        l->addWidget(checkOption(text, shown, name, [self, key, shown, flag, rebuildPage, redraw](bool) {
            const bool now = !shown;
            setUserPref(key, now ? QStringLiteral("1") : QStringLiteral("0"));
            // The choice is already stored by now, so it holds for later even if the editor has
            // closed; the open editor additionally gets its flag changed at once.
            if (self) {
                self->m_state.get()->*flag = now;
                // Asked for by the quick-access list, which changes what the page contains; the
                // two barcode options just set their flag. The rebuild is posted so that it runs
                // after this tap has been handled.
                if (rebuildPage)
                    QTimer::singleShot(0, self, [self] {
                        if (self)
                            self->build();
                    });
            }
            redraw();
        }));
    };
    // Offered from a width of 700 up: at 699 the option is left out and its stored value stays as
    // it is. The preference key differs by one letter from the widget's name, and changing the key
    // would lose saved choices.
    if (screenWidth() >= 700)
        option(QStringLiteral("نمایش لیست دسترسی سریع کالا"), QStringLiteral("showSpeedPanell"),
               QStringLiteral("showSpeedPanel"), &ActivityAddOrEditBuySellState::showSpeedPanel, true);
    option(QStringLiteral("صدای بیپ برای بارکدخوان"), QStringLiteral("playBeepForBarcode"),
           QStringLiteral("playBeepForBarcode"), &ActivityAddOrEditBuySellState::playBeepForBarcode, false);
    option(QStringLiteral("هشدار عدم یافتن کالا در اسکن بارکد"), QStringLiteral("barcodeScanFailed"),
           QStringLiteral("barcodeScanFailed"), &ActivityAddOrEditBuySellState::barcodeScanFailed, false);
    return w;
}

void ActivityAddOrEditBuySell::buySettingsPopup()
{
    QPointer<ActivityAddOrEditBuySell> self(this);
    const bool updateBuyPrice = Test::tInt(userPref(QStringLiteral("update_buy_price"))) == 1;
    // Shared because the fill function runs again on each redraw, long after this method has
    // returned, and has to find the value the last tap left.
    auto value = std::make_shared<bool>(updateBuyPrice);
    openSettings(QStringLiteral("تنظیمات صفحه خرید جدید"), QStringLiteral("buySettings"),
                 [self, value](QVBoxLayout *col, const std::function<void()> &redraw) {
                     // editorOptions is called on the editor below, so once the editor is gone a
                     // redraw leaves the dialog's body empty.
                     if (!self)
                         return;
                     col->addWidget(checkOption(QStringLiteral("بروزرسانی قیمت خرید کالاها و خدمات بعد از ذخیره"),
                                                *value, QStringLiteral("updateBuyPrice"), [value, redraw](bool on) {
                                                    *value = on;
                                                    // Written at the tap itself, as there is no save
                                                    // button; closing the dialog does not undo it.
                                                    setUserPref(QStringLiteral("update_buy_price"),
                                                                on ? QStringLiteral("1") : QStringLiteral("0"));
                                                    redraw();
                                                }));
                     col->addWidget(self->editorOptions(redraw));
                 });
}

void ActivityAddOrEditBuySell::sellSettingsPopup()
{
    QPointer<ActivityAddOrEditBuySell> self(this);
    struct Values
    {
        // 0 stands for no default buyer, both here and in the stored preference.
        qint64 buyer = 0;
        QString price;
        bool updatePrice = false;
        bool threeSales = true;
    };
    auto v = std::make_shared<Values>();
    v->buyer = Test::tInt(userPref(QStringLiteral("def_buyer_id")));
    // Without a stored choice the first sale price applies. The value is one of two names,
    // sell_price or sell_price2, not an amount.
    v->price = userPref(QStringLiteral("def_sell_price"), QStringLiteral("sell_price"));
    v->updatePrice = Test::tInt(userPref(QStringLiteral("update_sell_price"))) == 1;
    // Kept in Settings under a key without the login name, unlike the choices above, and on until
    // it is switched off.
    v->threeSales = Settings::getBoolean(QStringLiteral("enable_three_sell_sessions"), true);
    openSettings(
        QStringLiteral("تنظیمات صفحه فروش جدید"), QStringLiteral("sellSettings"),
        [self, v](QVBoxLayout *col, const std::function<void()> &redraw) {
            if (!self)
                return;
            // The default buyer.
            auto *buyerRow = new QWidget;
            auto *br = Boxes::row(buyerRow, {0, 0, 0, 0});
            br->addWidget(panelText(QStringLiteral("خریدار پیش‌فرض: ")));
            auto *pick = new MyBtn(
                [v, redraw] {
                    ActivitySelect::Options o;
                    o.kind = QStringLiteral("person");
                    // Runs when a person is picked, after the tap's own handler has returned, so
                    // it holds the shared values itself. The redraw then puts the name on the
                    // button and adds the remove button.
                    o.onPick = [v, redraw](qint64 id) {
                        v->buyer = id;
                        setUserPref(QStringLiteral("def_buyer_id"), QString::number(id));
                        redraw();
                    };
                    ActivitySelect::select(o);
                },
                v->buyer > 0 ? Person::getName(v->buyer) : QStringLiteral("انتخاب کنید"), {.type = 3});
            if (v->buyer > 0) {
                QFont f = pick->font();
                f.setBold(true);
                pick->setFont(f);
            }
            pick->setObjectName(QStringLiteral("defaultBuyer"));
            br->addWidget(pick);
            br->addStretch(1);
            QList<QWidget *> buyerParts{
                panelText(QStringLiteral(
                    "در صفحه ثبت فروش، بصورت پیش‌فرض شخص انتخاب‌شده بعنوان خریدار نمایش داده خواهد شد.")),
                buyerRow};
            // The remove button exists just while a buyer is set. It stores "0" instead of
            // deleting the key, which reads back as no buyer.
            if (v->buyer > 0) {
                auto *remove = new MyBtn(
                    [v, redraw] {
                        v->buyer = 0;
                        setUserPref(QStringLiteral("def_buyer_id"), QStringLiteral("0"));
                        redraw();
                    },
                    QStringLiteral("حذف خریدار پیش‌فرض"), {.text_color = MyColors::red(), .type = 3});
                QFont f = remove->font();
                f.setBold(true);
                remove->setFont(f);
                remove->setObjectName(QStringLiteral("removeDefaultBuyer"));
                buyerParts << remove;
            }
            col->addWidget(boxed(buyerParts, QStringLiteral("defaultBuyerBox")));

            // The default sale price.
            auto *segments =
                new SegmentedControl({QStringLiteral("قیمت فروش اول"), QStringLiteral("قیمت فروش دوم")},
                                     QStringLiteral("defSellPrice_"), [] { return MyColors::color_primary(); });
            // Its own object name carries the track's colour: the buttons are named instead.
            segments->setChosen(v->price == QLatin1String("sell_price2") ? 1 : 0);
            // No redraw here: the control moves its own mark through setChosen. The shared price
            // still has to change, because a redraw caused by another option builds the control
            // from it; a value other than sell_price2 selects the first segment.
            QObject::connect(segments, &SegmentedControl::clicked, segments, [v, segments](int index) {
                v->price = index == 1 ? QStringLiteral("sell_price2") : QStringLiteral("sell_price");
                setUserPref(QStringLiteral("def_sell_price"), v->price);
                segments->setChosen(index);
            });
            auto *priceRow = new QWidget;
            auto *pr = Boxes::row(priceRow, {0, 0, 0, 0});
            pr->addWidget(panelText(QStringLiteral("قیمت فروش پیش‌فرض: ")));
            pr->addWidget(segments, 1);
            col->addWidget(boxed(
                {panelText(QStringLiteral(
                     "برای هر کالا ۲ قیمت فروش می‌توانید تعیین کنید. برای مثال یک قیمت برای "
                     "فروش خرده و یک قیمت عمده.\nاز این قسمت می‌توانید تعیین کنید کدام قیمت "
                     "بصورت پیش فرض در زمان ثبت فروش اعمال شود.")),
                 priceRow},
                QStringLiteral("defSellPriceBox")));

            col->addWidget(checkOption(QStringLiteral("بروزرسانی قیمت فروش کالاها و خدمات بعد از ذخیره"),
                                       v->updatePrice, QStringLiteral("updateSellPrice"), [v, redraw](bool on) {
                                           // The shared value changes before the redraw, which
                                           // would otherwise build the box with its old tick.
                                           v->updatePrice = on;
                                           setUserPref(QStringLiteral("update_sell_price"),
                                                       on ? QStringLiteral("1") : QStringLiteral("0"));
                                           redraw();
                                       }));
            col->addWidget(checkOption(QStringLiteral("فعال کردن ثبت همزمان سه فروش"), v->threeSales,
                                       QStringLiteral("threeSales"), [v, redraw](bool on) {
                                           v->threeSales = on;
                                           Settings::setBoolean(QStringLiteral("enable_three_sell_sessions"), on);
                                           redraw();
                                       }));
            col->addWidget(self->editorOptions(redraw));
        });
}
