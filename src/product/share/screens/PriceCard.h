#pragma once

#include "core/MyIcons.h"

#include <QWidget>

// The price panel of the product card: a white card with a purple tag panel at its start and
// the price, shrunk to fit, over its currency.
class PriceCard : public QWidget
{
    Q_OBJECT
public:
    PriceCard(const QString &price, const QString &currency, MyIcons::Kind icon = MyIcons::Kind::Tag,
              QWidget *parent = nullptr);

    QString price() const { return m_price; }
    QString currency() const { return m_currency; }
    // The pixel size the price is drawn in at the current width (42 unless it had to shrink).
    int priceSize() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF textArea() const;

    QString m_price;
    QString m_currency;
    MyIcons::Kind m_icon;
};
