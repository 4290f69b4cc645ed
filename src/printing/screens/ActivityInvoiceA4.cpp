/*
 * Shows an invoice as page pictures above a panel of paper controls and actions, and prints, saves
 * or shares it. The state object holds the choices and makes the PDF. A change in the panel is
 * written to the state, stored, and followed by a rebuild that asks for a new PDF, refreshes the
 * preview and replaces the panel. Opened to print at once, the screen shows no preview: the state
 * is detached, prints when loaded and deletes itself while the screen closes. Save and print
 * dialogs go through replaceable functions shared by the whole program.
 */
#include "printing/screens/ActivityInvoiceA4.h"

#include "core/Common.h"
#include "core/ErrorReporter.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "db/Settings.h"
#include "person/Person.h"
#include "printing/InvoicePrefKeys.h"
#include "printing/MState.h"
#include "printing/PdfPages.h"
#include "printing/screens/ActivityInvoiceSettings.h"
#include "printing/screens/ActivityInvoiceSignature.h"
#include "printing/screens/ActivityShippingLable.h"
#include "printing/screens/InvoiceDisplayOptions.h"
#include "printing/screens/ThermalPrint.h"
#include "records/Buy_Sell.h"
#include "ui/Boxes.h"
#include "ui/SaveDialog.h"
#include "ui/ColorPickerDialog.h"
#include "ui/CommonUi.h"
#include "ui/AppFonts.h"
#include "ui/FlowLayout.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/ShareSheet.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// `confirm` names what is saved: pictures of the pages ("Save Image") or else a PDF.
QString systemSavePicker(QWidget *parent, const QString &suggested, const QString &confirm)
{
    return SaveDialog::ask(parent, suggested,
                           confirm == QLatin1String("Save Image") ? QStringLiteral("jpg") : QStringLiteral("pdf"));
}

// Blocks until the dialog is answered; true means the user accepted and the printer carries the
// chosen settings.
bool systemPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Holds the current picker for the whole program, the system one at first. The reference lets
// setSavePicker replace it.
ActivityInvoiceA4::SavePicker &savePicker()
{
    static ActivityInvoiceA4::SavePicker p = &systemSavePicker;
    return p;
}

// Same arrangement as the save picker: printState and askPrint go through whatever function is
// held here.
ActivityInvoiceA4::PrintDialog &printDialog()
{
    static ActivityInvoiceA4::PrintDialog d = &systemPrintDialog;
    return d;
}

// The ending is compared without regard to case: "a.PDF" stays as it is, while "a.v2" becomes
// "a.v2.pdf".
QString withExtension(const QString &path, const QString &extension)
{
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

// Writes the whole file or reports failure; `error` must not be null, since it is written without
// a check.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an existing file of that name as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

// A page at 300 dots per inch: a sheet at its own size, a roll as long as its page.
QImage pagePicture(const PdfPages &pages, int page, const MyPaper::PageFormat &f)
{
    // A roll format carries no height, so the length comes from the page in the PDF.
    if (f.width <= 0 || f.height <= 0)
        return pages.render(page, 300);
    // 595.28 by 841.89 points become 2480 by 3508 pixels. Going by the format instead of the PDF's
    // page keeps the rounding of the page size out of the picture.
    return pages.renderSize(page, QSize(int(std::lround(f.width * 300 / 72)), int(std::lround(f.height * 300 / 72))));
}

QByteArray jpeg(const QImage &page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result is not checked here: callers take an empty array as the sign that encoding
    // failed.
    page.save(&buffer, "JPEG", 90);
    return bytes;
}

// One control of the paper row: 42 units high, its symbol and small grey bold label beside it.
QWidget *bottomControl(QWidget *control, MyIcons::Kind icon, const QString &label)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("bottomControl"));
    box->setFixedHeight(42);
    auto *row = Boxes::row(box, {6, 0, 6, 0}, 4);
    auto *symbol = new QLabel;
    symbol->setPixmap(MyIcons::icon(icon, MyColors::text_gray(), 18).pixmap(18, 18));
    row->addWidget(symbol);
    MyText::Options o;
    o.bold = true;
    o.size = 12;
    o.color = MyColors::text_gray();
    auto *text = new MyText(label, o);
    text->setObjectName(QStringLiteral("controlLabel"));
    row->addWidget(text);
    row->addWidget(control);
    return box;
}

QToolButton *colorCircle(const QString &name, const QColor &color, std::function<void()> onTap)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    // The border radius of 13 is half of this side, which makes the button round; change them
    // together.
    b->setFixedSize(26, 26);
    b->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:2px solid %2;border-radius:13px;}")
                         .arg(color.name(), MyColors::text_gray().name()));
    // The button is also the context object, so the connection goes when the button does.
    QObject::connect(b, &QToolButton::clicked, b, std::move(onTap));
    return b;
}

