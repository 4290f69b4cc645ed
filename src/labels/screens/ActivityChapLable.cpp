/*
 * Turns a list of item keys and a label profile into one PDF, shows it, and sends that PDF to a
 * printer, a file, JPEG pictures or the share sheet; the thermal path has its own PDF. The
 * constructor restores the user's profile and draws at once, then a queued load asks for missing
 * online links and draws again. Choosing items or a profile changes m_state and then calls build,
 * which goes through getPdf. There the document is kept under a text key, so preview, print and
 * save share one result until the key changes. Callbacks that may outlive the screen hold a
 * QPointer and stop when it is null.
 */
#include "labels/screens/ActivityChapLable.h"
#include "labels/screens/PrintPageFrame.h"

#include "core/Common.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "labels/LableThermalPrinter.h"
#include "labels/PaperPresets.h"
#include "labels/screens/LablePagesPreview.h"
#include "lists/screens/ActivitySelect.h"
#include "printing/PdfPages.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "product/Product.h"
#include "product/screens/ActivitySelectProduct.h"
#include "product/screens/ActivityViewProduct_normal.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"
#include "ui/ShareSheet.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

QByteArray chapLableJpeg(const QImage &page) { return PrintPageFrame::jpeg(page); }

// The products among the keys whose online link is not stored, in key order.
QList<qint64> chapLableProductsWithoutLink(const QStringList &keys)
{
    // A key such as "product125" loses its word and leaves 125 as the id, while a key without
    // "product" in it is passed over. A product listed twice among the keys comes out twice.
    QList<qint64> out;
    for (const QString &key : keys) {
        if (!key.contains(QLatin1String("product")))
            continue;
        const Product_i p = Product::getInstance(Test::tInt(QString(key).remove(QStringLiteral("product"))));
        // An id of 0 or less marks a product that was not found, and there is no link to ask for
        // then.
        if (p.ID > 0 && p.LINK.isEmpty())
            out << p.ID;
    }
    return out;
}

// Hands out a reference to one static text, so the setter writes through it and shareAsJpg reads
// the same value. Empty means the default folder.
QString &chapLableShareFolder()
{
    static QString folder;
    return folder;
}

} // namespace

// The order matters: m_col comes from the page frame and must exist before build adds the preview
// and the bar to it, and initState must run before build so that the first document already has
// the stored profile and the fonts.
ActivityChapLable::ActivityChapLable(QStringList keys, QWidget *parent)
    : QWidget(parent), m_state(MyPaper(), std::move(keys))
{
    PageLook::prepare(this, QStringLiteral("ActivityChapLable"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ActivityChapLable{background:%1;}").arg(MyColors::bg_light().name()));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    m_title = QStringLiteral("چاپ لیبل کالا");

    m_col = PrintPageFrame::build(
        this, m_title, QStringLiteral("chapLableBar"), [this] { startPrint(); }, [this] { saveAsPdf(); });
    initState();
    build();
}

// The popups are held by QPointer, so one that has already been deleted reads as null here and is
// skipped.
ActivityChapLable::~ActivityChapLable()
{
    // The lists of this screen go with it.
    if (m_shareList)
        m_shareList->dismiss();
    if (m_thermalList)
        m_thermalList->dismiss();
}

LablePagesPreview *ActivityChapLable::preview() const { return m_preview; }
MyPopupDialog *ActivityChapLable::shareList() const { return m_shareList; }
MyPopupDialog *ActivityChapLable::thermalList() const { return m_thermalList; }

void ActivityChapLable::install()
{
    // A missing "keys" argument turns into an empty list, so the screen still opens, with no items
    // chosen.
    ScreenHooks::set(QStringLiteral("ActivityChapLable"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityChapLable(args.value(QStringLiteral("keys")).toStringList()),
                                              std::move(onClose));
                     });
}

// --- The chosen profile ---

QString ActivityChapLable::selectedProfileKey()
{
    // The login name is part of the key, so users who share a computer each keep their own last
    // profile.
    return Login::getLoginUserName() + QStringLiteral("__selectedProductLable");
}

qint64 ActivityChapLable::selectedProfile()
{
    // Held as a number: a `setting_id` is drawn up to about 4.3e9, beyond a 32-bit integer.
    const double v = MyPreferences::getPrefrences().getDouble(selectedProfileKey()).value_or(0);
    // Below 9.0e15 a double still holds whole numbers exactly, so an id such as 4300000000 comes
    // back unchanged. Zero, negative, too large and NaN values fail the comparison and give 0,
    // which means no profile.
    return v >= 1 && v < 9.0e15 ? qint64(v) : 0;
}

void ActivityChapLable::setSelectedProfile(qint64 settingId)
{
    // A negative id is stored as 0, which selectedProfile reads back as no choice.
    MyPreferences::getPrefrences().setDouble(selectedProfileKey(), double(std::max<qint64>(0, settingId)));
}

// --- Start ---

void ActivityChapLable::initState()
{
    const qint64 chosen = selectedProfile();
    if (chosen > 0) {
        // A removed, missing or unreadable row leaves the record defaults, without a word.
        if (std::optional<MyPaper> paper = PaperPresets::read(chosen, PaperPresets::Rows::Live))
            m_state.paper = *paper;
    }
    // The faces are read before the first document, so no preview is set in a stand-in face.
    QString error;
    // A font failure is only logged: the screen opens all the same, and the document shows what
    // can be made without the face.
    if (!m_state.loadFonts(&error))
        qWarning("label fonts: %s", qPrintable(error));
    QPointer<ActivityChapLable> self(this);
    // A zero timer runs once control is back in the event loop, so the window can appear before
    // the links are asked for. With the screen as its context, the timer is dropped if the screen
    // is deleted first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->load();
    });
}

