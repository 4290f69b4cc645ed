/*
 * Builds and runs the dialog that edits one product line: its name, count, store, price,
 * discounts, remark and row sum. What the user types goes from a field into m_form, which holds
 * the line and the texts, and refresh() then redraws the parts that depend on the form. open()
 * creates the widget, builds it and then hands it to LinePopupFrame for its dialog, so the first
 * refresh() runs while m_dialog is still null. save() and addAll() end in finish(), which opens
 * the popup of the next waiting item when the outcome names one. The date, reference price and
 * formula callbacks hold a QPointer to the popup and do nothing once it is gone.
 */
#include "lineitems/screens/ProductLinePopup.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "lineitems/ListMaker.h"
#include "lineitems/screens/LinePopupFrame.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Store.h"
#include "ui/CommonUi.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/TablesUi.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A reference price: a small label and the value in bold; a tap takes it.
class ProductLineReference : public MyText
{
public:
    ProductLineReference(const QString &label, std::function<void()> onTap)
        : MyText(QString(), {.color = MyColors::text_always_white()}), m_label(label), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }
    // An absent price is shown as the formatted zero, so a missing value and a real price of 0
    // look the same here.
    void showValue(std::optional<double> value)
    {
        setText(Test::small(m_label) + Test::bold(Formater::formater(value.value_or(0))));
    }
    // Runs the same callback as a left click, for callers that have no mouse event to send.
    void tap() { m_onTap(); }

protected:
    // Acts on the release of the left button; releases of other buttons are ignored and the base
    // class handler is not called.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onTap();
    }

private:
    QString m_label;
    std::function<void()> m_onTap;
};

// The product's round picture on a light ring, so that its placeholder stands out from the
// dark panel in both themes.
class ProductLinePicture : public QWidget
{
public:
    // The fixed size is copied from the picture, so the picture must have its final size before it
    // is passed in. The layout makes it a child of this widget, which then owns it.
    explicit ProductLinePicture(QWidget *picture)
    {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(picture);
        setFixedSize(picture->size());
    }

protected:
    // Children are painted after their parent, so the ellipse lies behind the picture and shows
    // where the picture leaves pixels uncovered. It is inset by 1 on each side: a widget 40 wide
    // gets an ellipse 38 wide.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(MyColors::text_always_white());
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// The brackets come with a space on both sides, so the result can be joined directly to a label;
// the price and discount fields use it.
QString productLineCurrencySuffix() { return QStringLiteral(" (") + G::currency() + QStringLiteral(") "); }

} // namespace

ProductLinePopup::ProductLinePopup(ListMakerState &state, const QString &key, std::shared_ptr<ListStruct> line)
    : m_form(state, key, std::move(line))
{
    setObjectName(QStringLiteral("ProductLinePopup"));
}

ProductLinePopup *ProductLinePopup::open(const ListMakerState::PopupRequest &request)
{
    // The request's state is dereferenced here, so it must not be null. The line may be absent for
    // a new entry, which the form then works out from the key.
    auto *popup = new ProductLinePopup(*request.state, request.key, request.line);
    popup->build();
    // Runs after build(), because the frame receives the finished widget. From here on refresh()
    // has a dialog to pass to showRowSum().
    popup->m_dialog = LinePopupFrame::openBuilt(popup, popup->m_form);
    return popup;
}

