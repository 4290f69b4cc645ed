#pragma once

#include "core/Decimal.h"
#include "records/Buy_Sell.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MyPopupDialog;
class QVBoxLayout;

// What the invoice view shows besides the record: worked out again by load().
struct _ActivityViewBuySellState
{
    bool isBuy = false;
    qint64 sendStatus = 0;
    Buy_Sell_i buy_sell;
    double chequeSum = 0;
    QString chequeSumText; // the cheques' total where a long cheque amount is in it
    std::optional<Decimal> profit; // a sale's, for administrators, exact
    QString remainingText;
    double remaining = 0;
};

// One sale or purchase: its totals recomputed when it opens, its summary, shipping status and
// tracking code, its lines and its action sheet.
class ActivityViewBuySell : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewBuySell(qint64 buySellId, QWidget *parent = nullptr);

    // Recomputes the stored totals, reads the record and the cheques again and rebuilds; the
    // profit of a sale (administrators only) follows from its worker.
    void load();
    void build();
    MyPopupDialog *editTrackingCodePopup();
    void sendTrakingCodePopup(qint64 buyerId, const QString &code);

    // The payments and cheques of an invoice, each opening its own view.
    static MyPopupDialog *showPaymentDetails(qint64 buySellId);
    // The action sheet of an invoice (the view's menu button, the record lists, the person
    // view): `refresh` when a page opened from it closes, `afterDelete` after a removal.
    static void openBottomSheet(const Buy_Sell_i &record, QWidget *context, std::function<void()> refresh,
                                std::function<void()> afterDelete);
    // Asks the account's server for the invoice's online page and shows its link.
    static void getInvoiceLink(QWidget *context, qint64 buySellId);

    qint64 buySellId() const { return m_id; }
    const _ActivityViewBuySellState &state() const { return m_state; }
    bool isDenied() const { return m_denied; }
    bool profitPending() const { return m_profitPending; }

private:
    qint64 m_id;
    _ActivityViewBuySellState m_state;
    bool m_denied = false;
    bool m_profitPending = false;
    int m_load = 0;
    QVBoxLayout *m_col = nullptr;
    QPointer<QWidget> m_frame;
};
