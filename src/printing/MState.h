#pragma once

#include "core/Decimal.h"
#include "pdf/MyPaper.h"
#include "core/platform/EscPos.h"
#include "printing/RowStruct.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;

namespace pdf {
class Block;
class Document;
class Text;
} // namespace pdf

// The payments and cheques of a sale or purchase as printed under "جزییات پرداخت:". Each table's
// first row holds its header texts; a table without a record is empty (no header either).
struct PaymentDetails
{
    QList<QStringList> payments;
    QList<QStringList> cheques;
};

// The print data of one document (a sale or purchase, its delivery note, a return or a
// pre-invoice): the printed rows, both parties, the texts, exact totals, the switches and the
// shop's pictures. The invoice pages only read it; the print screen owns it and reloads it.
//
// Steps that wait (the parties, the persons' refresh, the server's answer) run on the thread's
// event loop and end silently once the state is gone. Each loader replaces `rows` in one go,
// so a later load never mixes its rows with an earlier one's.
class MState : public QObject
{
    Q_OBJECT
public:
    explicit MState(QObject *parent = nullptr);
    ~MState() override;

    // Set by whoever opens the print screen; one of the three ids is above 0.
    qint64 buySellId = 0;
    qint64 backBuySellId = 0;
    qint64 preInvoiceId = 0;
    bool printNow = false;
    bool havale = false;

    QList<RowStruct> rows;
    qint64 buyerId = 1, sellerId = 1;
    bool isBuy = false;
    bool haveTax = false;
    bool hasLineOff = false;
    QString invoiceTitle, invoiceFooter, invoiceWatermark;
    qint64 invoiceNumber = 0;
    QString invoiceDate;
    QString invoiceInfo;
    QString buyerName, buyerPhone, buyerAddress, buyerPostalCode, buyerCodeMelli, buyerShomareEghtesadi;
    QString sellerName, sellerPhone, sellerAddress, sellerPostalCode, sellerCodeMelli, sellerShomareEghtesadi;
    Decimal feeSum, offSum, taxSum;
    QString otherOff;
    QString paid;
    QString previousDebt;
    QString payable;
    std::optional<PaymentDetails> paymentDetails;
    int decimalCount = 0;
    bool isFaNum = false;
    bool invoiceShowHour = true;
    bool showPreviosDebt = false;
    bool showInvoicePaymentDetails = false;
    bool showQuantityPerCarton = false;
    bool showProductInfo = false, showProductCode = false, showProductImage = false, showLastPriceAsWord = false,
         showInvoiceInfo = false, showMarketerName = false, hideOff = false, hideMelliNotRasmi = false;
    bool havaleShowBuyerInfo = false;
    std::optional<QByteArray> logo, stamp, sign;
    MyPaper paper;
    int selectedTheme = 0;
    double margin = 8;
    QColor themeColor1 = Qt::white, themeColor2 = Qt::white, textColor = Qt::black, inverseTextColor = Qt::white;

    // The page font and its choice; the sheet page loads it. The default asset stands where
    // the shop's stored choices name "assets/fonts/YekanBakh-Regular.ttf".
    static inline const QString defaultFontAsset = QStringLiteral("assets/fonts/NotoNaskhArabic-Regular.ttf");
    std::optional<QString> invoiceFontFamily; // the loaded family; none until loaded
    QStringList invoiceFontAssets;
    QHash<QString, QString> fontFamilyByAsset;
    QString invoiceFontAsset = defaultFontAsset;
    QString invoiceFontSize = QStringLiteral("medium");
    double fontScale = 1.0;
    int fontRevision = 0;
    QString logoSizeOption = QStringLiteral("medium"), stampSizeOption = QStringLiteral("medium"),
            signSizeOption = QStringLiteral("medium");

    // The owner's wait overlay; unset callbacks do nothing.
    std::function<void(const QString &text)> showWait;
    std::function<void()> dismissWait;

    // The one formatter of every printed figure: grouped thousands, `decimalCount` decimals,
    // rounded half up once, Persian digits exactly when `isFaNum`.
    QString amount(const Decimal &value) const;

    // Reads the page choices and switches, then starts the pictures, the persons' refresh and
    // the first load; `loaded` runs once that load has filled the rows.
    void initState(std::function<void()> loaded = {});
    // Parties and lines for the document kind; `done` runs once the rows are filled.
    void load(std::function<void()> done = {});
    void loadInvoice();
    void loadBackBuySellInvoice();
    void loadPreInvoice();
    static RowStruct getFirstRow();
    void checkTime();
    bool shouldShowQuantityPerCartonColumn() const;
    void getSellerBuyerInformations(std::function<void()> done = {});
    void updatePersonDebit(std::function<void()> done = {});
    void loadLogoStamp();

    // --- The sheet page (A4, A5, A6 and custom sizes) ---