// Ends in the local finish, which marks the screen as loaded and rebuilds it. Finish is reached
// directly when no link is needed, otherwise after the last product in the queue has been
// answered.
void ActivityChapLable::load()
{
    QString error;
    // The font family is part of the document key, so a face that becomes available only now leads
    // to a new document in the rebuild.
    if (!m_state.loadFonts(&error))
        qWarning("label fonts: %s", qPrintable(error));
    QPointer<ActivityChapLable> self(this);
    const auto finish = [self] {
        if (!self)
            return;
        self->m_loaded = true;
        self->build();
    };
    // Without a QR code in the profile the links are not needed for drawing, so no request is
    // made.
    if (!m_state.paper.qr) {
        finish();
        return;
    }
    // The links are asked for one product after another; each answer stores its link in the
    // product's row, where the labels read it.
    auto pending = std::make_shared<QList<qint64>>(chapLableProductsWithoutLink(m_state.items));
    if (pending->isEmpty()) {
        finish();
        return;
    }
    // The wait shown here is taken down in both endings of the chain below: when the queue is
    // empty and when the screen has gone.
    Common::wait(this, QString(), false);
    // The function captures the shared pointer that holds it, so it keeps itself alive between
    // answers. Both endings set it to nullptr to break that cycle; otherwise it would never be
    // freed. Its captures go with it, so nothing but a return may follow.
    auto next = std::make_shared<std::function<void()>>();
    *next = [self, pending, next, finish] {
        if (!self) {
            Common::dismissWait();
            *next = nullptr;
            return;
        }
        if (pending->isEmpty()) {
            Common::dismissWait();
            finish();
            *next = nullptr;
            return;
        }
        // The product leaves the queue before its request starts, so one that yields no link is
        // not asked for again and the chain still moves on.
        const qint64 id = pending->takeFirst();
        // This count is part of documentKey. Without it the rebuild in finish would find the same
        // items and profile and keep the labels drawn before the links came.
        ++self->m_linksFetched;
        // The answer's text is not used, since the labels read the link from the product's row.
        // The next step goes through a zero timer, so the current step has returned before it
        // starts and a long queue does not nest calls.
        ActivityViewProduct_normal::getProductOnlineLink(id, self, [next](const QString &) {
            if (*next)
                QTimer::singleShot(0, [next] {
                    // Tested again because the chain may have ended between the queuing of the
                    // timer and its run.
                    if (*next)
                        (*next)();
                });
        });
    };
    (*next)();
}

// --- The document ---

QString ActivityChapLable::documentKey() const
{
    // Whatever the labels are drawn from has to show up in this text, or getPdf will hand out an
    // outdated document. The items are joined in order, so "product12,sku7" and "sku7,product12"
    // are different documents.
    return MyPaper::encode({m_state.paper}) + u'\n' + m_state.items.join(u',') + u'\n' + m_state.regularFont.family()
           + u'\n' + QString::number(m_linksFetched);
}