void ProductLinePopup::build()
{
    ListStruct &l = *m_form.line();
    QVBoxLayout *v = LinePopupFrame::column(this);
    QPointer<ProductLinePopup> self(this);
    // edit(...) makes field callbacks out of form methods and is tied to refresh(); later(...)
    // makes button callbacks out of this popup's own methods.
    const auto edit = LinePopupFrame::editing(this, &ProductLinePopup::refresh);
    const auto later = LinePopupFrame::later(this);

    // The address of m_unitSwitch is passed so that the helper can hand the button back; it is not
    // set anywhere else here, and refresh() passes it on to showProductParts().
    QList<QWidget *> nameIcons = LinePopupFrame::productNameIcons(this, &m_unitSwitch);
    // Decided once, when the dialog is built: a line that has no formula at that moment gets no
    // formula button, whatever happens to the line later.
    if (!l.productionFormula.isEmpty())
        nameIcons << LinePopupFrame::iconButton(MyIcons::Kind::Build, QStringLiteral("تغییر فرمول ساخت"),
                                                later(&ProductLinePopup::editFormula));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new ProductLinePicture(TablesUi::getCircleImage(QStringLiteral("product"), l.product_id)));
    nameRow->addWidget(LinePopupFrame::field(
                           {.label = QStringLiteral("نام کالا "), .text = l.name, .readOnly = true, .icons = nameIcons},
                           QStringLiteral("name")),
                       1);
    v->addLayout(nameRow);

    v->addLayout(LinePopupFrame::countAndStore(this, &ProductLinePopup::refresh, &m_count, &m_store));

    // Created before the price field because it is placed among that field's icons. Whether it can
    // be seen is decided in refresh().
    m_priceUpdate = LinePopupFrame::iconButton(MyIcons::Kind::Save, QStringLiteral("بروزرسانی قیمت"),
                                               later(&ProductLinePopup::updatePrice));
    m_priceUpdate->setObjectName(QStringLiteral("priceUpdate"));
    m_fee = LinePopupFrame::field({.label = m_form.feeLabel() + productLineCurrencySuffix(),
                                   .text = m_form.fee.text,
                                   .price = true,
                                   .onChanged = edit(&ProductLineForm::editFee),
                                   .icons = {m_priceUpdate}},
                                  QStringLiteral("fee"));
    // Stays null when the form is not at a buying price; pair() then receives the price field with
    // a null partner.
    MyDateView *expiry = nullptr;
    if (m_form.isBuyPrice()) {
        MyDateView::Options d;
        d.onlyDate = true;
        d.showChanger = true;
        d.showClearBtn = true;
        d.textColor = MyColors::text_always_white();
        d.fillColor = QColor(Qt::transparent);
        d.border_color_unfoucse = QColor(0x9a, 0xa2, 0xa7);
        d.hintColor = QColor(0x9a, 0xa2, 0xa7);
        d.icon = MyIcons::icon(MyIcons::Kind::Calendar, MyColors::text_always_white(), 18);
        // The chosen date goes straight into the form without a refresh(), unlike the fields made
        // with edit().
        d.onSelect = [self](const QString &text, int type) {
            if (self)
                self->m_form.setExpireDate(text, type);
        };
        expiry = new MyDateView(l.expire_date, QStringLiteral("تاریخ انقضا"), d);
        expiry->setObjectName(QStringLiteral("expiry"));
    }
    v->addLayout(LinePopupFrame::pair(m_fee, expiry));

    // When the reference prices are not shown, m_references stays null and both lists stay empty,
    // which refresh() tests for.
    if (m_form.showsReferencePrices()) {
        m_references = new QWidget;
        m_references->setObjectName(QStringLiteral("referencePrices"));
        m_references->setAttribute(Qt::WA_StyledBackground);
        // The selector names this box, so the tinted background is not inherited by the price
        // labels inside it.
        m_references->setStyleSheet(QStringLiteral("#referencePrices{background:%1;border-radius:8px;}")
                                        .arg(MyColors::css(MyColors::withAlpha(MyColors::text_always_white(), 0.08))));
        auto *grid = new QGridLayout(m_references);
        grid->setContentsMargins(10, 6, 10, 6);
        // Appends to m_referenceItems and m_referenceOrder together, so one position in both lists
        // always means the same price. The callback keeps its own copy of which price it stands
        // for.
        const auto add = [&](int row, int col, const QString &label, ProductLineForm::Reference which) {
            auto *r = new ProductLineReference(label, [self, which] {
                if (self)
                    self->takeReference(which);
            });
            r->setObjectName(QStringLiteral("reference%1").arg(int(which)));
            m_referenceItems.append(r);
            m_referenceOrder.append(int(which));
            grid->addWidget(r, row, col);
        };
        add(0, 0, QStringLiteral("قیمت اول: "), ProductLineForm::Reference::First);
        add(1, 0, QStringLiteral("قیمت دوم: "), ProductLineForm::Reference::Second);
        add(0, 1, QStringLiteral("آخرین فروش: "), ProductLineForm::Reference::LastSale);
        add(1, 1, QStringLiteral("آخرین فروش به شخص: "), ProductLineForm::Reference::LastSaleToPerson);
        v->addWidget(m_references);
    }

    m_buyPrice = LinePopupFrame::text(QString(), QStringLiteral("buyPriceNote"));
    v->addWidget(m_buyPrice);

    auto *off = LinePopupFrame::field({.label = QStringLiteral("تخفیف") + productLineCurrencySuffix(),
                                       .text = m_form.off.text,
                                       .price = true,
                                       .onChanged = edit(&ProductLineForm::editOff)},
                                      QStringLiteral("off"));
    auto *percent = LinePopupFrame::field({.label = QStringLiteral("درصد تخفیف"),
                                           .text = m_form.offPercent.text,
                                           .price = true,
                                           .onChanged = edit(&ProductLineForm::editOffPercent)},
                                          QStringLiteral("offPercent"));
    v->addLayout(LinePopupFrame::pair(off, percent));
    v->addWidget(
        LinePopupFrame::text(QStringLiteral("تخفیفات بالا برای هر واحد کالا وارد شود."), QStringLiteral("offNote")));
    v->addWidget(LinePopupFrame::field({.label = QStringLiteral("شرح در فاکتور"),
                                        .text = m_form.remark.text,
                                        .onChanged = edit(&ProductLineForm::editRemark)},
                                       QStringLiteral("remark")));
    m_rowSum = LinePopupFrame::text(QString(), QStringLiteral("rowSum"));
    v->addWidget(m_rowSum);

    // Adding all is offered from two waiting products on. With 3 selected the buttons get addAll
    // true and the list {3}; with 1 they get false and an empty list.
    const int waiting = int(m_form.state().selected_products.size());
    v->addWidget(LinePopupFrame::buttons(
        {.saveText = m_form.isNew() ? QStringLiteral("افزودن کالا به لیست") : QStringLiteral("ذخیره"),
         .existing = !m_form.isNew(),
         .addAll = waiting >= 2,
         .waiting = waiting >= 2 ? QList<int>{waiting} : QList<int>{},
         .onSave = later(&ProductLinePopup::save),
         .onRemove = later(&ProductLinePopup::removeRow),
         .onAddAll = later(&ProductLinePopup::addAll)}));
    // Must come last: it uses the price button, the buying price note and the row sum without a
    // null check.
    refresh();
}