QToolButton *symbolButton(const QString &name, MyIcons::Kind icon, const QString &hint, std::function<void()> onTap)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(MyIcons::icon(icon, MyColors::text_black(), 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 40);
    b->setAutoRaise(true);
    QObject::connect(b, &QToolButton::clicked, b, std::move(onTap));
    return b;
}

// The order has to match the entries of the paper choice in paperRow, because the chosen index is
// looked up here. The texts are the values stored as the paper type.
const QStringList &paperTypes()
{
    static const QStringList t{QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("8cm"),
                               QStringLiteral("5cm")};
    return t;
}

} // namespace

// --- The preview ---

InvoicePreview::InvoicePreview(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("invoicePreview"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Pages are drawn to fit the viewport's width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("previewPages"));
    m_column->setAttribute(Qt::WA_StyledBackground);
    // The rule names the column's object, so the background does not spread to the labels inside
    // it.
    m_column->setStyleSheet(QStringLiteral("#previewPages{background:%1;}").arg(MyColors::bg_gray().name()));
    Boxes::column(m_column, {20, 12, 20, 12}, 12);
    setWidget(m_column);
}

// With a PDF the given error is dropped. Without one the error text takes the place of the pages,
// and an empty text leaves the preview blank.
void InvoicePreview::setDocument(const std::optional<QByteArray> &pdf, const QString &error)
{
    ++m_refreshes;
    m_pdf = pdf.value_or(QByteArray());
    m_error = pdf ? QString() : error;
    m_renderedWidth = -1;
    render();
}

QString InvoicePreview::errorText() const { return m_error; }

void InvoicePreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Only a change of width needs new pictures; a change of height just shows more or less of the
    // column. The drawing waits for the next turn of the event loop, and the width is checked
    // again there, so several resizes in a row end in one drawing at the final width.
    if (viewport()->width() != m_renderedWidth)
        QTimer::singleShot(0, this, [this] {
            if (viewport()->width() != m_renderedWidth)
                render();
        });
}

void InvoicePreview::render()
{
    auto *col = static_cast<QVBoxLayout *>(m_column->layout());
    // takeAt hands over the item, so both it and its widget are deleted here. The stretch at the
    // end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = col->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Noted before the early returns, so an error text or an unreadable PDF is not drawn again by
    // each resize event.
    m_renderedWidth = viewport()->width();
    m_pages = 0;
    if (!m_error.isEmpty() || m_pdf.isEmpty()) {
        MyText::Options o;
        o.align = Qt::AlignCenter;
        o.color = MyColors::text_black();
        auto *t = new MyText(m_error, o);
        t->setObjectName(QStringLiteral("previewError"));
        t->setWordWrap(true);
        col->addWidget(t);
        col->addStretch();
        return;
    }
    PdfPages pages;
    if (!pages.load(m_pdf))
        return;
    m_pages = pages.pageCount();
    const qreal ratio = devicePixelRatioF();
    // The 40 is the column's left and right margin of 20 each: a viewport of 800 leaves 760. The
    // lower bound keeps a page drawable while the window is very narrow or not laid out yet.
    const int width = std::max(100, m_renderedWidth - 40);
    for (int i = 0; i < m_pages; ++i) {
        // A narrow roll keeps about its printed size instead of filling a wide window.
        const int shown = std::min(width, int(pages.pageSize(i).width() * 1.6));
        // Drawn in device pixels and then marked with the ratio, so it is sharp at its logical
        // size. A roll page 226 points wide shows at 226 * 1.6 = 361, and at ratio 2 it is drawn
        // 722 pixels wide.
        QImage page = pages.renderWidth(i, int(shown * ratio));
        page.setDevicePixelRatio(ratio);
        auto *l = new QLabel;
        l->setObjectName(QStringLiteral("previewPage"));
        l->setAlignment(Qt::AlignCenter);
        l->setPixmap(QPixmap::fromImage(page));
        col->addWidget(l);
    }
    col->addStretch();
}

// --- The screen ---