// Returns the kept document while the key is the same and makes a new one otherwise. A failure is
// kept too: its message is not empty, so the same failing input is not tried again until the key
// changes.
std::optional<QByteArray> ActivityChapLable::getPdf(QString *error)
{
    const QString key = documentKey();
    // The key contains line breaks and so is never empty, which makes the first call differ from
    // the empty m_pdfKey and build. The second half covers a state with neither a document nor an
    // error.
    if (key != m_pdfKey || (!m_pdf && m_pdfError.isEmpty())) {
        m_pdfKey = key;
        m_pdfError.clear();
        // Raised for failed attempts as well; build compares this count to see whether there is
        // something new to show.
        ++m_documents;
        try {
            m_pdf = m_state.getPdf(&m_pdfError);
        } catch (const std::exception &e) {
            // After an exception the assignment did not happen, so m_pdf still holds the document
            // of the previous key. It is dropped, or the old labels would be returned under the
            // new key.
            m_pdf.reset();
            m_pdfError = QString::fromUtf8(e.what());
        }
        // A missing document must carry a message: callers show it, and an empty one would make
        // the next call build again.
        if (!m_pdf && m_pdfError.isEmpty())
            m_pdfError = QStringLiteral("لیبل ساخته نشد.");
    }
    // Filled from the kept message, so a caller that gets a remembered failure sees the same text
    // as the first one did.
    if (error)
        *error = m_pdfError;
    return m_pdf;
}

// --- The screen ---

void ActivityChapLable::build()
{
    // Refreshes the screen after a change in m_state: the preview is made once and reused, while
    // the bottom bar is made anew because it shows the item count and the profile name.
    ++m_builds;
    // Both values are read before getPdf, which changes them when it makes a document.
    const QString before = m_pdfKey;
    const int documentsBefore = m_documents;
    QString error;
    const std::optional<QByteArray> pdf = getPdf(&error);
    if (!m_preview) {
        m_preview = new LablePagesPreview;
        m_col->addWidget(m_preview, 1);
    }
    // The same document stays as drawn: only a new one is shown anew.
    if (m_documents != documentsBefore || before.isEmpty())
        m_preview->setDocument(pdf, error);
    if (m_bar) {
        m_bar->hide();
        // The change may have started from a button in this bar, so the bar is hidden now and
        // deleted only once the event loop is back in control.
        m_bar->deleteLater();
    }
    m_bar = bottomBar();
    m_col->addWidget(m_bar);
}

