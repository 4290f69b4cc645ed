#pragma once

#include "core/MyIcons.h"
#include "product/share/ProductModel.h"

#include <QWidget>

class QPainter;

// The product card that a picture share captures: the picture on a white card, the name, one
// price, the barcode and the product code, and the two free texts, over a soft background.
// It is only ever drawn off-screen, and its colours are its own in both themes.
class ShareProductPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShareProductPage(const ProductModel &model, QWidget *parent = nullptr);

    const ProductModel &model() const { return m_model; }
    // False when the card shows the placeholder in place of a missing or unreadable picture.
    bool showsPicture() const { return m_showsPicture; }

    // Every white card leaves this much room under it (and a little beside it) for its shadow.
    static constexpr int kShadowSpace = 10;
    static constexpr int kShadowSide = 6;
    static QRectF cardRect(const QRect &widgetRect);
    // A white card with rounded corners and a soft shadow.
    static void _cardDecoration(QPainter &painter, const QRectF &card, qreal radius = 25);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _background(QPainter &painter) const;
    void _dotPattern(QPainter &painter, const QPointF &topLeft) const;
    QWidget *_imageCard();
    QWidget *_title();
    QWidget *_codeCard();
    QWidget *_codeItem(const QPixmap &icon, const QString &label, const QString &value);
    QWidget *_divider();
    QWidget *_featureGrid(const QString &text, const QString &name);

    ProductModel m_model;
    bool m_showsPicture = false;
};