ActivityInvoiceA4::ActivityInvoiceA4(const ScreenHooks::Args &args, QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, QStringLiteral("ActivityInvoiceA4"));
    setFocusPolicy(Qt::StrongFocus);
    m_printNow = args.value(QStringLiteral("print_at_once")).toBool();
    // Printed at once, the data outlives the screen: it prints when loaded, then goes.
    m_state = new MState(m_printNow ? nullptr : this);
    m_state->buySellId = args.value(QStringLiteral("buy_sell_id")).toLongLong();
    m_state->backBuySellId = args.value(QStringLiteral("back_buy_sell_id")).toLongLong();
    m_state->preInvoiceId = args.value(QStringLiteral("pre_invoice_id")).toLongLong();
    m_state->printNow = m_printNow;
    m_state->havale = args.value(QStringLiteral("delivery_note")).toBool();
    // The callback holds the screen itself, which is why the print-at-once path clears it before
    // the state outlives the screen.
    m_state->showWait = [this](const QString &text) { Common::wait(this, text, false); };
    m_state->dismissWait = [] { Common::dismissWait(); };

    m_col = Boxes::column(this, {0, 0, 0, 0}, 0);

    if (m_printNow) {
        if (m_state->havale)
            m_state->showInvoicePaymentDetails = false;
        // The callback below takes this local pointer and not the screen, which is gone by the
        // time loading may finish.
        MState *state = m_state;
        m_state->showWait = {};
        m_state->dismissWait = {};
        m_state->initState([state] {
            // Once, from the whole document; the state goes after the dialog.
            if (state->property("printed").toBool())
                return;
            // Marked before the dialog opens: a modal dialog runs its own event loop, in which
            // this callback could arrive again and print twice.
            state->setProperty("printed", true);
            if (state->havale)
                state->showInvoicePaymentDetails = false;
            // The host window is the dialog's parent, because this screen is closing.
            printState(*state, Common::hostWindow());
            // Nothing else owns the state now. Deletion waits for the event loop, since this runs
            // inside the state's own callback.
            state->deleteLater();
        });
        // From here the state belongs to its callback. The null pointer makes build, startPrint
        // and saveAsPdf return at once on this screen.
        m_state = nullptr;
        m_col->addWidget(Common::loading_screen(QString()), 1);
        QPointer<ActivityInvoiceA4> self(this);
        // The screen is still being constructed and not yet opened as a page, so closing waits for
        // the next turn of the event loop. The guarded pointer covers a screen that went earlier.
        QTimer::singleShot(0, this, [self] {
            if (self)
                Common::closePage(self);
        });
        return;
    }

    // The title depends on the invoice ids, so this comes after they are copied into the state.
    PageLook::printHead(
        m_col, this, title(), QStringLiteral("printBar"), [this] { startPrint(); }, [this] { saveAsPdf(); });
    // Preview and panel each get a layout of their own, so either can be replaced without changing
    // their order on the screen.
    m_previewSlot = new QVBoxLayout;
    m_col->addLayout(m_previewSlot, 1);
    m_panelSlot = new QVBoxLayout;
    m_col->addLayout(m_panelSlot);

    // Connected before loading starts, so a rebuild signalled during initState is not missed. The
    // direct build below fills the screen even when no signal comes.
    connect(m_state, &MState::rebuild, this, &ActivityInvoiceA4::build);
    m_state->initState();
    build();
}

ActivityInvoiceA4::~ActivityInvoiceA4() = default;

MyPopupDialog *ActivityInvoiceA4::optionsDialog() const { return m_options; }

// Registers this screen under its name, then the settings, signature and label screens.
// openInvoiceSettings opens its screen by name, so this has to run before it is used.
void ActivityInvoiceA4::install()
{
    ScreenHooks::set(QStringLiteral("ActivityInvoiceA4"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityInvoiceA4(args), std::move(onClose));
                     });
    ActivityInvoiceSettings::install();
    ActivityInvoiceSignature::install();
    ActivityShippingLable::install();
}

// Replaces the picker for the whole program, not for one screen. An empty function brings the
// system dialog back.
void ActivityInvoiceA4::setSavePicker(SavePicker picker)
{
    savePicker() = picker ? std::move(picker) : SavePicker(&systemSavePicker);
}

// Gives other screens the same picker as this one. An empty path means the user cancelled.
QString ActivityInvoiceA4::askSavePath(QWidget *parent, const QString &suggestedName, const QString &confirm)
{
    return savePicker()(parent, suggestedName, confirm);
}

bool ActivityInvoiceA4::askPrint(QPrinter &printer, QWidget *parent) { return printDialog()(printer, parent); }

QString ActivityInvoiceA4::withExtension(const QString &path, const QString &extension)
{
    // The leading colons select the file's own function; without them the method would call
    // itself.
    return ::withExtension(path, extension);
}

bool ActivityInvoiceA4::writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return ::writeFile(path, bytes, error);
}

// An empty function restores the system print dialog, as with the save picker.
void ActivityInvoiceA4::setPrintDialog(PrintDialog dialog)
{
    printDialog() = dialog ? std::move(dialog) : PrintDialog(&systemPrintDialog);
}

QString ActivityInvoiceA4::shareFolder()
{
    // Private to this run: nobody else can plant a link under the pages' fixed names.
    static QTemporaryDir dir;
    // The folder is made on the first call and removed when the program ends, so shared pictures
    // stay readable for the receiving program until then.
    return dir.path();
}

