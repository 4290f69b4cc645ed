#pragma once

#include "core/ScreenHooks.h"
#include "labels/ActivityChapLableState.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class LablePagesPreview;
class MyBtn;
class MyPopupDialog;
class QPrinter;
class QVBoxLayout;

// The product label screen: the labels of the chosen products and variants in the current
// label profile, shown as they print; the items and the profile chosen again, the profile
// edited, the labels printed, saved as PDF, shared as PDF or pictures and printed on a thermal
// label printer. Opened from the print hub with the item keys its product picker gave.
class ActivityChapLable : public QWidget
{
    Q_OBJECT
public:
    // Item keys: "product" or "sku" followed by a business id, in print order.
    explicit ActivityChapLable(QStringList keys, QWidget *parent = nullptr);
    ~ActivityChapLable() override;

    // Registers "ActivityChapLable", taking `keys` (a list of texts).
    static void install();

    // The preference of the profile the user chose last: its `setting_id`, 0 for none.
    static QString selectedProfileKey();
    static qint64 selectedProfile();
    static void setSelectedProfile(qint64 settingId);

    ActivityChapLableState &state() { return m_state; }
    const QStringList &keys() const { return m_state.items; }
    QString title() const { return m_title; }

    void initState();
    // The fonts, then (with a QR profile) the online links the products lack; then a rebuild.
    void load();
    void build();
    // The label document of the current items, profile, fonts and links; built again only when
    // one of them has changed.
    std::optional<QByteArray> getPdf(QString *error = nullptr);
    void startPrint();
    // The written file with `saveAsTemp`; nothing after a cancel, a failure or without it.
    std::optional<QString> saveAsPdf(bool saveAsTemp = false);
    void share();
    void shareAsPdf();
    void shareAsJpg();
    void thermalMenu();
    void printThermal(bool changePrinter = false);
    // The width the thermal printer's roll is chosen by: the profile's preview width when it
    // has one, else the label's.
    double thermalWidthMm() const;

    // The bar's first row: the items, the profile, its editor.
    void pickItems();
    void pickProfile();
    // A profile chosen in the list: taken when its row holds one, else nothing changes.
    void chooseProfile(qint64 settingId);
    void editProfile();

    // The pages on the printer, each at its own size (the print dialog's printer, or a test's).
    static bool printPages(const QByteArray &pdf, QPrinter &printer, QString *error = nullptr);
    // The pages as JPEG files at 300 dpi in the folder, "Lable_<ms>.jpg" then "…_<n>.jpg"; nothing
    // written is kept when one fails.
    static std::optional<QStringList> writePages(const QByteArray &pdf, const QString &folder,
                                                 QString *error = nullptr);

    // Where shared pictures go: the print screens' private folder unless set (tests).
    static void setShareFolder(const QString &folder);

    LablePagesPreview *preview() const;
    MyPopupDialog *shareList() const;
    MyPopupDialog *thermalList() const;
    int builds() const { return m_builds; }
    // How often the label document was made.
    int documents() const { return m_documents; }
    // Whether `load` has ended.
    bool loaded() const { return m_loaded; }

private:
    QWidget *bottomBar();
    void failed(const QString &what, const QString &error);
    QString documentKey() const;

    ActivityChapLableState m_state;
    QString m_title;
    int m_builds = 0;
    int m_documents = 0;
    bool m_loaded = false;
    int m_linksFetched = 0; // a link stored changes the document
    std::optional<QByteArray> m_pdf;
    QString m_pdfError;
    QString m_pdfKey;
    QVBoxLayout *m_col = nullptr;
    QPointer<LablePagesPreview> m_preview;
    QPointer<QWidget> m_bar;
    QPointer<MyPopupDialog> m_shareList;
    QPointer<MyPopupDialog> m_thermalList;
};
