/*
 * Shows a receipt voucher for a payment or cheque and lets the user change its paper, margin and
 * orientation before printing, saving or sharing it. Each setter changes m_state and calls build,
 * which makes the document afresh and replaces the bottom bar only when paper or orientation has
 * changed. When the state still needs to know which of two persons the receipt is for, build opens
 * a choice list, and ready holds back the output actions until one is picked. Printing draws
 * straight to the printer through the state, while pictures are rendered from the PDF.
 */
#include "labels/screens/ActivityChapResid.h"
#include "labels/screens/PrintPageFrame.h"

#include "core/Common.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/Test.h"
#include "printing/PdfPages.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyNumberPicker.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/ShareSheet.h"

#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A current of -1 leaves the box with nothing selected, which is what an unknown paper type leads
// to.
QComboBox *residCombo(const QString &name, const QStringList &items, int current)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(current);
    c->setStyleSheet(
        QStringLiteral("QComboBox{background:transparent;color:%2;border:none;"
                       "border-bottom:2px solid %3;padding:2px 6px;}"
                       "QComboBox::drop-down{border:none;width:14px;}"
                       "QComboBox QAbstractItemView{background:%1;color:%2;}")
            .arg(MyColors::bg_white().name(), MyColors::text_black().name(), MyColors::color_attention().name()));
    return c;
}

QByteArray residJpeg(const QImage &page) { return PrintPageFrame::jpeg(page); }

// Decides whether the bar offers margin and orientation: A4 and A5 have them, A6 and the two rolls
// do not.
bool residLargePaper(const QString &type) { return type == QLatin1String("A4") || type == QLatin1String("A5"); }

} // namespace

