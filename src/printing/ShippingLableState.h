#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;

namespace pdf {
class Block;
class Document;
} // namespace pdf

// The postal labels of a list of invoices: one label per invoice, in list order, each with the
// Code 128 barcode of the invoice's business id and the sender's and receiver's particulars,
// stacked on A4, A5 or A6 pages. The choices of paper, orientation and margin are the user's
// plain preferences on this machine, stored the moment they change.
class ShippingLableState
{
public:
    explicit ShippingLableState(QList<qint64> ids = {});

    QList<qint64> ids;
    QString paperSize = QStringLiteral("A5");
    int orientation = 2; // 1 landscape, 2 portrait
    double margin = 8;
    std::optional<QString> fontFamily;
    QColor lineColor = Qt::black;

    qint64 buyerId = 1, sellerId = 1;
    QString seller_name, seller_phone, seller_address, seller_code_post;
    QString buyer_name, buyer_phone, buyer_address, buyer_code_post;

    static QString paperSizePrefKey();
    static QString orientationPrefKey();
    static QString marginPrefKey();

    // Reads the three choices, then loads the font.
    void initState();
    // The one font of the labels; false when it cannot be loaded (the labels then use the
    // application's font).
    bool load();

    void setPaperSize(const QString &size);
    void setOrientation(int value);
    void setMargin(double value);
    // The margin can be chosen on A4 and A5 only (A6 keeps the stored one).
    bool marginPickable() const { return paperSize == QLatin1String("A4") || paperSize == QLatin1String("A5"); }

    // The page in points: A4, A5, A6, landscape for orientation 1; any other size A4 landscape.
    QSizeF getPageFromat() const;
    // The sender and receiver of invoice `id`: the shop sends a sale and receives a purchase.
    void getSellerBuyerInformations(qint64 id);
    // The label of one id, as wide as the page's content area.
    std::shared_ptr<pdf::Block> getRow(qint64 id);
    std::unique_ptr<pdf::Document> document();
    // The labels as PDF bytes; nothing, with the reason, when they cannot be laid out.
    std::optional<QByteArray> getLargeInvoice(QString *error = nullptr);
    // The same pages painted on a printer.
    bool paintLargeInvoice(QPagedPaintDevice &device, QString *error = nullptr);

private:
    std::shared_ptr<pdf::Block> text(const QString &value, double points);
};
