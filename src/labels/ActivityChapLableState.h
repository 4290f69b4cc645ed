#pragma once

#include "pdf/MyPaper.h"
#include "pdf/PdfBlocks.h"

#include <QByteArray>
#include <QFont>
#include <QStringList>

#include <optional>

// The five values one label prints.
struct _LabelValues
{
    QString name;
    QString link; // a product's online link; empty for a variant
    QString barcode; // only a whole integer; empty otherwise
    double price = 0;
    QString date;
};

// The label documents of the label printing screen: the chosen products and variants on sheets,
// rolls or custom paper, and one thermal page per label, each label in the fixed layout or
// from the profile's template. It reads its profile, item keys, fonts and currency and changes
// none of them. Lengths of the profile are millimetres; the pages are points.
class ActivityChapLableState
{
public:
    // Item keys: "product" or "sku" followed by a business id.
    ActivityChapLableState(MyPaper paper, QStringList items);

    MyPaper paper;
    QStringList items;
    QString currency; // read once, when the state is made
    // The two faces of the labels. The regular one sets the fixed layout and a template's
    // plain items; the bold one a template's bold items.
    QFont regularFont;
    QFont lightFont;

    // Loads the bundled label faces; false, with the reason, when they cannot be read.
    bool loadFonts(QString *error = nullptr);

    // The label document (sheet or roll rule by the paper type); nothing, with the reason, when
    // it cannot be written.
    std::optional<QByteArray> getPdf(QString *error = nullptr);
    std::optional<QByteArray> getProductLable(QString *error = nullptr);
    // One page per label, the label in its middle. Without labels: empty bytes (no page), with
    // "چیزی برای چاپ یافت نشد." as the reason.
    std::optional<QByteArray> getThermalPdf(QString *error = nullptr);
    // The thermal pages' size in millimetres.
    QSizeF thermalPageSizeMm() const;

    // One label of the given values, as large as the profile's label.
    pdf::BlockPtr buildLableItem(const _LabelValues &values) const;
    _LabelValues _labelValues(const QString &key) const;
    // Every label's values in print order: each key's row read once, its copies one after
    // another, each with its own date.
    QList<_LabelValues> labelsInOrder() const;

    pdf::BlockPtr _buildCustomLabel(const _LabelValues &values) const;
    // The content of one template element; nothing for a barcode or QR code without a value.
    pdf::BlockPtr _customElement(const LabelTemplateElement &e, const _LabelValues &values, double widthPt,
                                 double heightPt) const;
    pdf::BlockPtr _customText(const LabelTemplateElement &e, const QString &text) const;
    static Qt::Alignment _pdfTextAlign(const QString &alignment);
    static Qt::Alignment _pdfAlignment(const QString &alignment);

    // The price as printed: grouped, in Persian digits.
    static QString priceText(double price);

private:
    pdf::BlockPtr fixedLabel(const _LabelValues &values) const;
    std::optional<QByteArray> getSmallPage(const QList<pdf::BlockPtr> &labels, QString *error);
    std::optional<QByteArray> sheetDocument(const QList<pdf::BlockPtr> &labels, const QSizeF &page, double gapAfter,
                                            QString *error);
};
