/*
 * Lets the user draw a signature and stores it as a Base64 PNG. The drawing area turns mouse,
 * touch and stylus events into strokes on a SignatureDrawing that the screen owns and the area
 * refers to. After an event that altered the drawing the area emits changed, and the screen
 * repaints it and sets its buttons. Saving encodes the drawing, stores it, hands true to the
 * opener and closes the page, in that order.
 */
#include "printing/screens/ActivityInvoiceSignature.h"

#include "core/ErrorReporter.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "db/LogoUtils.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

// The mouse and the stylus have no touch point id, so each gets a fixed negative one. Sharing an
// id would leave the drawing unable to tell their strokes apart.
constexpr int kSignatureMouseId = -1;
constexpr int kSignatureStylusId = -2;

// Holds the one encoder used by all pads. It is made on first use and returned by reference, so
// that setEncoder() can assign to it.
ActivityInvoiceSignature::Encoder &signatureEncoder()
{
    static ActivityInvoiceSignature::Encoder e = [](const SignatureDrawing &d, const QSizeF &size, double ratio) {
        return d.toPng(size, ratio);
    };
    return e;
}

// Maps Qt's pointer types to the drawing's own. The generic type says too little, so there the
// device type decides: a mouse counts as Mouse and the rest as Other, as does a missing device.
SignatureDrawing::Pointer signaturePointerKind(const QPointingDevice *device)
{
    if (!device)
        return SignatureDrawing::Pointer::Other;
    switch (device->pointerType()) {
    case QPointingDevice::PointerType::Pen:
        return SignatureDrawing::Pointer::Stylus;
    case QPointingDevice::PointerType::Eraser:
        return SignatureDrawing::Pointer::InvertedStylus;
    case QPointingDevice::PointerType::Finger:
        return SignatureDrawing::Pointer::Touch;
    case QPointingDevice::PointerType::Generic:
        return device->type() == QInputDevice::DeviceType::Mouse ? SignatureDrawing::Pointer::Mouse
                                                                 : SignatureDrawing::Pointer::Other;
    default:
        return SignatureDrawing::Pointer::Other;
    }
}

// A 16 pixel ring with a gap: the save button's icon while a save runs.
QIcon signatureProgressCircle(const QColor &color)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at 90
    // and running 270 degrees leaves the upper right quarter open. The inset of 1 keeps the 2
    // pixel pen inside the 16 pixel picture.
    p.drawArc(QRectF(1, 1, 14, 14), 90 * 16, 270 * 16);
    return QIcon(pm);
}

} // namespace

// --- The drawing area ---

SignatureArea::SignatureArea(SignatureDrawing &drawing, QWidget *parent) : QWidget(parent), m_drawing(drawing)
{
    setObjectName(QStringLiteral("signatureArea"));
    // Without this attribute Qt sends the widget no touch events, and event() would have none to
    // handle.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Stylus moves also arrive while the pen hovers, so a move does not imply that a stroke is
    // open.
    setAttribute(Qt::WA_TabletTracking);
    setMouseTracking(false);
    setMaximumWidth(900);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(200, 120);
}

void SignatureArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 pixel pen is centred on its path. Moving the path in by half a pixel puts the outline on
    // whole pixels: in a width of 900 it runs from 0.5 to 899.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    p.fillPath(shape, Qt::white);
    p.save();
    p.setClipPath(shape);
    _SignaturePainter(m_drawing).paint(p);
    // Lifts the clip before the outline is drawn, since the clip would cut off its outer half. The
    // outline comes last so that strokes do not cover it.
    p.restore();
    p.setPen(QPen(MyColors::hint(), 1));
    p.drawPath(shape);
}

void SignatureArea::mousePressEvent(QMouseEvent *e)
{
    // The last argument is true when the left button is the one button held; pressing it while the
    // right one is down gives false. The mouse has no pressure, so 0 is passed.
    if (m_drawing._startStroke(kSignatureMouseId, SignatureDrawing::Pointer::Mouse, e->position(), 0,
                               e->buttons() == Qt::LeftButton))
        emit changed();
}