QString ActivityInvoiceA4::title() const
{
    if (!m_state)
        return {};
    // A stored invoice id wins: the pre-invoice title needs buySellId below 1 and a positive
    // preInvoiceId.
    return m_state->buySellId < 1 && m_state->preInvoiceId > 0 ? QStringLiteral("چاپ پیش‌فاکتور")
                                                               : QStringLiteral("چاپ فاکتور");
}

// Decides whether margin, orientation, template and colours are offered. A6 counts as a sheet
// although the paper choice does not list it.
bool ActivityInvoiceA4::isLargePaper() const
{
    const QString &t = m_state->paper.paperType;
    return t == QLatin1String("A4") || t == QLatin1String("A5") || t == QLatin1String("A6");
}

// The start of a suggested file name: the other party's name, or "Invoice_" when the invoice is
// not stored or the name is blank.
QString ActivityInvoiceA4::getPreName() const
{
    if (m_state->buySellId <= 0)
        return QStringLiteral("Invoice_");
    // The shop's side of an invoice is -1, so the larger id is the other party: seller -1 and
    // buyer 57 give 57.
    const qint64 other =
        std::max(Buy_Sell::get_seller_id(m_state->buySellId), Buy_Sell::get_buyer_id(m_state->buySellId));
    const QString name = Person::getName(other).trimmed();
    return name.isEmpty() ? QStringLiteral("Invoice_") : Common::validateFileName(name);
}

// Makes a fresh PDF from the present state for saving and sharing. A failure is reported here, so
// callers just stop when nothing comes back.
std::optional<QByteArray> ActivityInvoiceA4::document()
{
    // A delivery note goes out without payment details. The flag is put back before each use
    // because the state can be reloaded in between.
    if (m_state->havale)
        m_state->showInvoicePaymentDetails = false;
    QString error;
    auto pdf = m_state->getLargeInvoice(&error);
    if (!pdf)
        reportFailure(QStringLiteral("invoice document"), error);
    return pdf;
}

void ActivityInvoiceA4::reportFailure(const QString &what, const QString &error)
{
    ErrorReporter::report(what + QStringLiteral(": ") + error);
}

// Runs after each change and each rebuild signal. The preview is refreshed first, then the panel
// is made anew, because which controls it holds depends on the paper type and the template.
void ActivityInvoiceA4::build()
{
    if (!m_state)
        return;
    ++m_builds;
    if (m_state->havale)
        m_state->showInvoicePaymentDetails = false;
    refreshPreview();

    if (m_panel)
        delete m_panel;
    auto *panel = new QWidget;
    m_panel = panel;
    panel->setObjectName(QStringLiteral("printPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#printPanel{background:%1;}").arg(MyColors::bg_light().name()));
    auto *col = Boxes::column(panel, {8, 8, 8, 8}, 8);
    // Asked again on each build, so the strip goes once a shop name has been saved in the
    // settings.
    if (QWidget *notice = sellerNotice())
        col->addWidget(notice);
    col->addWidget(paperRow());
    col->addWidget(buttons());
    m_panelSlot->addWidget(panel);
}

namespace {
// Closed once, the notice stays away until the program starts again.
bool g_sellerNoticeClosed = false;
} // namespace

// The name alone decides, although the notice also mentions phone and address. A name of spaces
// counts as missing.
bool ActivityInvoiceA4::sellerDetailsMissing()
{
    return Settings::getString(QStringLiteral("seller_name")).trimmed().isEmpty();
}

// The flag lasts for the whole run, so a test that closed the notice would otherwise hide it from
// the next one.
void ActivityInvoiceA4::resetSellerNoticeForTests() { g_sellerNoticeClosed = false; }

QWidget *ActivityInvoiceA4::sellerNotice()
{
    // The shop's own block of the page (the seller of a sale, the buyer of a purchase) comes from
    // the invoice settings alone: while its name is not set the block prints empty.
    if (g_sellerNoticeClosed || !sellerDetailsMissing())
        return nullptr;
    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("sellerNotice"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(
        QStringLiteral("#sellerNotice{background:%1;border-radius:8px;}").arg(MyColors::bg_white().name()));
    auto *row = Boxes::row(strip, {10, 6, 6, 6}, 8);
    auto *text = new QLabel(QStringLiteral("نام، تلفن و نشانی فروشگاه در تنظیمات فاکتور ثبت نشده است و در "
                                           "فاکتور خالی چاپ می‌شود."));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(AppFonts::font(12));
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    text->setPalette(pal);
    row->addWidget(text, 1);
    QPointer<ActivityInvoiceA4> self(this);
    PageLook::button(row, PageLook::call(this, &ActivityInvoiceA4::openInvoiceSettings),
                     QStringLiteral("تنظیمات فاکتور"), 4, MyIcons::Kind::Settings,
                     QStringLiteral("sellerNoticeSettings"));
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("sellerNoticeClose"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral("بستن"));
    close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_gray(), 18));
    connect(close, &QToolButton::clicked, this, [self, strip] {
        // Set before the strip goes, so the next build does not bring the notice back.
        g_sellerNoticeClosed = true;
        // Hidden at once but deleted later, because the clicked button is a child of the strip and
        // its signal is still being handled.
        strip->hide();
        strip->deleteLater();
    });
    row->addWidget(close);
    return strip;
}

