#pragma once

#include "account/SalesCooperation.h"
#include "account/screens/ServerPage.h"

class MyEditText;

// The referral programme: the invite link to share or copy, the invited users, the
// commission balance and entries, the bank card for payouts and the payout request.
class ActivitySalesCooperation : public ServerPage
{
    Q_OBJECT
public:
    explicit ActivitySalesCooperation(QWidget *parent = nullptr);

    void getAccountInfo();
    bool isLoaded() const { return m_loaded; }
    const SalesCooperation::Info &info() const { return m_info; }

    void openSettings();
    void openCardDialog();
    void requestPayout();

private:
    void build();
    void registerCard(MyEditText *card, MyEditText *holder);

    SalesCooperation::Info m_info;
    bool m_loaded = false;
    bool m_cardSending = false;
};