void ProductLinePopup::refresh()
{
    const ListStruct &l = *m_form.line();
    LinePopupFrame::showProductParts(m_form, m_count, m_unitSwitch, m_fee, m_store);
    m_priceUpdate->setVisible(m_form.priceUpdateShown());
    // An empty optional means there is no note to show, and the widget is then hidden so that it
    // takes no room.
    const std::optional<double> buy = m_form.buyPriceNote();
    m_buyPrice->setText(buy ? QStringLiteral("قیمت خرید کالا: ") + Test::bold(Formater::formater(*buy)) : QString());
    m_buyPrice->setVisible(bool(buy));
    if (m_references) {
        // The array is indexed by the integer value of ProductLineForm::Reference, so its order
        // has to follow that enum. A change to the enum's order needs the same change here, or
        // labels would show each other's prices.
        const std::optional<double> values[] = {l.firstPrice, l.secondPrice, l.lastSalePrice, l.lastSaleToPersonPrice};
        for (int i = 0; i < int(m_referenceItems.size()); ++i)
            static_cast<ProductLineReference *>(m_referenceItems[i])->showValue(values[m_referenceOrder[i]]);
    }
    LinePopupFrame::showRowSum(m_dialog, m_rowSum, m_form);
}

void ProductLinePopup::finish(const LinePopupForm::Outcome &outcome)
{
    // The state is fetched before LinePopupFrame::finish(), which is given the dialog that holds
    // this popup; afterwards nothing but this reference and the outcome is used. A false result
    // ends the work here, without going on to a next item.
    ListMakerState &state = m_form.state();
    if (!LinePopupFrame::finish(m_dialog, outcome))
        return;
    if (!outcome.nextKey.isEmpty())
        state.loadProductInPopup(outcome.nextKey);
}

void ProductLinePopup::save() { finish(m_form.save()); }

void ProductLinePopup::addAll()
{
    // The outcome is kept in a local, so it outlives the whole of finish(), which takes it by
    // reference.
    const LinePopupForm::Outcome out = m_form.addAll();
    finish(out);
}

void ProductLinePopup::removeRow() { LinePopupFrame::removeRow(this); }

void ProductLinePopup::switchUnit() { LinePopupFrame::switchUnit(this, &ProductLinePopup::refresh); }

void ProductLinePopup::pickStore() { LinePopupFrame::pickStore(this, &ProductLinePopup::refresh); }

void ProductLinePopup::takeReference(ProductLineForm::Reference which)
{
    m_form.takeReference(which);
    // The field got its text once, in build(), so the fee the form has just taken over must be
    // written into it here.
    m_fee->setText(m_form.fee.text);
    refresh();
}

void ProductLinePopup::updatePrice()
{
    m_form.updatePrice();
    refresh();
}

void ProductLinePopup::editFormula()
{
    const ListStruct &l = *m_form.line();
    // A variant wins over its product: sku_id 12 with product_id 5 gives "sku12", and product_id 5
    // alone gives "product5". With neither id the key is a null string.
    const QString key = l.sku_id >= 1       ? QStringLiteral("sku") + QString::number(l.sku_id)
                        : l.product_id >= 1 ? QStringLiteral("product") + QString::number(l.product_id)
                                            : QString();
    // The answer comes back from another screen, possibly after this popup was closed. The guard
    // then drops the answer and shows no success notice.
    QPointer<ProductLinePopup> self(this);
    ScreenHooks::open(QStringLiteral("ActivityProduction"),
                      ScreenHooks::withResult(
                          {{QStringLiteral("key"), key}, {QStringLiteral("formula"), l.productionFormula}},
                          [self](const QVariant &answer) {
                              if (!self)
                                  return;
                              self->m_form.setFormula(answer.toString());
                              Common::showSnackBar(QStringLiteral("تغییرات با موفقیت ثبت شد."), MyIcons::Kind::Edit);
                          }));
}
