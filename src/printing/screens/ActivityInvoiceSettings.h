#pragma once

#include "core/ScreenHooks.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QTabWidget;
class QVBoxLayout;
class TextController;

// The shop's invoice texts and pictures: the seller's particulars, the titles, first numbers,
// footers and watermarks of each kind of document, the delivery note's texts, the logo, stamp
// and signature, and the renumbering and zeroing of the year's sale numbers. Texts are kept
// only by save; pictures and the two number operations write at once.
class ActivityInvoiceSettings : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityInvoiceSettings(const ScreenHooks::Args &args = {}, QWidget *parent = nullptr);
    ~ActivityInvoiceSettings() override;

    static void install();

    // The delivery-note preferences as the print data reads them.
    static QString havaleTitlePrefKey();
    static QString havaleInfoPrefKey();
    static QString havaleWatermarkPrefKey();
    static QString havaleShowBuyerInfoPrefKey();

    void initState();
    void build();
    QWidget *seller_info();
    QWidget *sellInvoiceInfo();
    QWidget *buyInvoiceInfo();
    QWidget *havaleInfo();
    QWidget *preInvoiceInfo();
    QWidget *backInvoiceInfo();
    QWidget *moreSettings();
    QWidget *logoStampSign();
    void save();

    // The two bulk operations, each after the right check and its confirmation.
    void renumberInvoices();
    void zeroInvoices();
    void openSignaturePad();

    QTabWidget *tabs() const { return m_tabs; }
    TextController *field(const QString &key) const;
    bool showBuyerInfo() const { return m_showBuyerInfo; }
    int builds() const { return m_builds; }

private:
    QWidget *tabPage(int tab, QWidget *top = nullptr);
    QWidget *pictureSection(const QString &title, const QString &name, const QString &removeText, bool exists);

    QList<TextController *> m_fields;
    bool m_showBuyerInfo = false;
    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
    QPointer<QTabWidget> m_tabs;
    int m_builds = 0;
};