void SignatureArea::mouseMoveEvent(QMouseEvent *e)
{
    // The change counter is compared before and after, so a move that added nothing causes no
    // repaint.
    const int before = m_drawing.changes();
    m_drawing._continueStroke(kSignatureMouseId, e->position());
    if (m_drawing.changes() != before)
        emit changed();
}

void SignatureArea::mouseReleaseEvent(QMouseEvent *)
{
    const int before = m_drawing.changes();
    m_drawing._finishStroke(kSignatureMouseId);
    if (m_drawing.changes() != before)
        emit changed();
}

void SignatureArea::tabletEvent(QTabletEvent *e)
{
    // Qt turns an ignored tablet event into a mouse event, which would start a second stroke under
    // the mouse id.
    e->accept();
    const int before = m_drawing.changes();
    switch (e->type()) {
    case QEvent::TabletPress:
        m_drawing._startStroke(kSignatureStylusId, signaturePointerKind(e->pointingDevice()), e->position(),
                               e->pressure());
        break;
    case QEvent::TabletMove:
        m_drawing._continueStroke(kSignatureStylusId, e->position());
        break;
    case QEvent::TabletRelease:
        m_drawing._finishStroke(kSignatureStylusId);
        break;
    default:
        break;
    }
    if (m_drawing.changes() != before)
        emit changed();
}

bool SignatureArea::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *t = static_cast<QTouchEvent *>(e);
        const int before = m_drawing.changes();
        // Each finger keeps its own point id from press to release, so several strokes can be told
        // apart within one event.
        for (const QEventPoint &pt : t->points()) {
            const int id = pt.id();
            // A cancelled touch ends the stroke of every point listed, whatever its state, so none
            // stays open.
            if (e->type() == QEvent::TouchCancel) {
                m_drawing._finishStroke(id);
                continue;
            }
            switch (pt.state()) {
            case QEventPoint::Pressed:
                m_drawing._startStroke(id, SignatureDrawing::Pointer::Touch, pt.position());
                break;
            case QEventPoint::Updated:
                m_drawing._continueStroke(id, pt.position());
                break;
            case QEventPoint::Released:
                m_drawing._finishStroke(id);
                break;
            default:
                break;
            }
        }
        // Accepting the begin event is what makes Qt send the updates and the end of the same
        // touch. The signal below goes out once per event, however many points moved.
        e->accept();
        if (m_drawing.changes() != before)
            emit changed();
        return true;
    }
    default:
        // Mouse and tablet events pass through here too; the base class hands them on to the
        // handlers above.
        return QWidget::event(e);
    }
}

// --- The screen ---

ActivityInvoiceSignature::ActivityInvoiceSignature(const ScreenHooks::Args &args, QWidget *parent)
    : QWidget(parent), m_args(args)
{
    PageLook::prepare(this, QStringLiteral("ActivityInvoiceSignature"));
    build();
}

void ActivityInvoiceSignature::install()
{
    ScreenHooks::set(QStringLiteral("ActivityInvoiceSignature"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityInvoiceSignature(args), std::move(onClose));
                     });
}

// Replaces the encoder for every pad until the next call. An empty function brings back the PNG
// default.
void ActivityInvoiceSignature::setEncoder(Encoder e)
{
    signatureEncoder() =
        e ? std::move(e)
          : Encoder([](const SignatureDrawing &d, const QSizeF &size, double ratio) { return d.toPng(size, ratio); });
}