// Makes a fresh bar from the current state. Its buttons do not refresh their own texts; a change
// shows up when build replaces the whole bar.
QWidget *ActivityChapLable::bottomBar()
{
    auto [host, outer] = Boxes::namedColumn(QStringLiteral("chapLableBottomBar"), {8, 6, 8, 8}, 6);
    QPointer<ActivityChapLable> self(this);

    // The first row scrolls sideways when the window is too narrow for it.
    auto *rowScroll = new QScrollArea;
    rowScroll->setObjectName(QStringLiteral("chapLableFirstRow"));
    rowScroll->setFrameShape(QFrame::NoFrame);
    // Lets the row grow to the full width of the view, so the stretch at its end can push the
    // buttons to the start side.
    rowScroll->setWidgetResizable(true);
    rowScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rowScroll->viewport()->setAutoFillBackground(false);
    auto *rowHost = new QWidget;
    rowHost->setAutoFillBackground(false);
    auto *row = Boxes::row(rowHost, {0, 0, 0, 0}, 8);
    MyBtn::Options two;
    two.type = 2;
    two.icon = MyIcons::Kind::Cart;
    auto *items = new MyBtn(
        [self] {
            if (self)
                self->pickItems();
        },
        QStringLiteral("کالای انتخابی: ") + Test::bold(QString::number(m_state.items.size())) + QStringLiteral(" مورد"),
        two);
    items->setObjectName(QStringLiteral("items"));
    row->addWidget(items);
    two.icon = MyIcons::Kind::Tag;
    auto *profile = new MyBtn(
        [self] {
            if (self)
                self->pickProfile();
        },
        QStringLiteral("قالب چاپ: ") + Test::bold(m_state.paper.name), two);
    profile->setObjectName(QStringLiteral("profile"));
    row->addWidget(profile);
    // Only a profile stored in a row has an id and can be opened in an editor; the built-in
    // defaults have none. The method editProfile tests the same condition.
    if (m_state.paper.id > 0) {
        two.icon = MyIcons::Kind::Edit;
        auto *edit = new MyBtn(
            [self] {
                if (self)
                    self->editProfile();
            },
            QStringLiteral("ویرایش قالب"), two);
        edit->setObjectName(QStringLiteral("editProfile"));
        row->addWidget(edit);
    }
    row->addStretch();
    rowScroll->setWidget(rowHost);
    // Taken after the buttons are in, so the hint covers them. The extra 14 pixels leave room for
    // the sideways scroll bar, because the vertical one is turned off and could not reveal
    // anything hidden beneath it.
    rowScroll->setFixedHeight(rowHost->sizeHint().height() + 14);
    outer->addWidget(rowScroll);

    // The second row, centred, wraps when too narrow.
    auto *flowHost = new QWidget;
    auto *flow = new FlowLayout(flowHost, 8, 8);
    flow->setCentered(true);
    outer->addWidget(flowHost);
    PrintPageFrame::button(flow, PageLook::call(this, &ActivityChapLable::share), QString(), 4, MyIcons::Kind::Share,
                           QStringLiteral("share"), QStringLiteral("اشتراک‌گذاری"));
    PrintPageFrame::button(
        flow,
        [self] {
            if (self)
                self->saveAsPdf();
        },
        QString(), 4, MyIcons::Kind::Save, QStringLiteral("savePdf"), QStringLiteral("ذخیره PDF"));
    MyBtn::Options thermalOptions;
    thermalOptions.type = 2;
    thermalOptions.icon = MyIcons::Kind::Bluetooth;
    auto *thermal = new MyBtn(
        [self] {
            if (self)
                self->thermalMenu();
        },
        QStringLiteral("چاپ حرارتی"), thermalOptions);
    thermal->setObjectName(QStringLiteral("thermal"));
    flow->addWidget(thermal);
    PrintPageFrame::button(flow, PageLook::call(this, &ActivityChapLable::startPrint),
                           Test::bold(QStringLiteral("چاپ")) + Test::small(QStringLiteral(" (Ctrl+P) ")), 3,
                           MyIcons::Kind::Print, QStringLiteral("print"));
    return host;
}

// The text in what goes to the log only; the user sees the error, or a general sentence when the
// error is empty.
void ActivityChapLable::failed(const QString &what, const QString &error)
{
    qWarning("%s: %s", qPrintable(what), qPrintable(error));
    MyPopup::message(QStringLiteral("خطا"), {.desc = error.isEmpty() ? QStringLiteral("لیبل ساخته نشد.") : error});
}

// --- Items and profile ---

void ActivityChapLable::pickItems()
{
    // The picker ticks and unticks in a list of its own: leaving it without confirming leaves
    // the screen's items as they were.
    auto chosen = std::make_shared<QStringList>(m_state.items);
    QPointer<ActivityChapLable> self(this);
    ActivitySelectProduct::select(
        true,
        [self](const QStringList &keys) {
            // Confirming with nothing ticked changes nothing, so the current labels stay on the
            // screen.
            if (!self || keys.isEmpty())
                return;
            self->m_state.items = keys;
            self->build();
        },
        chosen);
}

void ActivityChapLable::pickProfile()
{
    QPointer<ActivityChapLable> self(this);
    ActivitySelect::Options o;
    o.kind = QStringLiteral("lable_settings");
    o.is_multi_select = false;
    o.onPick = [self](qint64 id) {
        if (self)
            self->chooseProfile(id);
    };
    ActivitySelect::select(std::move(o));
}

void ActivityChapLable::chooseProfile(qint64 settingId)
{
    // A row without a readable profile keeps the current one and the stored choice.
    const std::optional<MyPaper> paper = PaperPresets::read(settingId, PaperPresets::Rows::Any);
    if (!paper)
        return;
    // The profile in use, the stored choice and the screen change together, and only after the row
    // has been read.
    m_state.paper = *paper;
    setSelectedProfile(settingId);
    build();
}

