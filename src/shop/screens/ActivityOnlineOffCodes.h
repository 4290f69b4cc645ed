#pragma once

#include "shop/screens/OnlineShopRowsPage.h"

// The online shop's discount codes: up to five, each with its percentage.
class ActivityOnlineOffCodes : public OnlineShopRowsPage
{
    Q_OBJECT
public:
    explicit ActivityOnlineOffCodes(QWidget *parent = nullptr);
    void save() override;

protected:
    bool sendRead() override;
    QList<QWidget *> helpViews() override;
};
