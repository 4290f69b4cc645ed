#pragma once

#include "records/FundAcc.h"
#include "treasury/screens/TreasuryPage.h"

#include <QWidget>

#include <functional>

// One cash box, read again at every build: its texts, its cached totals and balance, the way
// to its movements, and its action sheet. The bank-account view is the same page with the
// account's details.
class ActivityViewFund : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewFund(qint64 fundAccId, QWidget *parent = nullptr);

    void build();
    // The cash box's action sheet (the view's menu button and the treasury's rows).
    static void openBottomSheet(QWidget *context, const FundAcc_i &record, std::function<void()> afterChange,
                                std::function<void()> afterRemove);

    qint64 fundAccId() const { return m_id; }
    bool isDenied() const { return m_page.denied(); }
    int builds() const { return m_page.builds(); }

protected:
    ActivityViewFund(qint64 fundAccId, int type, QWidget *parent);
    // The sheet of either kind of holder.
    static void holderSheet(QWidget *context, const FundAcc_i &record, std::function<void()> afterChange,
                            std::function<void()> afterRemove);

private:
    qint64 m_id;
    int m_type;
    TreasuryPage::Rebuilt m_page;
};