// Runs once, from the constructor: it installs the widget's layout, and Qt allows a widget just
// one.
void ActivityInvoiceSignature::build()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<ActivityInvoiceSignature> self(this);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, QStringLiteral("ثبت امضای دیجیتالی"))));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(0);
    MyText::Options ho;
    ho.color = MyColors::text_black();
    ho.align = Qt::AlignLeading | Qt::AlignVCenter;
    auto *hint = new MyText(QStringLiteral("با لمس صفحه، ماوس یا قلم نوری امضا کنید."), ho);
    hint->setObjectName(QStringLiteral("signatureHint"));
    body->addWidget(hint);
    body->addSpacing(12);
    // The area works on the screen's own drawing, so _save() and _clear() see the strokes without
    // any copying.
    m_area = new SignatureArea(m_drawing);
    connect(m_area, &SignatureArea::changed, this, [this] {
        m_area->update();
        refreshButtons();
    });
    // All the width up to 900, centred: what the area cannot take goes to the sides.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    // With 1100 pixels to share, the area stops at its maximum of 900 and each side gets 100; with
    // 600 it takes nearly all.
    centred->addWidget(m_area, 1000);
    centred->addStretch(1);
    body->addLayout(centred, 1);
    body->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    MyBtn::Options co;
    co.type = 4;
    co.icon = MyIcons::Kind::Delete;
    m_clear = new MyBtn(
        [self] {
            if (self)
                self->_clear();
        },
        QStringLiteral("پاک کردن"), co);
    m_clear->setObjectName(QStringLiteral("clearSignature"));
    buttons->addWidget(m_clear);
    MyBtn::Options so;
    so.type = 3;
    so.icon = MyIcons::Kind::Save;
    m_save = new MyBtn(
        [self] {
            if (self)
                self->_save();
        },
        QStringLiteral("ذخیره امضا"), so);
    m_save->setObjectName(QStringLiteral("saveSignature"));
    // Kept so that refreshButtons() can put it back after the progress ring; it must be read
    // before the first call of that method below.
    m_saveIcon = m_save->icon();
    buttons->addWidget(m_save);
    buttons->addStretch();
    body->addLayout(buttons);
    col->addLayout(body, 1);
    refreshButtons();
}

void ActivityInvoiceSignature::refreshButtons()
{
    m_clear->setEnabled(!m_drawing.isEmpty() && !m_saving);
    // Save stays enabled on an empty drawing, because _save() answers that case with a hint,
    // whereas clearing would have nothing to do.
    m_save->setEnabled(!m_saving);
    m_save->setIcon(m_saving ? signatureProgressCircle(m_save->textColor()) : m_saveIcon);
}

void ActivityInvoiceSignature::_clear()
{
    m_drawing._clear();
    // Clearing goes straight to the drawing and past the area, so no changed signal comes and the
    // repaint is asked for here.
    m_area->update();
    refreshButtons();
}

void ActivityInvoiceSignature::_save()
{
    if (m_drawing.isEmpty()) {
        MyPopup::message(QStringLiteral("امضا"), {.desc = QStringLiteral("ابتدا امضای خود را وارد کنید.")});
        return;
    }
    if (!m_area || m_area->size().isEmpty())
        return;
    m_saving = true;
    refreshButtons();
    QPointer<ActivityInvoiceSignature> self(this);
    try {
        const std::optional<QByteArray> png = signatureEncoder()(m_drawing, QSizeF(m_area->size()), 3);
        // No result and an empty result are both turned into an exception, so they share the
        // report and the message with every other failure.
        if (!png || png->isEmpty())
            throw std::runtime_error("Signature image could not be created.");
        // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
        LogoUtils::setSign(QString::fromLatin1(png->toBase64()));
    } catch (const std::exception &e) {
        ErrorReporter::report(QStringLiteral("signature: ") + QString::fromUtf8(e.what()));
        // The screen's members may be touched only while it still exists; the report above is made
        // either way.
        if (self) {
            m_saving = false;
            refreshButtons();
            MyPopup::message(QStringLiteral("خطا"),
                             {.desc = QStringLiteral("ذخیره امضا ناموفق بود. دوباره تلاش کنید.")});
        }
        return;
    }
    // Follows the storing, because the settings screen answers true by rebuilding and reads the
    // stored signature again.
    ScreenHooks::giveResult(m_args, true);
    m_saving = false;
    Common::closePage(this);
}