void ActivityInvoiceA4::refreshPreview()
{
    if (m_state->havale)
        m_state->showInvoicePaymentDetails = false;
    QString error;
    // A failure here is shown in the preview in place of the pages and is not sent to the error
    // reporter, unlike in document().
    const auto pdf = m_state->getLargeInvoice(&error);
    // The preview widget is replaced when the font or its size changes. For other changes the same
    // widget stays and just takes the new PDF.
    const QString key = m_state->invoiceFontAsset + QLatin1Char('-') + m_state->invoiceFontSize;
    if (!m_preview || key != m_previewKey) {
        delete m_preview;
        m_preview = new InvoicePreview;
        m_previewKey = key;
        m_previewSlot->addWidget(m_preview);
    }
    m_preview->setDocument(pdf, error);
}

// A one-line strip that scrolls sideways when the window is too narrow for its controls. On a roll
// it holds the paper choice alone.
QWidget *ActivityInvoiceA4::paperRow()
{
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("paperRow"));
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    area->setFixedHeight(50);
    auto *host = new QWidget;
    auto *row = Boxes::row(host, {0, 0, 0, 0}, 6);
    // With its twin at the end of the row, this stretch keeps the controls centred.
    row->addStretch();
    QPointer<ActivityInvoiceA4> self(this);

    // A stored type outside the list, such as A6, gives index -1, so no entry matches it.
    auto *paper = PageLook::plainChoice(QStringLiteral("paper"),
                                        {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("پرینتر 8 سانتی"),
                                         QStringLiteral("پرینتر 5 سانتی")},
                                        int(paperTypes().indexOf(m_state->paper.paperType)));
    // An index outside the list yields an empty text, which setPaperType ignores.
    connect(paper, &QComboBox::activated, this, [this](int i) { setPaperType(paperTypes().value(i)); });
    row->addWidget(bottomControl(paper, MyIcons::Kind::LongReceipt, QStringLiteral("کاغذ")));

    if (isLargePaper()) {
        QStringList margins;
        // The entries run from 0 to 19, so the chosen index is itself the margin. A stored margin
        // of 25 shows as 19 but keeps its value until the user picks another.
        for (int i = 0; i < 20; ++i)
            margins << Common::enToFa(QString::number(i));
        auto *margin =
            PageLook::plainChoice(QStringLiteral("margin"), margins, std::clamp(int(m_state->margin), 0, 19));
        QFont bold = margin->font();
        bold.setBold(true);
        margin->setFont(bold);
        connect(margin, &QComboBox::activated, this, [this](int i) { setMargin(i); });
        row->addWidget(bottomControl(margin, MyIcons::Kind::AspectRatio, QStringLiteral("حاشیه")));

        // The state counts from 1, landscape 1 and portrait 2, while the list counts from 0; hence
        // i + 1 on a choice. A stored value other than 2 shows as landscape.
        auto *orientation =
            PageLook::plainChoice(QStringLiteral("orientation"), {QStringLiteral("افقی"), QStringLiteral("عمودی")},
                                  m_state->paper.paperOriation == 2 ? 1 : 0);
        connect(orientation, &QComboBox::activated, this, [this](int i) { setOrientation(i + 1); });
        row->addWidget(bottomControl(orientation, MyIcons::Kind::Rotate, QStringLiteral("جهت")));

        // The template number equals the list index. A stored number out of range shows the
        // nearest entry, and the state is not altered.
        auto *theme = PageLook::plainChoice(
            QStringLiteral("template"), {QStringLiteral("قالب ۱"), QStringLiteral("قالب ۲"), QStringLiteral("قالب ۳")},
            std::clamp(m_state->selectedTheme, 0, 2));
        connect(theme, &QComboBox::activated, this, [this](int i) { setTemplate(i); });
        row->addWidget(bottomControl(theme, MyIcons::Kind::GridView, QStringLiteral("قالب")));

        // Template 0 has no colours to choose, and setThemeColor refuses it as well.
        if (m_state->selectedTheme != 0) {
            auto *circles = new QWidget;
            auto *pair = Boxes::row(circles, {0, 0, 0, 0}, 4);
            pair->addWidget(colorCircle(QStringLiteral("color1"), m_state->themeColor1, [self] {
                if (self)
                    self->pickThemeColor(1);
            }));
            pair->addWidget(colorCircle(QStringLiteral("color2"), m_state->themeColor2, [self] {
                if (self)
                    self->pickThemeColor(2);
            }));
            row->addWidget(bottomControl(circles, MyIcons::Kind::Palette, QStringLiteral("رنگ")));
        }
    }
    row->addStretch();
    area->setWidget(host);
    return area;
}

