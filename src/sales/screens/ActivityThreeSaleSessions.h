#pragma once

#include "sales/SaleInvoiceReservations.h"
#include "sales/ThreeSaleSessionController.h"

#include <QPointer>
#include <QWidget>

#include <array>

class ActivityAddOrEditBuySell;
class QStackedLayout;

// Up to three new sales at the counter, one shown at a time: each slot holds its own sale
// editor, which stays alive (lines, payments, typed fields) while another is shown, and each
// open sale holds its own proposed number. The screen closes when its last sale is gone.
class ActivityThreeSaleSessions : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityThreeSaleSessions(qint64 buyer_id = 0, QWidget *parent = nullptr);
    ~ActivityThreeSaleSessions() override;

    // A new sale editor for the slot, with a number reserved for it.
    ActivityAddOrEditBuySell *_createSale(int slot, qint64 buyerId = 0);
    // Shows the slot, making its sale first when it is empty.
    void _selectSale(int slot);
    // The slot's sale was saved or closed: the slot empties after the current event.
    void _finishSale(int slot);

    ActivityAddOrEditBuySell *editor(int slot) const;
    const ThreeSaleSessionController &controller() const { return m_controller; }
    const SaleInvoiceReservations &reservations() const { return m_reservations; }

private:
    void show(int slot);

    qint64 m_buyer;
    std::array<QPointer<ActivityAddOrEditBuySell>, ThreeSaleSessionController::slotCount> m_slots{};
    std::array<QWidget *, ThreeSaleSessionController::slotCount> m_boxes{};
    ThreeSaleSessionController m_controller;
    SaleInvoiceReservations m_reservations;
    QStackedLayout *m_stack = nullptr;
    bool m_closing = false;
};
