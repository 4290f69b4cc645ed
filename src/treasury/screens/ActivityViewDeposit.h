#pragma once

#include "records/Deposit.h"
#include "records/Withdrawal.h"
#include "treasury/MovementEditing.h"
#include "treasury/screens/TreasuryPage.h"

#include <QWidget>

#include <functional>

// One deposit, read again at every build: its holder, amount, date, what made it and its
// remark, with its action sheet. The withdrawal view is its mirror image.
class ActivityViewDeposit : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewDeposit(qint64 depositId, QWidget *parent = nullptr);

    void build();
    // Opens what made the movement: its payment, its cheque, the transfer's other half, its cost.
    void openReason();
    static void openBottomSheet(QWidget *context, const Deposit_i &record, std::function<void()> reload,
                                std::function<void()> removeItem);

    qint64 movementId() const { return m_id; }
    bool isDenied() const { return m_page.denied(); }
    int builds() const { return m_page.builds(); }

protected:
    ActivityViewDeposit(MovementEditing::Side side, qint64 id, QWidget *parent);
    // The sheet of either kind of movement; its price with its long stored text (or an empty one).
    static void movementSheet(QWidget *context, MovementEditing::Side side, qint64 id, double price,
                              const QString &longPrice, std::function<void()> afterChange,
                              std::function<void()> afterRemove);

private:
    MovementEditing::Side m_side;
    qint64 m_id;
    TreasuryPage::Rebuilt m_page;
};