QWidget *ActivityInvoiceA4::buttons()
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("printButtons"));
    auto *flow = new FlowLayout(host, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    QPointer<ActivityInvoiceA4> self(this);
    // Turns a method into a callback that does nothing once the screen is gone. It fits methods
    // without arguments or result; saveAsPdf has both and so gets a lambda of its own below.
    const auto run = [self](void (ActivityInvoiceA4::*f)()) {
        return [self, f] {
            if (self)
                (self.data()->*f)();
        };
    };
    flow->addWidget(symbolButton(QStringLiteral("share"), MyIcons::Kind::Share,
                                 QStringLiteral("اشتراک‌گذاری"), run(&ActivityInvoiceA4::shareInvoice)));
    flow->addWidget(symbolButton(QStringLiteral("saveJpg"), MyIcons::Kind::AddPhoto, QStringLiteral("ذخیره JPG"),
                                 run(&ActivityInvoiceA4::saveAsJpg)));
    flow->addWidget(symbolButton(QStringLiteral("savePdf"), MyIcons::Kind::Save, QStringLiteral("ذخیره PDF"), [self] {
        if (self)
            self->saveAsPdf();
    }));
    PageLook::button(flow, run(&ActivityInvoiceA4::morePopup), QStringLiteral("تنظیمات نمایش"), 4, MyIcons::Kind::Eye,
                     QStringLiteral("displayOptions"));
    PageLook::button(flow, run(&ActivityInvoiceA4::openInvoiceSettings), QStringLiteral("تنظیمات فاکتور"), 4,
                     MyIcons::Kind::Settings, QStringLiteral("invoiceSettings"));
    // Thermal printing is offered for the two roll widths alone. The panel is rebuilt when the
    // paper changes, so the button comes and goes with the choice.
    if (!isLargePaper()
        && (m_state->paper.paperType == QLatin1String("8cm") || m_state->paper.paperType == QLatin1String("5cm")))
        PageLook::button(
            flow,
            [self] {
                if (self)
                    ThermalPrint::thermalPrintPopup(self);
            },
            QStringLiteral("چاپ حرارتی"), 4, MyIcons::Kind::LongReceipt, QStringLiteral("thermalPrint"));
    PageLook::button(flow, run(&ActivityInvoiceA4::startPrint), QStringLiteral("چاپ") + QStringLiteral(" (Ctrl+P) "), 3,
                     MyIcons::Kind::Print, QStringLiteral("print"));
    return host;
}

// --- Paper row changes ---

void ActivityInvoiceA4::setPaperType(const QString &type)
{
    // An empty type would be stored and leave the next start without a known paper.
    if (type.isEmpty())
        return;
    m_state->paper.paperType = type;
    MyPreferences::getPrefrences().setString(InvoicePrefKeys::selectedPaperSize(), type);
    build();
}

// Takes the index of the margin list as the margin. It is stored before the rebuild, as in the
// neighbouring setters, so the choice is kept even if the new document cannot be made.
void ActivityInvoiceA4::setMargin(int margin)
{
    m_state->margin = Test::tDouble(QString::number(margin));
    MyPreferences::getPrefrences().setDouble(InvoicePrefKeys::margin(), m_state->margin);
    build();
}

// Expects the state's own numbers, 1 or 2, and not the index of the list.
void ActivityInvoiceA4::setOrientation(int orientation)
{
    m_state->paper.paperOriation = orientation;
    MyPreferences::getPrefrences().setInt(InvoicePrefKeys::selectedPaperOriation(), orientation);
    build();
}

void ActivityInvoiceA4::setTemplate(int theme)
{
    m_state->selectedTheme = theme;
    MyPreferences::getPrefrences().setInt(InvoicePrefKeys::selectedTheme(), theme);
    // Colours are kept per template, so they are read again after the number changes and before
    // the page is drawn.
    m_state->loadColors();
    build();
}

// Opens the picker on the present colour; 1 means the first colour and any other number the
// second. The result can come after the screen is closed, hence the guarded pointer.
void ActivityInvoiceA4::pickThemeColor(int which)
{
    QPointer<ActivityInvoiceA4> self(this);
    MyColors::color_picker(this, which == 1 ? m_state->themeColor1 : m_state->themeColor2,
                           [self, which](const QString &hex) {
                               if (self)
                                   self->setThemeColor(which, hex);
                           });
}

