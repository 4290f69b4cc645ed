#pragma once

#include "shop/screens/OnlineShopRowsPage.h"

// The slider at the top of the online shop's first page: up to five pictures, each with the
// page a customer is taken to.
class ActivityOnlineSliders : public OnlineShopRowsPage
{
    Q_OBJECT
public:
    // With `shown`, those rows without asking the server (the gallery).
    explicit ActivityOnlineSliders(const std::optional<QList<Slider>> &shown = std::nullopt, QWidget *parent = nullptr);
    void save() override;

protected:
    bool sendRead() override;
    QList<QWidget *> helpViews() override;
};
