/*
 * Runs several new sales side by side: a stacked layout has one box per slot, and an editor is
 * made when an empty slot is to be shown. The editors reach this screen through the callbacks that
 * _createSale puts in their arguments, to switch slots, to report their end and to keep their
 * invoice number reserved. m_slots, m_controller and m_reservations describe the same open sales,
 * so whatever starts or ends a sale must keep all three in step.
 */
#include "sales/screens/ActivityThreeSaleSessions.h"

#include "core/MyColors.h"
#include "records/Buy_Sell.h"
#include "sales/screens/ActivityAddOrEditBuySell.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

ActivityThreeSaleSessions::ActivityThreeSaleSessions(qint64 buyer_id, QWidget *parent)
    : QWidget(parent), m_buyer(buyer_id)
{
    setObjectName(QStringLiteral("ActivityThreeSaleSessions"));
    setLayoutDirection(Qt::RightToLeft);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    setPalette(pal);
    setAutoFillBackground(true);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < ThreeSaleSessionController::slotCount; ++i) {
        auto [box, l] = Boxes::namedColumn(QStringLiteral("saleSlot_") + QString::number(i), {0, 0, 0, 0});
        m_boxes[size_t(i)] = box;
        m_stack->addWidget(box);
    }
    // Only this first sale gets the screen's buyer; _selectSale leaves buyerId at its default of
    // 0.
    m_slots[0] = _createSale(0, m_buyer);
    show(0);
}

ActivityThreeSaleSessions::~ActivityThreeSaleSessions()
{
    // The editors go first: they still read the controller's value while they close.
    for (auto &slot : m_slots)
        delete slot.data();
    m_controller.dispose();
}

ActivityAddOrEditBuySell *ActivityThreeSaleSessions::editor(int slot) const
{
    return slot >= 0 && slot < ThreeSaleSessionController::slotCount ? m_slots[size_t(slot)].data() : nullptr;
}

ActivityAddOrEditBuySell *ActivityThreeSaleSessions::_createSale(int slot, qint64 buyerId)
{
    // Reserved before the editor exists, because the number goes into its arguments as the
    // suggestion.
    const qint64 n = m_reservations.reserve(slot, Buy_Sell::getNextSellInvoiceNumber());
    QPointer<ActivityThreeSaleSessions> self(this);
    BuySellArgs a;
    a.buyer_id = buyerId;
    a.seller_id = -1;
    a.suggestedInvoiceNumber = n;
    a.saleSessionIndex = slot;
    a.onSaleSessionSelected = [self](int index) {
        if (self)
            self->_selectSale(index);
    };
    a.onSaleSessionSaved = [self, slot] {
        if (self)
            self->_finishSale(slot);
    };
    // A closed sale is treated like a saved one: the editor, the slot and the number are given up
    // alike.
    a.onSaleSessionClosed = a.onSaleSessionSaved;
    a.activeSaleSessionCount = [self] { return self ? self->m_controller.activeCount() : 1; };
    a.activeSaleSessionIndex = m_controller.activeIndex();
    a.onSaleInvoiceNumberChanged = [self, slot](qint64 number) {
        if (self)
            self->m_reservations.update(slot, number);
    };
    a.isSaleInvoiceNumberReserved = [self, slot](qint64 number) {
        return self && self->m_reservations.isReservedByAnotherSession(slot, number);
    };
    auto *editor = new ActivityAddOrEditBuySell(a, m_boxes[size_t(slot)]);
    m_boxes[size_t(slot)]->layout()->addWidget(editor);
    return editor;
}

void ActivityThreeSaleSessions::show(int slot)
{
    m_stack->setCurrentIndex(slot);
    if (ActivityAddOrEditBuySell *e = editor(slot)) {
        QPointer<ActivityAddOrEditBuySell> shown(e);
        // The focus waits for the next turn of the event loop; by then the editor may be hidden or
        // deleted, hence both checks.
        QTimer::singleShot(0, this, [shown] {
            if (shown && shown->isVisible())
                shown->setFocus();
        });
    }
}

void ActivityThreeSaleSessions::_selectSale(int slot)
{
    if (slot < 0 || slot >= ThreeSaleSessionController::slotCount || slot == m_controller.activeSaleIndex()
        || m_closing)
        return;
    if (!m_slots[size_t(slot)])
        m_slots[size_t(slot)] = _createSale(slot);
    m_controller.select(slot);
    show(slot);
}

void ActivityThreeSaleSessions::_finishSale(int slot)
{
    if (m_closing)
        return;
    QPointer<ActivityThreeSaleSessions> self(this);
    // The editor reports from inside its own save or close: it goes after that has returned.
    QTimer::singleShot(0, this, [self, slot] {
        // m_closing is checked again, since another report queued before this one may have ended
        // the last sale.
        if (!self || self->m_closing)
            return;
        if (ActivityAddOrEditBuySell *e = self->editor(slot)) {
            e->hide();
            e->deleteLater();
        }
        // Cleared by hand: deleteLater() leaves the QPointer set until the editor is really
        // deleted, and _selectSale() would take the slot for an open sale.
        self->m_slots[size_t(slot)] = nullptr;
        self->m_reservations.release(slot);
        if (self->m_controller.finish(slot)) {
            self->m_closing = true;
            QTimer::singleShot(0, self, [self] {
                if (self)
                    Common::closePage(self);
            });
            return;
        }
        self->show(self->m_controller.activeSaleIndex());
    });
}