void ActivityInvoiceA4::setThemeColor(int which, const QString &hex)
{
    // Just these two templates have stored colours; for others the call changes nothing.
    if (m_state->selectedTheme != 1 && m_state->selectedTheme != 2)
        return;
    bool ok = false;
    // The last six digits are the colour, so both "#3366aa" and "ff3366aa" give 3366aa. Text that
    // is not hexadecimal leaves the old colour.
    const quint32 rgb = hex.right(6).toUInt(&ok, 16);
    if (!ok)
        return;
    // The top byte is forced to ff, so a picked transparency is dropped and the colour is opaque.
    const QColor color = QColor::fromRgb(rgb | 0xff000000u);
    (which == 1 ? m_state->themeColor1 : m_state->themeColor2) = color;
    // The second colour of template 1 goes under invoice_theme_color_2_1, so each template keeps
    // its own pair.
    const QString key = QStringLiteral("invoice_theme_color_%1_%2").arg(which == 1 ? 1 : 2).arg(m_state->selectedTheme);
    // Stored through a 64-bit number, so the opaque alpha does not turn the value negative: white
    // is 4294967295.
    Settings::setInt(key, qint64(rgb | 0xff000000u));
    m_state->loadColors();
    build();
}

// --- Print ---

void ActivityInvoiceA4::printState(MState &state, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Document"));
    const MyPaper::PageFormat f = state.paper.getPageFromat();
    // A roll has no length of its own: the dialog starts at a long strip of its width.
    const QSizeF points(f.width, f.height > 0 ? f.height : f.width * 10);
    // The format's width and height are taken as they are, with no turn and no printer margins on
    // top. A roll 226 points wide starts as a page 2260 long.
    printer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    // Cancelling is not an error: nothing is printed or reported.
    if (!printDialog()(printer, parent))
        return;
    QString error;
    // The pages are painted straight on the printer; the preview's PDF is not reused.
    if (!state.paintLargeInvoice(printer, &error))
        ErrorReporter::report(QStringLiteral("invoice print: ") + error);
}

// Without a state, as on a screen that prints at once, there is nothing to do.
void ActivityInvoiceA4::startPrint()
{
    if (!m_state)
        return;
    if (m_state->havale)
        m_state->showInvoicePaymentDetails = false;
    printState(*m_state, this);
}

// --- Save and share ---

std::optional<QString> ActivityInvoiceA4::saveAsPdf(bool saveAsTemp)
{
    if (!m_state)
        return std::nullopt;
    // The place is asked for before the document is made, so cancelling costs no layout work. The
    // suggested name ends with the time of export.
    const QString chosen =
        savePicker()(this, getPreName() + MyDate::currentDateTimeForExport(), QStringLiteral("Save PDF"));
    if (chosen.isEmpty())
        return std::nullopt;
    const auto pdf = document();
    if (!pdf)
        return std::nullopt;
    // The returned path is this one with its extension, so a caller opens the file that was really
    // written.
    const QString path = withExtension(chosen, QStringLiteral(".pdf"));
    QString error;
    if (!writeFile(path, *pdf, &error)) {
        reportFailure(QStringLiteral("invoice PDF"), error);
        return std::nullopt;
    }
    // saveAsTemp silences the success message and nothing more: the file still goes where the user
    // chose and stays there.
    if (!saveAsTemp)
        MyPopup::message(QStringLiteral("ذخیره PDF"),
                         {.desc = QStringLiteral("ذخیره PDF با موفقیت انجام شد."), .title_icon = MyIcons::Kind::Check});
    return path;
}

void ActivityInvoiceA4::saveAsJpg()
{
    Common::wait(this, QString(), false);
    const auto pdf = document();
    PdfPages pages;
    QString error;
    if (!pdf || !pages.load(*pdf, &error)) {
        Common::dismissWait();
        // When the document itself failed, document() has already reported it; this covers a PDF
        // that could not be read back.
        if (pdf)
            reportFailure(QStringLiteral("invoice pictures"), error);
        return;
    }
    QPointer<ActivityInvoiceA4> self(this);
    for (int i = 0; i < pages.pageCount(); ++i) {
        // One page picture at a time, finished before the next is drawn.
        const QByteArray bytes = jpeg(pagePicture(pages, i, m_state->paper.getPageFromat()));
        // Without a party name, invoice 12 with three pages suggests Invoice_12, Invoice_12_2 and
        // Invoice_12_3. The user is asked once for each page.
        QString name = getPreName() + QString::number(m_state->buySellId);
        if (i > 0)
            name += QLatin1Char('_') + QString::number(i + 1);
        const QString chosen = savePicker()(this, name, QStringLiteral("Save Image"));
        Common::dismissWait();
        // The screen may have been closed while the picker was open, so this is checked before its
        // members are used again.
        if (!self)
            return;
        // Cancelling one page stops the rest without the success message; pages saved before it
        // stay on disk.
        if (chosen.isEmpty())
            return;
        if (bytes.isEmpty() || !writeFile(withExtension(chosen, QStringLiteral(".jpg")), bytes, &error)) {
            reportFailure(QStringLiteral("invoice pictures"), bytes.isEmpty() ? QStringLiteral("no JPEG") : error);
            return;
        }
    }
    MyPopup::message(QStringLiteral("ذخیره تصویر"),
                     {.desc = QStringLiteral("ذخیره تصویر با موفقیت انجام شد."), .title_icon = MyIcons::Kind::Check});
    Common::dismissWait();
}

