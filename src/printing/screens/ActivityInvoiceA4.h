#pragma once

#include "core/ScreenHooks.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MState;
class MyPopupDialog;
class QLabel;
class QPrinter;
class QVBoxLayout;

// The pages of one PDF document, stacked and scaled to the width of the view, on grey.
class InvoicePreview : public QScrollArea
{
    Q_OBJECT
public:
    explicit InvoicePreview(QWidget *parent = nullptr);

    // Shows the document's pages, or the text in their place when there is no document.
    void setDocument(const std::optional<QByteArray> &pdf, const QString &error);
    int pageCount() const { return m_pages; }
    QString errorText() const;
    int refreshes() const { return m_refreshes; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    QByteArray m_pdf;
    QString m_error;
    int m_pages = 0;
    int m_refreshes = 0;
    int m_renderedWidth = -1;
    QWidget *m_column = nullptr;
};

// The print screen of one saved document (a sale or purchase, its delivery note, a return or a
// pre-invoice): the preview of the invoice page, the paper row and the print, save and share
// buttons. Every choice made here is stored the moment it changes.
//
// Opened with print at once it shows nothing of its own: the screen closes in its first frame
// and its print data, which outlives it, opens the system print dialog once the document has
// loaded.
class ActivityInvoiceA4 : public QWidget
{
    Q_OBJECT
public:
    // The screen's arguments: `buy_sell_id`, `back_buy_sell_id`, `pre_invoice_id`,
    // `print_at_once`, `delivery_note`.
    explicit ActivityInvoiceA4(const ScreenHooks::Args &args, QWidget *parent = nullptr);
    ~ActivityInvoiceA4() override;

    static void install();
    // True while the invoice settings hold no shop name: the page's shop block prints empty.
    static bool sellerDetailsMissing();
    // Tests open the strip again after one of them closed it.
    static void resetSellerNoticeForTests();

    MState *state() const { return m_state; }
    QString title() const;
    bool isLargePaper() const;
    QString getPreName() const;

    void build();
    void startPrint();
    // The written file, or nothing after a cancel or a failure.
    std::optional<QString> saveAsPdf(bool saveAsTemp = false);
    void saveAsJpg();
    void shareInvoice();
    void shareAsPdf();
    void shareAsJpg();
    void pickThemeColor(int which);
    // A colour handed back by the colour dialog (ARGB text): stored opaque under the template's key.
    void setThemeColor(int which, const QString &hex);
    void morePopup();
    void openInvoiceSettings();

    // The paper row's changes, each stored at once.
    void setPaperType(const QString &type);
    void setMargin(int margin);
    void setOrientation(int orientation);
    void setTemplate(int theme);

    InvoicePreview *preview() const { return m_preview; }
    QString previewKey() const { return m_previewKey; }
    int builds() const { return m_builds; }
    MyPopupDialog *optionsDialog() const;

    // Where the save dialogs ask for a file: the suggested name and the confirm button's text;
    // an empty answer is a cancel (tests answer it themselves).
    using SavePicker = std::function<QString(QWidget *parent, const QString &suggestedName, const QString &confirm)>;
    static void setSavePicker(SavePicker picker);
    // The system print dialog over the printer: true when the user printed (tests answer it).
    using PrintDialog = std::function<bool(QPrinter &printer, QWidget *parent)>;
    static void setPrintDialog(PrintDialog dialog);
    // The two seams as the other print screens (the label sheet) use them.
    static QString askSavePath(QWidget *parent, const QString &suggestedName, const QString &confirm);
    static bool askPrint(QPrinter &printer, QWidget *parent);
    // The chosen path with the extension added only when it is missing.
    static QString withExtension(const QString &path, const QString &extension);
    // Writes the bytes into the file, its folder created when missing.
    static bool writeFile(const QString &path, const QByteArray &bytes, QString *error);
    // Where the page pictures of a share go; a private folder of this run unless set (tests).
    static QString shareFolder();

    // Prints the state's document through the print dialog; the state may belong to no screen.
    static void printState(MState &state, QWidget *parent);

private:
    QWidget *paperRow();
    QWidget *buttons();
    // The strip above the paper row saying that the shop's details are not set, with the way to
    // the invoice settings; none once they are set or the strip was closed.
    QWidget *sellerNotice();
    void refreshPreview();
    void reportFailure(const QString &what, const QString &error);
    std::optional<QByteArray> document();

    MState *m_state = nullptr;
    bool m_printNow = false;
    int m_builds = 0;
    QVBoxLayout *m_col = nullptr;
    QVBoxLayout *m_previewSlot = nullptr;
    QPointer<InvoicePreview> m_preview;
    QString m_previewKey;
    QPointer<QWidget> m_panel;
    QVBoxLayout *m_panelSlot = nullptr;
    QPointer<QWidget> m_shareList;
    QPointer<MyPopupDialog> m_options;
};
