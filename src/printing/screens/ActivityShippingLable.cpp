/*
 * Previews, prints and exports shipping labels for a list of ids. The state object holds the paper
 * size, margin and orientation and produces the pages; the screen changes it through the bottom
 * bar and then calls build() to show the result. Printing and PDF export render again from that
 * state and do not reuse the preview's bytes.
 */
#include "printing/screens/ActivityShippingLable.h"

#include "core/ErrorReporter.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyNumberPicker.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QStringList &labelPaperSizes()
{
    static const QStringList s{QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6")};
    return s;
}

} // namespace

ActivityShippingLable::ActivityShippingLable(const ScreenHooks::Args &args, QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, QStringLiteral("ActivityShippingLable"));
    setFocusPolicy(Qt::StrongFocus);
    // A missing "ids" argument gives an empty list, and a value that is not a number becomes 0.
    QList<qint64> ids;
    for (const QVariant &v : args.value(QStringLiteral("ids")).toList())
        ids << v.toLongLong();
    m_state.ids = ids;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    PageLook::printHead(
        col, this, QStringLiteral("چاپ برچسب پستی"), {}, [this] { startPrint(); }, [this] { saveAsPdf(); });
    // Preview and bar get a layout each, so the bar can be replaced without disturbing the
    // preview's place above it.
    m_previewSlot = new QVBoxLayout;
    col->addLayout(m_previewSlot, 1);
    m_barSlot = new QVBoxLayout;
    col->addLayout(m_barSlot);

    // The font is loaded before the first preview, so no label is ever laid out in another.
    m_state.initState();
    build();
}

ActivityShippingLable::~ActivityShippingLable() = default;

void ActivityShippingLable::install()
{
    ScreenHooks::set(QStringLiteral("ActivityShippingLable"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityShippingLable(args), std::move(onClose));
                     });
}

// The preview widget is made once and given each new document, while the bar is remade because its
// controls depend on the state.
void ActivityShippingLable::build()
{
    ++m_builds;
    if (!m_preview) {
        m_preview = new InvoicePreview;
        m_previewSlot->addWidget(m_preview);
    }
    QString error;
    const std::optional<QByteArray> pdf = m_state.getLargeInvoice(&error);
    if (!pdf)
        ErrorReporter::report(QStringLiteral("shipping labels: ") + error);
    // On failure the preview receives no document but the error text, so the problem shows on the
    // page as well as in the report.
    m_preview->setDocument(pdf, error);
    if (m_bar)
        delete m_bar;
    m_bar = bottomBar();
    m_barSlot->addWidget(m_bar);
}

QWidget *ActivityShippingLable::bottomBar()
{
    QPointer<ActivityShippingLable> self(this);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("labelPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#labelPanel{background:%1;}").arg(MyColors::bg_light().name()));
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(8, 8, 8, 8);
    auto *row = new QHBoxLayout;
    row->addStretch();
    // The index of the stored size selects the entry, 1 for A5. An unknown size gives -1, which is
    // raised to 0, and so shows A4.
    auto *size = PageLook::plainChoice(QStringLiteral("paperSize"), labelPaperSizes(),
                                       std::max<int>(0, int(labelPaperSizes().indexOf(m_state.paperSize))));
    size->setToolTip(QStringLiteral("سایز کاغذ"));
    connect(size, &QComboBox::currentTextChanged, this, [self](const QString &text) {
        if (!self)
            return;
        self->m_state.setPaperSize(text);
        // build() deletes the bar, and this box with it. Waiting for the next turn of the event
        // loop lets the box finish its signal first; the margin and orientation controls do the
        // same.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->build();
        });
    });
    row->addWidget(size);
    // The margin control exists only while the state allows it, so a change of size or orientation
    // can bring it in or take it away at the rebuild.
    if (m_state.marginPickable()) {
        MyText::Options mo;
        mo.color = MyColors::text_black();
        auto *label = new MyText(QStringLiteral("حاشیه: "), mo);
        label->setObjectName(QStringLiteral("marginLabel"));
        row->addWidget(label);
        MyNumberPicker::Options po;
        po.isHorizontal = true;
        // The picker takes whole numbers: a margin of 7.5 is shown as 7, and the state keeps 7.5
        // until the picker reports a value.
        auto *picker = new MyNumberPicker(
            int(std::floor(m_state.margin)), 40, 0,
            [self](int value) {
                if (!self)
                    return;
                self->m_state.setMargin(value);
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->build();
                });
            },
            po);
        picker->setObjectName(QStringLiteral("marginPicker"));
        row->addWidget(picker);
    }
    // The state counts orientation as 1 and 2, the box as 0 and 1. State 1 selects entry 0 and any
    // other value entry 1; the handler below maps them back.
    auto *orientation =
        PageLook::plainChoice(QStringLiteral("orientation"), {QStringLiteral("افقی"), QStringLiteral("عمودی")},
                              m_state.orientation == 1 ? 0 : 1);
    connect(orientation, &QComboBox::currentIndexChanged, this, [self](int index) {
        if (!self)
            return;
        self->m_state.setOrientation(index == 0 ? 1 : 2);
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->build();
        });
    });
    row->addWidget(orientation);
    row->addStretch();
    col->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    PageLook::button(buttons, PageLook::withView(this, [](ActivityShippingLable *page) { page->saveAsPdf(); }),
                     QStringLiteral("ذخیره PDF"), 4, MyIcons::Kind::Download, QStringLiteral("savePdf"));
    PageLook::button(buttons, PageLook::call(this, &ActivityShippingLable::startPrint), QStringLiteral("چاپ (Ctrl+P) "),
                     3, MyIcons::Kind::Print, QStringLiteral("print"));
    buttons->addStretch();
    col->addLayout(buttons);
    return panel;
}

void ActivityShippingLable::startPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Lable"));
    // Portrait makes the layout take the width and height as the state gives them, without
    // swapping the two. Its own margins are zero.
    printer.setPageLayout(
        QPageLayout(QPageSize(m_state.getPageFromat(), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    // Cancelling the dialog ends here, before anything is painted.
    if (!ActivityInvoiceA4::askPrint(printer, this))
        return;
    QString error;
    if (!m_state.paintLargeInvoice(printer, &error))
        ErrorReporter::report(QStringLiteral("shipping label print: ") + error);
}

// Returns the path written, or nothing when the user cancels or a step fails; a failure is also
// reported.
std::optional<QString> ActivityShippingLable::saveAsPdf()
{
    const QString chosen = ActivityInvoiceA4::askSavePath(
        this, QStringLiteral("Lable_") + MyDate::currentDateTimeForExport(), QStringLiteral("Save PDF"));
    if (chosen.isEmpty())
        return std::nullopt;
    QString error;
    // Rendered after the path is chosen, so cancelling costs no work.
    const std::optional<QByteArray> pdf = m_state.getLargeInvoice(&error);
    const QString path = ActivityInvoiceA4::withExtension(chosen, QStringLiteral(".pdf"));
    // The order of the test matters: the bytes are dereferenced only if they exist. Both steps
    // fill the same error text, so the report names whichever failed.
    if (!pdf || !ActivityInvoiceA4::writeFile(path, *pdf, &error)) {
        ErrorReporter::report(QStringLiteral("shipping label PDF: ") + error);
        return std::nullopt;
    }
    return path;
}