void ActivityInvoiceA4::shareInvoice()
{
    QPointer<ActivityInvoiceA4> self(this);
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("فایل تصویری"), .icon = MyIcons::Kind::AddPhoto, .onClick = [self] {
                     if (self)
                         self->shareAsJpg();
                 }});
    rows.append({.title = QStringLiteral("فایل PDF"), .icon = MyIcons::Kind::Save, .onClick = [self] {
                     if (self)
                         self->shareAsPdf();
                 }});
    // The list is remembered so that the two share methods can close it when they are done.
    m_shareList = MyPopup::listAlert(
        rows, {.title = QStringLiteral("اشتراک‌گذاری بصورت: "), .title_icon = MyIcons::Kind::Share});
}

void ActivityInvoiceA4::shareAsPdf()
{
    // Sharing a PDF asks for a place to save it first, and the file remains there afterwards.
    const std::optional<QString> file = saveAsPdf(true);
    if (file)
        ShareSheet::shareFile(this, *file, QStringLiteral(" "), QStringLiteral(" "));
    // Runs after a cancelled or failed save as well, so the list does not stay open. The cast
    // gives null when the list has already gone.
    if (auto *list = qobject_cast<MyPopupDialog *>(m_shareList.data()))
        list->dismiss();
}

void ActivityInvoiceA4::shareAsJpg()
{
    const auto pdf = document();
    PdfPages pages;
    QString error;
    // Used on each way out, so the list closes on failure as well as before sharing.
    const auto closeList = [this] {
        if (auto *list = qobject_cast<MyPopupDialog *>(m_shareList.data()))
            list->dismiss();
    };
    if (!pdf || !pages.load(*pdf, &error)) {
        if (pdf)
            reportFailure(QStringLiteral("invoice pictures"), error);
        closeList();
        return;
    }
    QStringList files;
    const QString id = QString::number(m_state->buySellId);
    for (int i = 0; i < pages.pageCount(); ++i) {
        // Invoice 12 with two pages gives Invoice_12.jpg and Invoice_12_2.jpg. The names are
        // fixed, so sharing again overwrites the earlier pictures.
        const QString name = QStringLiteral("Invoice_") + id
                             + (i > 0 ? QLatin1Char('_') + QString::number(i + 1) : QString()) + QStringLiteral(".jpg");
        const QString path = QDir::toNativeSeparators(QDir(shareFolder()).filePath(name));
        const QByteArray bytes = jpeg(pagePicture(pages, i, m_state->paper.getPageFromat()));
        // A failure at one page shares none of them, so the receiver does not get an incomplete
        // invoice.
        if (bytes.isEmpty() || !writeFile(path, bytes, &error)) {
            reportFailure(QStringLiteral("invoice pictures"), bytes.isEmpty() ? QStringLiteral("no JPEG") : error);
            closeList();
            return;
        }
        files << path;
    }
    closeList();
    ShareSheet::shareFiles(this, files, QStringLiteral(" "), QStringLiteral(" "));
}

// --- Options and settings ---

void ActivityInvoiceA4::morePopup()
{
    QString error;
    // The fonts have to be loaded before the options open; on failure the reason is reported and
    // the dialog stays closed.
    if (!m_state->_ensureInvoiceFontLoaded(&error)) {
        reportFailure(QStringLiteral("invoice fonts"), error);
        return;
    }
    m_options = InvoiceDisplayOptions::open(this);
}

void ActivityInvoiceA4::openInvoiceSettings()
{
    QPointer<ActivityInvoiceA4> self(this);
    // The callback runs when the settings screen closes. Logo, stamp and state are read again
    // before the rebuild, so the new page shows what was changed there; a screen closed meanwhile,
    // or one without a state, is skipped.
    ScreenHooks::open(QStringLiteral("ActivityInvoiceSettings"), {}, [self] {
        if (!self || !self->m_state)
            return;
        self->m_state->loadLogoStamp();
        self->m_state->load();
        self->build();
    });
}