    // The whole document as PDF bytes; nothing, with the reason, when the font cannot be
    // loaded, the paper is a roll, or a part cannot be placed.
    std::optional<QByteArray> getLargeInvoice(QString *error = nullptr);
    // The same document painted straight on a paged device (the system print dialog's printer).
    bool paintLargeInvoice(QPagedPaintDevice &device, QString *error = nullptr);
    std::unique_ptr<pdf::Document> largeDocument(QString *error = nullptr);
    // The roll page ("8cm", "5cm"): one page as tall as its content.
    std::optional<QByteArray> getMiniSize(QString *error = nullptr);
    std::unique_ptr<pdf::Document> miniDocument();
    double miniLogoSize() const;
    std::shared_ptr<pdf::Block> getHeader();
    std::shared_ptr<pdf::Block> getHeader0();
    std::shared_ptr<pdf::Block> getHeader1();
    std::shared_ptr<pdf::Block> getHeader2();
    // The printed text in the invoice font (Persian digits when `isFaNum`).
    std::shared_ptr<pdf::Text> text(const QString &value, std::optional<QColor> color = std::nullopt,
                                    double fontSize = 10, Qt::Alignment textAlign = Qt::AlignRight);
    bool showBuyerDetails() const { return havale ? havaleShowBuyerInfo : true; }
    double logoSize() const;
    double stampSize() const;
    double signSize() const;
    double _stampAndSignatureBaseSize() const;
    static double _imageSizeScale(const QString &option);
    // The colour for text on `background` (the contrast rule).
    QColor textColorOn(const QColor &background) const;
    void loadColors();
    // The one font load of this state: its outcome is kept.
    bool _ensureInvoiceFontLoaded(QString *error = nullptr);
    bool _loadInvoiceFont(QString *error = nullptr);
    void _loadLogoStampSignSizes();
    static QString _loadImageSizeOption(const QString &prefName);
    static QString _invoiceFontPrefKey();
    static QString _invoiceFontSizePrefKey();
    static QString _logoSizePrefKey();
    static QString _stampSizePrefKey();
    static QString _signSizePrefKey();
    static QString _legacyLogoStampSignSizePrefKey();
    static double fontSizeScale(const QString &option);
    // The family of a bundled font file, added to the font database once; none when the file
    // cannot be read or is no font.
    static std::optional<QString> _loadFontFile(const QString &asset);

    // --- The display options ---

    // The family of a font asset: the manifest's, else the file name without its extension and
    // weight.
    QString _invoiceFontFamily(const QString &asset) const;
    QStringList _invoiceFontFamilies() const;
    // The assets of a family, lightest first.
    QStringList _invoiceFontVariants(const QString &family) const;
    static int _invoiceFontWeightOrder(const QString &asset);
    static QString _invoiceFontWeightLabel(const QString &asset);
    // "فونت " and the family's place among the families, from 1.
    QString _invoiceFontFamilyLabel(const QString &family) const;
    static QString _toPersianNumber(int value);
    // The outcome of a font, size or picture-size choice.
    enum class Choice { Unchanged, Changed, Failed };
    // Loads the asset first: on failure nothing is stored or changed.
    Choice _selectInvoiceFont(const QString &asset);
    Choice _selectInvoiceFontFamily(const QString &family);
    Choice _selectInvoiceFontSize(const QString &key);
    // Stores a picture size under its preference and hands it to the setter; an unknown key or
    // the current one changes nothing.
    static Choice _selectImageSize(const QString &current, const QString &chosen, const QString &prefKey,
                                   const std::function<void(const QString &)> &set);
    // The font sizes and picture sizes with their labels, in the order the dialog lists them.
    static QList<QPair<QString, QString>> fontSizeLabels();
    static QList<QPair<QString, QString>> imageSizeLabels();
    // Fills the per-carton column of the product rows again, by the same rule as the load.
    void refreshQuantityPerCartonValues();
    // Where the page reads the font manifest and the fonts ("FontManifest.json",
    // "assets/fonts/…"): the program's resources (again after an empty reader); tests give
    // their own.
    using AssetReader = std::function<std::optional<QByteArray>(const QString &asset)>;
    static void setAssetReader(AssetReader reader);

    // --- Thermal printing ---

    // The printer manager of this run (network and USB), made at its first use.
    static EscPos::Manager &_escManager();
    // The printer used last in this run, if any.
    static std::optional<EscPos::Device> &lastEscDevice();
    static QString _escDeviceKey(const EscPos::Device &device);
    static QString _escPrefKey();
    // 58 for "5cm", else 80 (millimetres); the printer's dots across that paper.
    int _escPaperSize() const;
    static int escDots(int paperMm) { return paperMm == 58 ? 384 : 576; }
    // The roll page for that paper at 203 dpi, made the printer's width, grey; the paper type
    // is put back afterwards, also on failure.
    QList<QImage> _rasterizeInvoiceForThermal(int paperMm, QString *error = nullptr);
    static void _saveLastEscDevice(const EscPos::Device &device);
    // The scan times (tests shorten them).
    static inline int lastDeviceScanMs = 6000;
    static inline int deviceListScanMs = 5000;

    // True while the persons' refresh started by updatePersonDebit runs.
    bool personRefreshRunning() const { return m_refreshRunning; }

signals:
    // The data changed: the screen builds its page again.
    void rebuild();

private:
    enum class Kind { None, Invoice, Return, PreInvoice };
    Kind kind() const;
    void readSwitches();
    // The quantity per carton of a line, or empty (carton rule).
    QString cartonText(qint64 productId, qint64 skuId, bool isSub) const;
    void askEmployeeName(const QString &enteredBy, std::function<void()> finish);
    void finishParties(std::function<void()> done);
    void afterPersonRefresh(std::function<void()> then);

    // The lines table's column widths: fixed for the row number and picture, flex factors by
    // header text for the rest.
    struct ColumnWidth
    {
        double fixed = -1;
        double flex = 1;
    };
    QList<ColumnWidth> getColumeWidth(const QStringList &headerTexts) const;
    std::shared_ptr<pdf::Block> linesTable();
    std::shared_ptr<pdf::Block> totalsTable();
    std::shared_ptr<pdf::Block> receiptBox();
    std::shared_ptr<pdf::Block> paymentsBox();
    std::shared_ptr<pdf::Block> partiesRow(bool sellerIdsInNotes);
    std::shared_ptr<pdf::Block> logoBlock();
    bool officialIdsShown() const { return haveTax || !hideMelliNotRasmi; }

    std::optional<bool> m_fontLoaded;
    QString m_fontError;
    bool m_refreshRunning = false;
    QList<std::function<void()>> m_afterRefresh;
};