// An id missing from the arguments becomes 0. The state is made first, because the title shown in
// the frame comes from it.
ActivityChapResid::ActivityChapResid(const ScreenHooks::Args &args, QWidget *parent)
    : QWidget(parent), m_state(args.value(QStringLiteral("pay_recive_id")).toLongLong(),
                               args.value(QStringLiteral("person_id")).toLongLong(),
                               args.value(QStringLiteral("cheque_id")).toLongLong())
{
    PageLook::prepare(this, QStringLiteral("ActivityChapResid"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ActivityChapResid{background:%1;}").arg(MyColors::bg_light().name()));
    setFocusPolicy(Qt::StrongFocus);
    m_title = m_state.title();

    m_col = PrintPageFrame::build(
        this, m_title, QStringLiteral("residBar"), [this] { startPrint(); }, [this] { saveAsPdf(); });
    // The saved settings and the font must be in place before build makes the first document, and
    // m_col must already exist for build to add widgets to.
    initState();
    build();
}

// A dialog that has already been deleted reads as null through its QPointer and is skipped.
ActivityChapResid::~ActivityChapResid()
{
    // The dialogs of this screen go with it.
    if (m_personChoice)
        m_personChoice->dismiss();
    if (m_shareList)
        m_shareList->dismiss();
}

MyPopupDialog *ActivityChapResid::personChoice() const { return m_personChoice; }
MyPopupDialog *ActivityChapResid::shareList() const { return m_shareList; }

void ActivityChapResid::install()
{
    ScreenHooks::set(QStringLiteral("ActivityChapResid"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityChapResid(args), std::move(onClose));
                     });
}

const QStringList &ActivityChapResid::paperTypes()
{
    // The order is tied to the texts of the paper box in bottomBar: the box reports an index and
    // this list turns it into a type, so index 3 is "8cm". A new size has to be added at the same
    // place in both.
    static const QStringList t{QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6"), QStringLiteral("8cm"),
                               QStringLiteral("5cm")};
    return t;
}

void ActivityChapResid::initState()
{
    // Runs directly in the constructor, with no queued second step as on the label screen.
    m_state.readPreferences();
    load();
}

void ActivityChapResid::load()
{
    // Loaded before the first document, so no voucher is set in a stand-in face.
    QString error;
    // A missing font is only logged, and the screen still opens.
    if (!m_state.loadFont(&error))
        qWarning("receipt font: %s", qPrintable(error));
}

// Nothing is remembered here: each call makes the document again from the current state.
// Exceptions become an empty result with their text in error, so callers have one kind of failure
// to handle.
std::optional<QByteArray> ActivityChapResid::getPdf(QString *error) const
{
    try {
        return m_state.getPdf(error);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// Runs after every change of the state. The preview widget is made once and given a new document
// each time; the bar is kept when it still fits.
void ActivityChapResid::build()
{
    ++m_builds;
    QString error;
    const auto pdf = getPdf(&error);
    if (!m_preview) {
        m_preview = new InvoicePreview;
        m_preview->setObjectName(QStringLiteral("residPreview"));
        // The inner page area is found by its object name; if there is none, the preview keeps its
        // own background.
        if (QWidget *pages = m_preview->findChild<QWidget *>(QStringLiteral("previewPages")))
            pages->setStyleSheet(QStringLiteral("#previewPages{background:%1;}").arg(MyColors::bg_light().name()));
        m_col->addWidget(m_preview, 1);
    }
    m_preview->setDocument(pdf, error);
    // The choice is offered only once a document could be made. Later rebuilds may come here
    // again, and askPerson sees to it that a second list is not opened over the first.
    if (pdf && m_state.choosingPerson())
        askPerson();

    // The bar follows the paper and orientation; a margin's change keeps it, so the picker
    // held down goes on counting.
    const QString shape = m_state.paper.paperType + QLatin1Char('/') + QString::number(m_state.paper.paperOriation);
    if (m_bar && shape == m_barShape)
        return;
    m_barShape = shape;
    // The old bar may be the sender of this change: it goes once the change is handled.
    if (m_bar) {
        m_bar->hide();
        m_bar->deleteLater();
    }
    m_bar = bottomBar();
    m_col->addWidget(m_bar);
}

// Builds the controls for the current paper. The set of controls depends on the paper type, which
// is why build replaces the whole bar when that changes.
QWidget *ActivityChapResid::bottomBar()
{
    auto [host, outer] = Boxes::namedColumn(QStringLiteral("residBottomBar"), {8, 0, 8, 8}, 0);
    auto *flowHost = new QWidget;
    auto *flow = new FlowLayout(flowHost, 8, 8);
    flow->setCentered(true);
    outer->addWidget(flowHost);
    QPointer<ActivityChapResid> self(this);

    const QString type = m_state.paper.paperType;
    auto *paper = residCombo(QStringLiteral("paper"),
                             {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6"),
                              QStringLiteral("پرینتر 8 سانتی"), QStringLiteral("پرینتر 5 سانتی")},
                             int(paperTypes().indexOf(type)));
    paper->setToolTip(QStringLiteral("سایز کاغذ"));
    // The activated signal comes only from a choice by the user, so setting the index while the
    // bar is built does not start another rebuild. An index outside the list gives an empty type,
    // which setPaperType ignores.
    connect(paper, &QComboBox::activated, this, [self](int i) {
        if (self)
            self->setPaperType(paperTypes().value(i));
    });
    flow->addWidget(paper);
    auto *gap = new QWidget;
    gap->setFixedSize(10, 1);
    flow->addWidget(gap);

    if (residLargePaper(type)) {
        auto [marginBox, row] = Boxes::namedRow(QStringLiteral("marginControl"), {0, 0, 0, 0}, 4);
        MyText::Options o;
        o.color = MyColors::text_black();
        row->addWidget(new MyText(QStringLiteral("حاشیه: "), o));
        MyNumberPicker::Options po;
        po.isHorizontal = true;
        // The stored margin is cut to a whole number and held within 0 to 40, so 12.7 shows as 12
        // and 55 as 40.
        auto *picker = new MyNumberPicker(
            std::clamp(int(m_state.margin), 0, 40), 40, 0,
            [self](int v) {
                if (self)
                    QTimer::singleShot(0, self, [self, v] {
                        if (self)
                            self->setMargin(v);
                    });
            },
            po);
        picker->setObjectName(QStringLiteral("margin"));
        row->addWidget(picker);
        flow->addWidget(marginBox);

        // The state counts from 1 and the box from 0: orientation 2 selects index 1, the upright
        // entry, and any other value selects index 0. The handler adds 1 to get back.
        auto *orientation = residCombo(QStringLiteral("orientation"), {QStringLiteral("افقی"), QStringLiteral("عمودی")},
                                       m_state.paper.paperOriation == 2 ? 1 : 0);
        connect(orientation, &QComboBox::activated, this, [self](int i) {
            if (self)
                self->setOrientation(i + 1);
        });
        flow->addWidget(orientation);
    }

    PrintPageFrame::button(flow, PageLook::call(this, &ActivityChapResid::share),
                           QStringLiteral("اشتراک‌گذاری"), 4, MyIcons::Kind::Share,
                           QStringLiteral("share"));
    PrintPageFrame::button(
        flow,
        [self] {
            if (self)
                self->saveAsPdf();
        },
        QStringLiteral("ذخیره PDF"), 4, MyIcons::Kind::Save, QStringLiteral("savePdf"));
    PrintPageFrame::button(flow, PageLook::call(this, &ActivityChapResid::startPrint),
                           Test::bold(QStringLiteral("چاپ")) + Test::small(QStringLiteral(" (Ctrl+P) ")), 3,
                           MyIcons::Kind::Print, QStringLiteral("print"));
    return host;
}

// --- The controls ---

void ActivityChapResid::setPaperType(const QString &type)
{
    // An empty type stands for an index without an entry in paperTypes, and the current paper
    // stays.
    if (type.isEmpty())
        return;
    m_state.setPaperType(type);
    build();
}

void ActivityChapResid::setMargin(int margin)
{
    // The limits are applied here too, because the method can be called without going through the
    // picker.
    m_state.setMargin(double(std::clamp(margin, 0, 40)));
    build();
}

void ActivityChapResid::setOrientation(int orientation)
{
    m_state.setOrientation(orientation);
    build();
}

// --- The person of a payment between two persons ---

void ActivityChapResid::askPerson()
{
    // Keeps a single list open across rebuilds. A list that was dismissed but not yet deleted does
    // not count, so the question can be asked again.
    if (m_personChoice && !m_personChoice->isDismissed())
        return;
    const auto [payer, receiver] = m_state.payParties();
    QPointer<ActivityChapResid> self(this);
    QList<BottomSheetStruct> rows;
    for (const ActivityChapResidState::Party &party : {payer, receiver}) {
        // The id is copied into the handler, because the party belongs to the loop and is gone
        // when the row is clicked.
        rows.append({.title = party.name, .icon = MyIcons::Kind::Person, .onClick = [self, id = party.id] {
                         if (self)
                             self->choosePerson(id);
                     }});
    }
    m_personChoice =
        MyPopup::listAlert(rows, {.title = QStringLiteral("چاپ رسید برای: "), .title_icon = MyIcons::Kind::PlayCircle});
}

void ActivityChapResid::choosePerson(qint64 id)
{
    if (m_personChoice)
        m_personChoice->dismiss();
    // Set before the rebuild, so the new document is made for the chosen person.
    m_state.personId = id;
    build();
}

// The gate before printing, saving and sharing. A missing record stops without a message, an open
// choice of person brings the list back, and an exception is shown as an error.
bool ActivityChapResid::ready()
{
    try {
        if (!m_state.recordFound())
            return false;
        if (m_state.choosingPerson()) {
            askPerson();
            return false;
        }
    } catch (const std::exception &e) {
        failed(QStringLiteral("receipt"), QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void ActivityChapResid::failed(const QString &what, const QString &error)
{
    qWarning("%s: %s", qPrintable(what), qPrintable(error));
    MyPopup::message(QStringLiteral("خطا"), {.desc = error.isEmpty() ? QStringLiteral("رسید ساخته نشد.") : error});
}

// --- Print, save and share ---

void ActivityChapResid::startPrint()
{
    // Checked before the dialog, so the user is not asked for a printer while the person is still
    // to be chosen.
    if (!ready())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Receipt"));
    const MyPaper::PageFormat f = m_state.paper.getPageFromat();
    // A roll has no length of its own: the dialog starts at a long strip of its width.
    const QSizeF points(f.width, f.height > 0 ? f.height : f.width * 10);
    printer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    if (!ActivityInvoiceA4::askPrint(printer, this))
        return;
    QString error;
    bool printed = false;
    try {
        // The voucher is drawn directly on the printer here, not from the PDF in the preview, so
        // it follows the printer as set in the dialog. The returned value serves only as the sign
        // of success.
        printed = m_state.getPdf(&error, &printer).has_value();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!printed)
        failed(QStringLiteral("receipt print"), error);
}

// The file is written with or without saveAsTemp; the flag only decides whether the path is
// returned. A receipt that is not ready gives no path either.
std::optional<QString> ActivityChapResid::saveAsPdf(bool saveAsTemp)
{
    if (!ready())
        return std::nullopt;
    const std::optional<QString> path = PrintPageFrame::savePdf(
        this, QStringLiteral("Receipt_"), QStringLiteral("receipt PDF"),
        [this](QString *error) { return getPdf(error); },
        [this](const QString &what, const QString &error) { failed(what, error); });
    return saveAsTemp ? path : std::nullopt;
}

void ActivityChapResid::share()
{
    if (!ready())
        return;
    m_shareList = PrintPageFrame::shareList(PageLook::call(this, &ActivityChapResid::shareAsJpg),
                                            PageLook::call(this, &ActivityChapResid::shareAsPdf));
}

// Has no check of its own, since saveAsPdf calls ready and returns nothing when the receipt cannot
// be made yet.
void ActivityChapResid::shareAsPdf() { PrintPageFrame::sharePdf(this, saveAsPdf(true), m_shareList); }

void ActivityChapResid::shareAsJpg()
{
    // Asked again although share has asked already, because this method can also be called without
    // the list.
    if (!ready())
        return;
    QString error;
    const auto pdf = getPdf(&error);
    if (!pdf) {
        failed(QStringLiteral("receipt pictures"), error);
        return;
    }
    sharePages(*pdf);
}

// Renders the pages to JPEG files, writes them to the share folder and passes the whole set on in
// page order.
void ActivityChapResid::sharePages(const QByteArray &pdf)
{
    QString error;
    PdfPages pages;
    if (!pages.load(pdf, &error)) {
        failed(QStringLiteral("receipt pictures"), error);
        return;
    }
    // Every page is written before anything is shared: a page that fails shares nothing and
    // leaves the list open.
    QStringList files;
    for (int i = 0; i < pages.pageCount(); ++i) {
        const QString ms = QString::number(QDateTime::currentMSecsSinceEpoch());
        // The first page has no number and the second ends in "_2", so names differ even when two
        // pages fall in the same millisecond.
        const QString name = QStringLiteral("Receipt_") + ms
                             + (i > 0 ? QLatin1Char('_') + QString::number(i + 1) : QString()) + QStringLiteral(".jpg");
        const QString path = QDir::toNativeSeparators(QDir(ActivityInvoiceA4::shareFolder()).filePath(name));
        const QByteArray bytes = residJpeg(pages.render(i, 300));
        // The write is tried only when there are bytes. The message below depends on which half
        // failed: without bytes error has nothing to say about it, so a fixed text is used.
        if (bytes.isEmpty() || !ActivityInvoiceA4::writeFile(path, bytes, &error)) {
            failed(QStringLiteral("receipt pictures"), bytes.isEmpty() ? QStringLiteral("no JPEG") : error);
            return;
        }
        files << path;
    }
    ShareSheet::shareFiles(this, files, QStringLiteral(" "), QStringLiteral(" "));
    // Reached only after the files were handed over, so after a failure the list is still there
    // for another try.
    if (m_shareList)
        m_shareList->dismiss();
}