void ActivityChapLable::editProfile()
{
    // Copied, because the profile in m_state may be replaced while the editor is open, and the row
    // to read afterwards is the one that was opened.
    const qint64 id = m_state.paper.id;
    if (id <= 0)
        return;
    // A profile with a layout of its own goes to the designer, any other to the settings form.
    const QString screen = m_state.paper.hasCustomLayout() ? QStringLiteral("ActivityLabelDesigner")
                                                           : QStringLiteral("ActivityLableSetting");
    QPointer<ActivityChapLable> self(this);
    ScreenHooks::open(screen, {{QStringLiteral("setting_id"), id}}, [self, id] {
        if (!self)
            return;
        // The row is read again whenever the editor closes. If it cannot be read, the profile in
        // memory stays; if nothing was changed, the key is the same and the preview is left as
        // drawn.
        if (const std::optional<MyPaper> paper = PaperPresets::read(id, PaperPresets::Rows::Any))
            self->m_state.paper = *paper;
        self->build();
    });
}

// --- Print, save and share ---

bool ActivityChapLable::printPages(const QByteArray &pdf, QPrinter &printer, QString *error)
{
    // Draws each PDF page as a picture over a whole printer page. It stops at the first failure
    // with a message in error, and pages already passed to the printer are not taken back.
    PdfPages pages;
    if (!pages.load(pdf, error))
        return false;
    if (pages.pageCount() == 0) {
        if (error)
            *error = QStringLiteral("چیزی برای چاپ یافت نشد.");
        return false;
    }
    // Puts the origin at the paper's edge instead of the printable area, so the picture covers the
    // whole label.
    printer.setFullPage(true);
    QPainter painter;
    for (int i = 0; i < pages.pageCount(); ++i) {
        // Every page goes at its own size: the printer is given each page's layout in turn.
        const QPageLayout layout(QPageSize(pages.pageSize(i), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                 QPageLayout::Portrait, QMarginsF());
        // The size has to be set before the page starts: before begin for the first page and
        // before newPage for the later ones.
        printer.setPageLayout(layout);
        if (i == 0) {
            if (!painter.begin(&printer)) {
                if (error)
                    *error = QStringLiteral("چاپگر آماده نیست.");
                return false;
            }
        } else if (!printer.newPage()) {
            if (error)
                *error = QStringLiteral("چاپ ناموفق بود.");
            return false;
        }
        // The picture is made at the printer's own resolution within 72 to 300 dpi: 203 stays 203,
        // while 1200 becomes 300, which keeps the image small in memory.
        const double dpi = std::min(300, std::max(72, printer.resolution()));
        const QImage image = pages.render(i, dpi);
        if (image.isNull()) {
            if (error)
                *error = QStringLiteral("چاپ ناموفق بود.");
            painter.end();
            return false;
        }
        // The target is measured in printer pixels, so a picture made at a lower resolution is
        // stretched to fit: at 600 dpi a 300 dpi image is drawn at twice its pixel size.
        painter.drawImage(QRectF(0, 0, printer.width(), printer.height()), image);
    }
    return painter.end();
}

void ActivityChapLable::startPrint()
{
    QString error;
    // The document comes before the dialog, so a failure is reported without first asking for a
    // printer.
    const std::optional<QByteArray> pdf = getPdf(&error);
    if (!pdf) {
        failed(QStringLiteral("label print"), error);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Lable"));
    // When the dialog does not end in a print, the method leaves without a message.
    if (!ActivityInvoiceA4::askPrint(printer, this))
        return;
    if (!printPages(*pdf, printer, &error))
        failed(QStringLiteral("label print"), error);
}

// The file is written either way; saveAsTemp only decides whether the caller gets its path.
std::optional<QString> ActivityChapLable::saveAsPdf(bool saveAsTemp)
{
    const std::optional<QString> path = PrintPageFrame::savePdf(
        this, QStringLiteral("Lable_"), QStringLiteral("label PDF"), [this](QString *error) { return getPdf(error); },
        [this](const QString &what, const QString &error) { failed(what, error); });
    return saveAsTemp ? path : std::nullopt;
}

void ActivityChapLable::share()
{
    // Kept so that the two share actions can close the list after they have done their work.
    m_shareList = PrintPageFrame::shareList(PageLook::call(this, &ActivityChapLable::shareAsJpg),
                                            PageLook::call(this, &ActivityChapLable::shareAsPdf));
}

// The PDF goes through the same saving step as the save button, and after a cancel or a failure
// sharePdf receives no path.
void ActivityChapLable::shareAsPdf() { PrintPageFrame::sharePdf(this, saveAsPdf(true), m_shareList); }

std::optional<QStringList> ActivityChapLable::writePages(const QByteArray &pdf, const QString &folder, QString *error)
{
    PdfPages pages;
    if (!pages.load(pdf, error))
        return std::nullopt;
    QStringList files;
    for (int i = 0; i < pages.pageCount(); ++i) {
        const QString ms = QString::number(QDateTime::currentMSecsSinceEpoch());
        // The first page has no number, and the page at index 1 ends in "_2", so pages written
        // within the same millisecond still get different names.
        const QString name = QStringLiteral("Lable_") + ms
                             + (i > 0 ? QLatin1Char('_') + QString::number(i + 1) : QString()) + QStringLiteral(".jpg");
        const QString path = QDir::toNativeSeparators(QDir(folder).filePath(name));
        // At 300 dpi a label 50 mm wide becomes about 591 pixels (50 / 25.4 * 300).
        const QByteArray bytes = chapLableJpeg(pages.render(i, 300));
        if (bytes.isEmpty()) {
            if (error)
                *error = QStringLiteral("تصویر صفحه ساخته نشد.");
            return std::nullopt;
        }
        if (!ActivityInvoiceA4::writeFile(path, bytes, error))
            return std::nullopt;
        files << path;
    }
    return files;
}

void ActivityChapLable::shareAsJpg()
{
    QString error;
    const std::optional<QByteArray> pdf = getPdf(&error);
    if (!pdf) {
        failed(QStringLiteral("label pictures"), error);
        return;
    }
    // Every page is written before anything is shared: a page that fails shares nothing and
    // leaves the list open.
    const QString folder = chapLableShareFolder().isEmpty() ? ActivityInvoiceA4::shareFolder() : chapLableShareFolder();
    const std::optional<QStringList> files = writePages(*pdf, folder, &error);
    if (!files) {
        failed(QStringLiteral("label pictures"), error);
        return;
    }
    ShareSheet::shareFiles(this, *files, QStringLiteral(" "), QStringLiteral(" "));
    // Closed only after the files have been handed over; the pointer is null when the pictures are
    // shared without the list being open.
    if (m_shareList)
        m_shareList->dismiss();
}

// --- Thermal ---

void ActivityChapLable::thermalMenu()
{
    QPointer<ActivityChapLable> self(this);
    QList<BottomSheetStruct> rows;
    // Read once when the menu opens; the row's title does not follow a printer that connects or
    // drops out while the menu is showing.
    const bool connected = LableThermalPrinter::isConnected();
    rows.append({.title = connected ? QStringLiteral("چاپ روی پرینتر متصل") : QStringLiteral("انتخاب پرینتر و چاپ"),
                 .icon = MyIcons::Kind::Print,
                 .onClick = [self] {
                     if (!self)
                         return;
                     if (self->m_thermalList)
                         self->m_thermalList->dismiss();
                     // The two rows differ only in this flag, which printThermal hands on to the
                     // thermal printer code: false here, true in the row for changing the printer.
                     self->printThermal(false);
                 }});
    rows.append(
        {.title = QStringLiteral("انتخاب/تغییر پرینتر"), .icon = MyIcons::Kind::BluetoothSearch, .onClick = [self] {
             if (!self)
                 return;
             if (self->m_thermalList)
                 self->m_thermalList->dismiss();
             self->printThermal(true);
         }});
    m_thermalList = MyPopup::listAlert(
        rows, {.title = QStringLiteral("چاپ حرارتی / بلوتوث"), .title_icon = MyIcons::Kind::Bluetooth});
}

// An empty folder brings back the default one.
void ActivityChapLable::setShareFolder(const QString &folder) { chapLableShareFolder() = folder; }

// With a preview width of 100 and a label width of 40 the result is 100; with a preview width of 0
// it is 40.
double ActivityChapLable::thermalWidthMm() const
{
    const double preview = m_state.paper.previewSizeMm().width();
    return preview > 0 ? preview : m_state.paper.lableWidth;
}

void ActivityChapLable::printThermal(bool changePrinter)
{
    const double widthMm = thermalWidthMm();
    QString error;
    std::optional<QByteArray> pdf;
    try {
        // Made anew on each call and kept apart from getPdf, so neither the remembered document
        // nor the preview changes.
        pdf = m_state.getThermalPdf(&error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!pdf) {
        failed(QStringLiteral("thermal labels"), error);
        return;
    }
    LableThermalPrinter::printLabels(this, *pdf, changePrinter, widthMm);
}
