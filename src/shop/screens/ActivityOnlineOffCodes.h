#pragma once

#include "shop/screens/OnlineShopRowsPage.h"

// The online shop's discount codes: up to five, each with its percentage.
class ActivityOnlineOffCodes : public OnlineShopRowsPage
{
    Q_OBJECT
public:
    // With `shown`, those rows without asking the server (the gallery).
    explicit ActivityOnlineOffCodes(const std::optional<QList<OffCode>> &shown = std::nullopt,
                                    QWidget *parent = nullptr);
    void save() override;

protected:
    bool sendRead() override;
    QList<QWidget *> helpViews() override;
};
