/*
 * Builds three check boxes from the shipping statuses and reports their changes through one signal
 * that carries the state's number. The getters read the boxes directly, so no separate copy of the
 * ticks has to be kept in step.
 */
#include "lists/screens/ShippingBoxes.h"

#include "core/MyColors.h"
#include "records/Buy_Sell.h"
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
        // The text colour is adjusted to be readable on the page background, while the check keeps
        // the unadjusted state colour.
        o.color = MyColors::legibleOn(color(state), MyColors::bg_light());
        o.checkColor = color(state);
        o.onChanged = [this, state](bool v) { emit changed(state, v); };
        auto *b = new MyCheckBox(o);
        b->setObjectName(QStringLiteral("shipping%1").arg(state));
        flow->addWidget(b);
        return b;
    };
    // At least three statuses are needed, in the order not sent, preparing, sent: the members are
    // filled by position, but box() selects by state number.
    const QList<ShippingStatus> &statuses = Buy_Sell::shippingStatuses();
    m_notSent = make(statuses[0].label, int(statuses[0].value));
    m_preparing = make(statuses[1].label, int(statuses[1].value));
    m_sent = make(statuses[2].label, int(statuses[2].value));
    // With the stretch added before the boxes, this one centres them.
    flow->addStretch();
}

QColor ShippingBoxes::color(qint64 state) { return Buy_Sell::getShippingStatusColor(state); }

// Any state other than 0 and 3 yields the sent box, so the result is never null.
MyCheckBox *ShippingBoxes::box(int state) const { return state == 0 ? m_notSent : state == 3 ? m_preparing : m_sent; }
bool ShippingBoxes::notSent() const { return m_notSent->value(); }
bool ShippingBoxes::preparing() const { return m_preparing->value(); }
bool ShippingBoxes::sent() const { return m_sent->value(); }
