#include "lists/screens/ShippingBoxes.h"

#include "core/MyColors.h"
#include "ui/MyCheckBox.h"

#include <QHBoxLayout>

ShippingBoxes::ShippingBoxes(QWidget *parent) : QWidget(parent)
{
    auto *flow = new QHBoxLayout(this);
    flow->setContentsMargins(8, 0, 8, 4);
    flow->addStretch();
    const auto make = [this, flow](const QString &text, int state) {
        MyCheckBox::Options o;
        o.text = text;
        o.value = true;
        o.bold = true;
        o.color = MyColors::legibleOn(color(state), MyColors::bg_light());
        o.checkColor = color(state);
        o.onChanged = [this, state](bool v) { emit changed(state, v); };
        auto *b = new MyCheckBox(o);
        b->setObjectName(QStringLiteral("shipping%1").arg(state));
        flow->addWidget(b);
        return b;
    };
    m_notSent = make(QStringLiteral("ارسال نشده"), 0);
    m_preparing = make(QStringLiteral("آماده‌سازی"), 3);
    m_sent = make(QStringLiteral("ارسال شده"), 7);
    flow->addStretch();
}

QColor ShippingBoxes::color(qint64 state)
{
    if (state == 0)
        return MyColors::buy_color();
    if (state == 3)
        return MyColors::sell_color();
    return MyColors::recive_color();
}

MyCheckBox *ShippingBoxes::box(int state) const { return state == 0 ? m_notSent : state == 3 ? m_preparing : m_sent; }
bool ShippingBoxes::notSent() const { return m_notSent->value(); }
bool ShippingBoxes::preparing() const { return m_preparing->value(); }
bool ShippingBoxes::sent() const { return m_sent->value(); }
