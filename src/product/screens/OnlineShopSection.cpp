/*
 * Lets the user edit a product's online shop data and holds it until the editor asks for it. The
 * feature list and its changed flag live in m_state and are updated at once by addFeature and a
 * chip's close icon, while the checkbox, introduction and discount are read from their widgets
 * when state() is called. After a change to the list, the chips are rebuilt from m_state. The
 * price line also depends on a price outside this widget, read through a callback, so the editor
 * must call refreshPrice when that price changes.
 */
#include "product/screens/OnlineShopSection.h"

#include "core/MyColors.h"
#include "core/Test.h"
#include "product/OnlineFeatures.h"
#include "ui/FlowLayout.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QFrame *thinLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(MyColors::hint().name()));
    return line;
}

} // namespace

// build() ends by reading salePriceText, so whatever that callback uses must be ready before the
// section is constructed.
OnlineShopSection::OnlineShopSection(const State &state, std::function<QString()> salePriceText, QWidget *parent)
    : QWidget(parent), m_body(this), m_state(state), m_salePrice(std::move(salePriceText))
{
    setObjectName(QStringLiteral("onlineShopBody"));
    build();
}

// The collapsible wrapper is made on the first call and returned again afterwards, since this
// widget can have only one parent.
QWidget *OnlineShopSection::section()
{
    if (!m_section) {
        m_section = new MyExpandLayout({this}, QStringLiteral("آنلاین شاپ"));
        m_section->setObjectName(QStringLiteral("onlineShopSection"));
    }
    return m_section;
}

void OnlineShopSection::build()
{
    auto *col = new QVBoxLayout(m_body);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(0);

    // m_notice stays null when the stored list was readable, so users of notice() must check it.
    if (m_state.unreadable) {
        m_notice = new MyText(Test::red(QStringLiteral("ویژگیهای ذخیره شده قابل خواندن نیست.")), {}, m_body);
        col->addWidget(m_notice);
    }
    m_show = new MyCheckBox(
        {
            .text = QStringLiteral("کالا در آنلاین شاپ نمایش داده شود."),
            .value = m_state.isOnline == 1,
        },
        m_body);
    col->addWidget(m_show);
    m_info = new MyEditText({.labelText = QStringLiteral("معرفی کالا"), .max_lenght = 2500, .max_line = 2}, m_body);
    m_info->setText(m_state.info);
    col->addWidget(m_info);
    // Two characters keep the typed percentage at 99 or below.
    m_discount = new MyEditText({.labelText = QStringLiteral("درصد تخفیف در آنلاین شاپ"),
                                 .isPrice = true,
                                 .max_lenght = 2,
                                 .onChanged = [this](const QString &) { refreshPrice(); }},
                                m_body);
    m_discount->setText(m_state.discount);
    col->addWidget(m_discount);
    m_priceLine = new MyText({}, {}, m_body);
    m_priceLine->setObjectName(QStringLiteral("discountedPrice"));
    col->addWidget(m_priceLine);

    col->addSpacing(30);
    auto *caption = new QHBoxLayout;
    caption->addWidget(thinLine(m_body), 1);
    caption->addWidget(new MyText(QStringLiteral("ویژگیها"), {}, m_body));
    caption->addWidget(thinLine(m_body), 1);
    col->addLayout(caption);
    col->addSpacing(20);
    col->addWidget(new MyHelpBox(
        QStringLiteral(
            "در قسمت پایین می‌توانید برای کالا ویژگی و مقدار ویژگی وارد کنید. برای مثال: \n"
            "جنس بدنه : پلاستیک\nقدرت موتور : ۸۰۰ وات\n..."),
        {}, m_body));
    col->addSpacing(20);
    m_chipHost = new QWidget(m_body);
    m_chipHost->setObjectName(QStringLiteral("featureChips"));
    m_chipHost->setLayoutDirection(Qt::RightToLeft);
    m_chipFlow = new FlowLayout(m_chipHost, 4, 4);
    col->addWidget(m_chipHost);
    col->addSpacing(20);
    auto *entry = new QHBoxLayout;
    m_name = new MyEditText({.labelText = QStringLiteral("ویژگی")}, m_body);
    m_value = new MyEditText({.labelText = QStringLiteral("مقدار")}, m_body);
    entry->addWidget(m_name, 1);
    entry->addWidget(m_value, 1);
    col->addLayout(entry);
    col->addSpacing(20);
    auto *add = new MyBtn([this] { addFeature(); }, QStringLiteral("افزودن"), {}, m_body);
    add->setObjectName(QStringLiteral("addFeature"));
    col->addWidget(add);
    col->addSpacing(10);
    rebuildChips();
    refreshPrice();
}

// Starting from m_state carries over the features and both flags, which have no field of their
// own. isOnline comes back as 0 or 1 only: a stored 2 shows as unchecked and is returned as 0.
OnlineShopSection::State OnlineShopSection::state() const
{
    State s = m_state;
    s.isOnline = m_show->value() ? 1 : 0;
    s.info = m_info->text();
    s.discount = m_discount->text();
    return s;
}

// Without a callback the sale price counts as empty text; an empty result hides the line.
void OnlineShopSection::refreshPrice()
{
    const QString line =
        OnlineFeatures::discountedPriceLine(m_discount->text(), m_salePrice ? m_salePrice() : QString());
    m_priceLine->setText(line);
    m_priceLine->setVisible(!line.isEmpty());
}

void OnlineShopSection::addFeature()
{
    const QString error = OnlineFeatures::add(m_state.features, m_name->text(), m_value->text());
    // On a refusal both inputs keep their text, so the user can correct it.
    if (!error.isEmpty()) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = error});
        return;
    }
    m_state.featuresChanged = true;
    m_name->setText({});
    m_value->setText({});
    rebuildChips();
}

void OnlineShopSection::rebuildChips()
{
    // takeAt only detaches an item, so the widget and the item are both deleted here; it returns
    // null once the layout is empty. The widgets go immediately, so this must not run inside a
    // chip's own handler.
    while (QLayoutItem *item = m_chipFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_state.features.size(); ++i) {
        const KeyValue &kv = m_state.features[i];
        MyTag::Options o;
        // Removes exactly this pair, found by its place when the chip was built; the chip is
        // rebuilt after its own click has returned.
        o.onCloseIconPressed = [this, i] {
            // Old chips stay until the queued rebuild: with three features, after removing index 0
            // the chip holding index 2 meets a list of size 2 and does nothing.
            if (i >= m_state.features.size())
                return;
            m_state.features.removeAt(i);
            m_state.featuresChanged = true;
            // Having this as the context drops the queued call if the section is destroyed first.
            QMetaObject::invokeMethod(
                this, [this] { rebuildChips(); }, Qt::QueuedConnection);
        };
        m_chipFlow->addWidget(new MyTag(kv.name + QStringLiteral(" : ") + kv.text(), o, m_chipHost));
    }
    m_chipHost->updateGeometry();
}
