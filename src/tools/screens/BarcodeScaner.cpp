/*
 * Shows a camera view that reads barcodes, and either hands back the first code at once or, in
 * list mode, collects items with counts until the user applies them. BarcodeScannerController
 * delivers frames, which ScannerCameraArea paints, and codes, which arrive in _onDetect. That
 * method raises the count of a listed item, looks up a new one or shows a popup, and flags in
 * m_state hold back further codes meanwhile. The item list and the ScanRowHolder widgets are kept
 * in step by insertRow and removeRow, while rebuild only refreshes the rows present. m_leaving is
 * set before the camera stops, so that the screen closes once.
 */
#include "tools/screens/BarcodeScaner.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/Settings.h"
#include "tools/BarcodeScannerController.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// The length of one "second" of pause in milliseconds, handed out by reference so that
// setPauseSecondMs can change it for every screen. The pause is the saved seconds times this: 3
// seconds at 1000 gives 3000 ms.
int &scanerPauseSecondMs()
{
    static int ms = 1000;
    return ms;
}

constexpr int kScanerRowRadius = 14;
// Empty space below the last row. The apply button lies over the bottom of the list, and this lets
// the last row be scrolled clear of it.
constexpr int kScanerListFreeSpace = 130;
constexpr int kScanerSlideMs = 300;
constexpr int kScanerCollapseMs = 300;
constexpr int kScanerHighlightMs = 380;

enum class ScanerGlyph { Torch, PlusCircle, MinusCircle };

// The glyphs the kit has no form of: the torch's lightning and the circled plus and minus.
QIcon scanerIcon(ScanerGlyph glyph, const QColor &color, int size = 22)
{
    // Twice the pixels at a device ratio of 2: a size of 22 gives a 44 pixel image that is still
    // drawn in coordinates from 0 to 22, so the glyph stays sharp on dense displays.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    if (glyph == ScanerGlyph::Torch) {
        QPainterPath bolt;
        bolt.moveTo(s * 0.58, s * 0.06);
        bolt.lineTo(s * 0.22, s * 0.56);
        bolt.lineTo(s * 0.48, s * 0.56);
        bolt.lineTo(s * 0.40, s * 0.94);
        bolt.lineTo(s * 0.78, s * 0.42);
        bolt.lineTo(s * 0.52, s * 0.42);
        bolt.closeSubpath();
        p.fillPath(bolt, color);
    } else {
        // The ring's outer edge stays inside the image: it runs at 0.1 of the size from the border
        // and half the pen takes 0.045 of that.
        p.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
        // Both circled glyphs share the ring and the horizontal bar; the vertical one is what
        // makes a plus.
        if (glyph == ScanerGlyph::PlusCircle)
            p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.7));
    }
    p.end();
    return QIcon(pm);
}

// The parent may be null for a button that is handed to a layout owner later, as the two app bar
// buttons are.
QToolButton *scanerButton(const QIcon &icon, const QString &tip, int size, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize({size, size});
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // A click must not take the keyboard focus, or the plus, minus and delete keys would stop
    // reaching the row card that had it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The frame of the scan window.

void BorderPainter::paint(QPainter &painter, const QSizeF &size)
{
    // Each moveTo starts a new piece of the path, so just the four rounded corners are stroked and
    // the sides between them stay open. A corner reaches 20 units along both edges, whatever the
    // size.
    const double w = size.width(), h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(Qt::red), 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(20, 0);
    path.quadTo(0, 0, 0, 20);
    path.moveTo(0, h - 20);
    path.quadTo(0, h, 20, h);
    path.moveTo(w - 20, h);
    path.quadTo(w, h, w, h - 20);
    path.moveTo(w, 20);
    path.quadTo(w, 0, w - 20, 0);
    painter.drawPath(path);
    painter.restore();
}

// Builds four separate slivers, each lying between a corner's curve and the straight line that
// closes it. Their reach is a tenth of the height, so at a height of 200 it is 20 and the curves
// match those BorderPainter draws.
QPainterPath BorderClipper::getClip(const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    const double r = h / 10;
    QPainterPath path;
    path.moveTo(r, 0);
    path.quadTo(0, 0, 0, r);
    path.closeSubpath();
    path.moveTo(0, h - r);
    path.quadTo(0, h, r, h);
    path.closeSubpath();
    path.moveTo(w - r, h);
    path.quadTo(w, h, w, h - r);
    path.closeSubpath();
    path.moveTo(w, r);
    path.quadTo(w, 0, w - r, 0);
    path.closeSubpath();
    return path;
}

namespace {

// The framed box over the scan window; it draws nothing of its own.
class ScanerFrameBox : public QWidget
{
public:
    explicit ScanerFrameBox(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("scanWindowFrame"));
        // The box lies over the camera area, so the mouse has to pass through it to what is below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The clip widened by the stroke, so that the round caps show whole.
        QPainterPathStroker widen;
        // A width of 6 adds 3 units on either side of the clip's outline; the 2 unit pen needs 1
        // beyond its line.
        widen.setWidth(6);
        const QPainterPath clip = BorderClipper::getClip(size());
        p.setClipPath(clip.united(widen.createStroke(clip)));
        BorderPainter::paint(p, size());
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The camera area.

ScannerCameraArea::ScannerCameraArea(BarcodeScannerController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("scannerCamera"));
    // Qt no longer clears the background before painting, so paintEvent must cover the whole area
    // itself, which its black fill does first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_box = new ScanerFrameBox(this);
    m_error = new QWidget(this);
    m_error->setObjectName(QStringLiteral("cameraError"));
    auto *col = new QVBoxLayout(m_error);
    col->addStretch(1);
    m_errorBtn = new QPushButton(MyIcons::icon(MyIcons::Kind::Refresh, MyColors::text_always_white(), 20),
                                 QStringLiteral("خطا در دوربین"));
    m_errorBtn->setObjectName(QStringLiteral("cameraErrorButton"));
    m_errorBtn->setCursor(Qt::PointingHandCursor);
    m_errorBtn->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:8px;"
                                             "padding:10px 18px;font-weight:bold;}")
                                  .arg(MyColors::text_always_white().name(), MyColors::color_primary().name()));
    connect(m_errorBtn, &QPushButton::clicked, this, [this] {
        // A copy: restarting the camera shows the view anew, which replaces the routine.
        if (const std::function<void()> retry = m_onRetry)
            retry();
    });
    col->addWidget(m_errorBtn, 0, Qt::AlignHCenter);
    MyText::Options o;
    o.align = Qt::AlignHCenter;
    o.color = MyColors::text_always_white();
    m_noCamera = new MyText(QStringLiteral("دوربینی به این رایانه وصل نیست."), o);
    m_noCamera->setObjectName(QStringLiteral("noCameraText"));
    col->addSpacing(10);
    col->addWidget(m_noCamera);
    col->addStretch(1);
    m_error->hide();
    m_noCamera->hide();
    // The signal only asks for a repaint; paintEvent then fetches the latest frame itself, so
    // several frames between two paints cost one drawing.
    connect(m_controller, &BarcodeScannerController::frameChanged, this, [this] { update(); });
}

void ScannerCameraArea::setWindowRect(const QRectF &window)
{
    // The exact rectangle is kept for the hole in the dimming, while the frame box needs whole
    // pixels and gets the rectangle rounded outwards.
    m_window = window;
    m_box->setGeometry(window.toAlignedRect());
    update();
}

// Switches between the error panel and the scan frame. An empty onRetry leaves the stored routine
// as it was, so hiding the error does not lose it. The line about the missing camera is part of
// the panel and is shown only together with it.
void ScannerCameraArea::showError(bool shown, bool noCamera, std::function<void()> onRetry)
{
    if (onRetry)
        m_onRetry = std::move(onRetry);
    m_noCamera->setVisible(shown && noCamera);
    m_error->setVisible(shown);
    m_box->setVisible(!shown);
    if (shown)
        m_error->raise();
    update();
}

// isHidden tells what was asked of the panel itself. isVisible would be false as long as the
// screen is not shown yet, and the constructor already sets the error state before that.
bool ScannerCameraArea::errorShown() const { return !m_error->isHidden(); }

void ScannerCameraArea::resizeEvent(QResizeEvent *) { m_error->setGeometry(rect()); }

void ScannerCameraArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // With an error up, the area stays black: neither an old frame nor the dimming may show behind
    // the panel.
    if (errorShown())
        return;
    const QImage frame = m_controller->lastFrame();
    // There is no image until the camera has delivered one; the dimming and its hole are drawn
    // over the black all the same.
    if (!frame.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(BarcodeScannerController::coverRect(QSizeF(frame.size()), QSizeF(size())), frame);
    }
    // The dimming layer with its hole over the scan window.
    QPainterPath dim;
    dim.addRect(QRectF(rect()));
    QPainterPath hole;
    hole.addRoundedRect(m_window, 20, 20);
    // The dimming is the whole area minus the rounded window, filled with black at 128 of 255,
    // about half. Inside the window the frame keeps its full brightness.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(dim.subtracted(hole), QColor(0, 0, 0, 128));
}

// ---------------------------------------------------------------------------------------------
// The rows.

// Draws a row faded and scaled about its centre while it animates.
class ScanRowEffect : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;
    // Both values are plain fields that ScanRowHolder's animations write. Changing them repaints
    // nothing, so update() has to follow.
    double opacity = 1;
    double scale = 1;

protected:
    void draw(QPainter *painter) override
    {
        // A row at rest is drawn directly, without the detour through a pixmap. The scale is
        // compared with a tolerance because it comes out of an easing curve.
        if (opacity >= 1 && std::abs(scale - 1) < 1e-6) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(opacity);
        const QRectF r(offset, pm.deviceIndependentSize());
        // Moving the centre to the origin, scaling and moving back keeps the centre in place: at
        // 0.92 a row 300 wide loses 12 on either side.
        painter->translate(r.center());
        painter->scale(scale, scale);
        painter->translate(-r.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(offset, pm);
        painter->restore();
    }
};

ScanRowHolder::ScanRowHolder(std::shared_ptr<ScanStruct> item, BarcodeScaner *screen, QWidget *parent)
    : QWidget(parent), m_item(std::move(item)), m_screen(screen)
{
    // The key is read from m_item, which the initialiser list has filled by now.
    setObjectName(QStringLiteral("scanRow_") + key());
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("scanRowCard"));
    m_row->setAttribute(Qt::WA_StyledBackground);
    m_row->setFocusPolicy(Qt::StrongFocus);
    // The card holds the focus, not this widget, so its key presses and layout requests are caught
    // through the filter.
    m_row->installEventFilter(this);
    m_row->setStyleSheet(QStringLiteral("#scanRowCard{background:%1;border-radius:%2px;}"
                                        "#scanRowCard:focus{border:2px solid %3;}")
                             .arg(MyColors::bg_white().name())
                             .arg(kScanerRowRadius)
                             .arg(MyColors::color_primary().name()));
    auto *line = Boxes::row(m_row, {10, 8, 10, 8}, 2);
    m_plus =
        scanerButton(scanerIcon(ScanerGlyph::PlusCircle, MyColors::green()), QStringLiteral("افزایش تعداد"), 26, m_row);
    m_plus->setObjectName(QStringLiteral("plusButton"));
    m_minus = scanerButton(scanerIcon(ScanerGlyph::MinusCircle, MyColors::text_black()), QStringLiteral("کاهش تعداد"),
                           26, m_row);
    m_minus->setObjectName(QStringLiteral("minusButton"));
    m_delete =
        scanerButton(MyIcons::icon(MyIcons::Kind::Delete, MyColors::red(), 22), QStringLiteral("حذف ردیف"), 22, m_row);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_text = new MyText(markup());
    m_text->setObjectName(QStringLiteral("scanRowText"));
    line->addWidget(m_plus, 0, Qt::AlignVCenter);
    line->addWidget(m_minus, 0, Qt::AlignVCenter);
    line->addSpacing(12);
    line->addWidget(m_text, 1);
    line->addWidget(m_delete, 0, Qt::AlignVCenter);
    // The buttons change nothing here. They pass the shared item to the screen, which alters it
    // and then has the rows refreshed.
    connect(m_plus, &QToolButton::clicked, this, [this] { m_screen->increaseCount(m_item); });
    connect(m_minus, &QToolButton::clicked, this, [this] { m_screen->decreaseCount(m_item); });
    connect(m_delete, &QToolButton::clicked, this, [this] { m_screen->removeRow(m_item); });
    // One effect serves both animations, since a widget can carry just one: slideIn drives its
    // opacity and highlight its scale. The card takes ownership of it.
    m_effect = new ScanRowEffect(m_row);
    m_row->setGraphicsEffect(m_effect);
}

// Joins table and id, so id 7 of a table "a" gives "a_7". The same id in two tables stays
// distinct, and rebuild adds the pulse number to this for the highlight.
QString ScanRowHolder::key() const { return m_item->table + QLatin1Char('_') + QString::number(m_item->id); }

QString ScanRowHolder::markup() const
{
    // Three lines: the name, the price with its currency, and the count with its unit. Name and
    // unit are stored text and go through ScanText::literal before they are joined to the markup.
    return Test::bold(ScanText::literal(m_item->name)) + QLatin1Char('\n')
           + Test::bold(Formater::formater(m_item->price)) + QLatin1Char(' ') + Test::small(G::currency())
           + QLatin1Char('\n') + Test::bold(Formater::formater(m_item->count)) + QLatin1Char(' ')
           + ScanText::literal(m_item->unit);
}

void ScanRowHolder::refresh() { m_text->setText(markup()); }

QSize ScanRowHolder::sizeHint() const
{
    // Before the first layout the width is 0, and 360 stands in so that a height can be worked out
    // at all.
    const int w = width() > 0 ? width() : 360;
    const int h = m_row->hasHeightForWidth() ? m_row->heightForWidth(w) : m_row->sizeHint().height();
    const int full = std::max(h, m_row->minimumSizeHint().height());
    // During a collapse the shrinking height replaces the natural one; a negative value means that
    // no collapse has begun.
    return {w, m_collapseHeight >= 0 ? m_collapseHeight : full};
}

void ScanRowHolder::resizeEvent(QResizeEvent *) { place(); }

void ScanRowHolder::place()
{
    // The card is hidden and the holder is shrinking; laying it out again would serve nothing.
    if (m_collapsing)
        return;
    const int h = m_row->hasHeightForWidth() ? m_row->heightForWidth(width()) : m_row->sizeHint().height();
    const int full = std::max(h, m_row->minimumSizeHint().height());
    // m_slide runs from 1 (start) to 0 (at rest) and lifts the card by up to 0.3 of its height. A
    // card 80 high starts at -24 and ends at 0. The full height must match the one sizeHint
    // reports, or the card would not fit its holder.
    m_row->setGeometry(0, int(std::lround(-0.3 * full * m_slide)), width(), full);
}

void ScanRowHolder::slideIn()
{
    auto *a = new QVariantAnimation(this);
    a->setDuration(kScanerSlideMs);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setEasingCurve(QEasingCurve::OutCubic);
    // The start values are set before the animation runs and place() is called at the end, so the
    // first paint cannot show the row in its final place.
    m_slide = 1;
    m_effect->opacity = 0;
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // One progress value drives both: the offset falls from 1 to 0 while the opacity rises
        // from 0 to 1.
        m_slide = 1 - t;
        m_effect->opacity = t;
        place();
        m_effect->update();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
    place();
}

// Plays the bounce once per key. rebuild calls this again on each refresh, and the same key then
// returns at once; a new scan raises the pulse in the key, as from "a_7_1" to "a_7_2", and the
// bounce plays again.
void ScanRowHolder::highlight(const QString &key)
{
    if (key == m_highlightKey)
        return;
    m_highlightKey = key;
    ++m_highlightPlays;
    auto *a = new QVariantAnimation(this);
    a->setDuration(kScanerHighlightMs);
    a->setStartValue(0.92);
    a->setEndValue(1.0);
    // This curve runs a little past its end value before it settles, so the card grows from 0.92
    // to slightly over full size and back to 1.
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(1.2);
    a->setEasingCurve(curve);
    m_effect->scale = 0.92;
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_effect->scale = v.toDouble();
        m_effect->update();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
    m_effect->update();
}

void ScanRowHolder::collapse()
{
    // Set before the height changes, because each change brings a resize that would otherwise lay
    // out the card again.
    m_collapsing = true;
    m_collapseHeight = height();
    // The card vanishes at once; what the animation shrinks is the gap it leaves, so the rows
    // below move up smoothly.
    m_row->hide();
    auto *a = new QVariantAnimation(this);
    a->setDuration(kScanerCollapseMs);
    a->setStartValue(m_collapseHeight);
    a->setEndValue(0);
    a->setEasingCurve(QEasingCurve::InOutCubic);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_collapseHeight = v.toInt();
        // A fixed height makes the surrounding layout follow every step; a changed size hint alone
        // would not force it.
        setFixedHeight(m_collapseHeight);
    });
    // The holder outlives its entry in the screen's list until here. Since it is not deleted at
    // once, the click or key press that started the removal can still return through it.
    connect(a, &QVariantAnimation::finished, this, [this] { deleteLater(); });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ScanRowHolder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Plus:
        // The equals key counts as plus, because on many keyboards plus is the same key with
        // shift.
        case Qt::Key_Equal:
            m_screen->increaseCount(m_item);
            // Returning true uses up the key, so it does not travel on to the screen's own key
            // handling.
            return true;
        case Qt::Key_Minus:
            m_screen->decreaseCount(m_item);
            return true;
        case Qt::Key_Delete:
            m_screen->removeRow(m_item);
            return true;
        default:
            break;
        }
    }
    // This holder has no layout of its own, so a card whose text has changed size would go
    // unnoticed. updateGeometry makes the list ask for sizeHint again.
    if (watched == m_row && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The pause dialog.

_ScanDelaySettingsDialog::_ScanDelaySettingsDialog(int initialSeconds, std::function<void(int)> onSave, QWidget *parent)
    : QWidget(parent), m_initialSeconds(initialSeconds), m_onSave(std::move(onSave)),
      _delayController(new TextController(QString::number(initialSeconds), this))
{
    setObjectName(QStringLiteral("scanDelaySettings"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(320);
    setStyleSheet(QStringLiteral("#scanDelaySettings{background:%1;border-radius:20px;}")
                      .arg(MyColors::color_primary_dark().name()));
    auto *col = Boxes::column(this, {16, 16, 16, 16}, 0);
    MyText::Options title;
    title.size = 16;
    title.bold = true;
    title.color = MyColors::text_always_white();
    col->addWidget(new MyText(QStringLiteral("تنظیمات اسکن پی‌درپی"), title));
    col->addSpacing(12);
    MyText::Options body;
    body.color = MyColors::text_always_white();
    col->addWidget(new MyText(
        QStringLiteral(
            "پس از هر اسکن موفق، دوربین تا زمان انتخاب‌شده بارکد جدیدی را ثبت نمی‌کند. صفر یعنی بدون مکث."),
        body));
    col->addSpacing(12);
    MyEditText::Options f;
    f.controller = _delayController;
    f.labelText = QStringLiteral("زمان مکث پس از اسکن موفق (ثانیه)");
    f.isOnlyNum = true;
    // Two characters allow up to 99; valueOf brings the number down to 60 on saving.
    f.max_lenght = 2;
    f.textColor = MyColors::text_always_white();
    f.fillColor = MyColors::transparent();
    f.textInputAction = MyEditText::EnterAction::Done;
    // Enter in the field saves here, and open() gives the dialog an Enter handler that saves too,
    // so _save has to bear being called twice.
    f.onSubmitted = [this](const QString &) { _save(); };
    m_field = new MyEditText(f);
    m_field->setObjectName(QStringLiteral("scanDelayField"));
    col->addWidget(m_field);
    col->addSpacing(8);
    MyBtn::Options b;
    b.type = 3;
    m_saveBtn = new MyBtn([this] { _save(); }, QStringLiteral("ذخیره"), b);
    m_saveBtn->setObjectName(QStringLiteral("scanDelaySave"));
    col->addWidget(m_saveBtn);
}

_ScanDelaySettingsDialog::~_ScanDelaySettingsDialog() = default;

MyPopupDialog *_ScanDelaySettingsDialog::open(int initialSeconds, std::function<void(int)> onSave)
{
    auto *body = new _ScanDelaySettingsDialog(initialSeconds, std::move(onSave));
    MyPopupDialog *dialog = MyPopup::panel(QString(), body, 320, true);
    // The panel may come back null, and then there is nothing to attach the handler to; the caller
    // receives that null.
    if (dialog)
        dialog->setEnterHandler([body] { body->_save(); });
    return dialog;
}

// Turns the typed text into seconds from 0 to 60. Persian digits are converted first, so "۵" gives
// 5; "75" gives 60; an empty or unreadable text falls back to the initial value, which is clamped
// as well.
int _ScanDelaySettingsDialog::valueOf(const QString &text, int initialSeconds)
{
    bool ok = false;
    const int typed = Common::faToEn(text).trimmed().toInt(&ok, 10);
    return std::clamp(ok ? typed : initialSeconds, 0, 60);
}

void _ScanDelaySettingsDialog::_save()
{
    // Only the first call counts, so one press of Enter that arrives by two ways stores the value
    // once and dismisses the dialog once.
    if (m_saved)
        return;
    m_saved = true;
    const int value = valueOf(_delayController->text(), m_initialSeconds);
    if (m_onSave)
        m_onSave(value);
    if (MyPopupDialog *d = MyPopup::dialogOf(this))
        d->dismiss();
}

// ---------------------------------------------------------------------------------------------
// The screen.

QVariantList BarcodeScaner::rowsOf(const QList<std::shared_ptr<ScanStruct>> &items)
{
    // The rows keep the order of the list, which is newest first because _onDetect prepends.
    QVariantList rows;
    for (const auto &i : items)
        rows << i->toMap();
    return rows;
}

QString BarcodeScaner::_scanDelaySettingKey()
{
    // The login name is part of the key, so each user has a delay of their own.
    return Login::getLoginUserName() + QStringLiteral("_barcode_scanner_delay_seconds");
}

// At least 1 ms, so that a pause stays a positive time for the timer.
void BarcodeScaner::setPauseSecondMs(int ms) { scanerPauseSecondMs() = std::max(1, ms); }

BarcodeScaner::BarcodeScaner(OnScan onScan, bool multi, bool useBuyPrice, QWidget *parent)
    : QWidget(parent), m_onScan(std::move(onScan)), m_multi(multi), m_useBuyPrice(useBuyPrice)
{
    setObjectName(QStringLiteral("BarcodeScaner"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#BarcodeScaner{background:%1;}").arg(MyColors::bg_light().name()));
    setFocusPolicy(Qt::StrongFocus);
    // The stored value may be absent, giving 1, or out of range. It is clamped while still 64 bits
    // wide, so a huge number cannot wrap when it is cut down to int.
    m_state._delaySeconds = int(std::clamp<qint64>(Settings::getInt(_scanDelaySettingKey(), 1), 0, 60));
    // Created before the camera area, which connects to it in its constructor.
    m_state._controller = new BarcodeScannerController(VideoSource::service(), this);

    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    MyAppBar::Options bar = PageLook::titledBar(this, QStringLiteral("اسکن بارکد"));
    bar.onClose = [this] { leave(); };
    m_settingsBtn = scanerButton(MyIcons::icon(MyIcons::Kind::Settings, MyColors::text_black(), 22),
                                 QStringLiteral("تنظیمات اسکن پی‌درپی"), 22, nullptr);
    m_settingsBtn->setObjectName(QStringLiteral("scanDelaySettingsButton"));
    connect(m_settingsBtn, &QToolButton::clicked, this, [this] { _openScanDelaySettings(); });
    m_torchBtn =
        scanerButton(scanerIcon(ScanerGlyph::Torch, MyColors::text_black()), QStringLiteral("چراغ قوه"), 22, nullptr);
    m_torchBtn->setObjectName(QStringLiteral("torchButton"));
    connect(m_torchBtn, &QToolButton::clicked, this, [this] { m_state._controller->toggleTorch(); });
    bar.btns = {m_settingsBtn, m_torchBtn};
    col->addWidget(new MyAppBar(bar));

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("scannerBody"));
    // The body has no layout: camera, list and apply button are placed by hand, so its resizes
    // have to be watched.
    m_body->installEventFilter(this);
    col->addWidget(m_body, 1);
    m_camera = new ScannerCameraArea(m_state._controller, m_body);

    // The widgets made here exist in list mode only. Code that uses them must check m_multi first,
    // as placeLayers and rebuild do.
    if (m_multi) {
        m_listArea = new QWidget(m_body);
        m_listArea->setObjectName(QStringLiteral("scannerList"));
        m_listArea->setAttribute(Qt::WA_StyledBackground);
        m_listArea->setStyleSheet(QStringLiteral("#scannerList{background:%1;}").arg(MyColors::bg_light().name()));
        auto *area = Boxes::column(m_listArea, {0, 0, 0, 0});
        MyText::Options centred;
        centred.align = Qt::AlignCenter;
        centred.color = MyColors::text_gray();
        m_empty = new MyText(QStringLiteral("هنوز بارکدی اسکن نشده"), centred);
        m_empty->setObjectName(QStringLiteral("scannerEmpty"));
        area->addWidget(m_empty, 1);
        m_scroll = new QScrollArea;
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        auto *inner = new QWidget;
        inner->setObjectName(QStringLiteral("scannerRows"));
        inner->setAutoFillBackground(false);
        m_state._listKey = inner;
        m_rows = Boxes::column(inner, {12, 12, 12, 12}, 8);
        // Rows go in at index 0, so this space and the stretch always stay behind the last one;
        // the stretch also keeps a few rows at the top.
        m_rows->addSpacing(kScanerListFreeSpace);
        m_rows->addStretch(1);
        m_scroll->setWidget(inner);
        area->addWidget(m_scroll, 1);
        // The empty text and the scroll area share the column and take turns; a new screen starts
        // with the text, and rebuild swaps them.
        m_scroll->hide();
        MyBtn::Options b;
        b.type = 3;
        m_apply = new MyBtn([this] { applyList(); }, QStringLiteral("اعمال کالاهای اسکن شده"), b, m_body);
        m_apply->setObjectName(QStringLiteral("applyScanned"));
    }

    // The signals are connected and the layers placed before the start, so no early code or state
    // is lost and the controller already knows its scan window. The call after the start shows the
    // current state even if no change was signalled.
    connect(m_state._controller, &BarcodeScannerController::detect, this, &BarcodeScaner::_onDetect);
    connect(m_state._controller, &BarcodeScannerController::stateChanged, this, &BarcodeScaner::onCameraState);
    placeLayers();
    m_state._controller->start();
    onCameraState();
}

BarcodeScaner::~BarcodeScaner()
{
    if (m_state._pauseTimer)
        m_state._pauseTimer->stop();
    // The popup can still be open when the screen goes, so its callback is taken away first.
    if (m_notFound)
        m_notFound->setOnDismiss({});
    // The controller stops the source if it still runs for this screen, and the source's last
    // state change must not reach this screen's slots while it is half destroyed: the
    // controller goes here, before the widget part of the screen does.
    if (m_state._controller) {
        m_state._controller->disconnect(this);
        delete m_state._controller;
        m_state._controller = nullptr;
    }
}

QRectF BarcodeScaner::scanWindow() const { return m_camera->windowRect(); }

void BarcodeScaner::placeLayers()
{
    const QSize body = m_body->size();
    // The list mode gives the camera the top third. For a body 400 wide and 600 high that is 200,
    // the window's centre is (200, 100) and its side is at most 184, the camera height less 16.
    const int cameraHeight = m_multi ? body.height() / 3 : body.height();
    m_camera->setGeometry(0, 0, body.width(), cameraHeight);
    // The window's centre: half the body's width, and half its height (single) or a sixth of it
    // (list), measured from the top of the body: the middle of the camera area in both modes.
    // On a low window the list's camera area is shorter than the scan window: the window keeps
    // inside the area it frames, so that only codes the user sees are read.
    const double s = std::max(48.0, std::min(m_state._scanWindowSize, cameraHeight - 16.0));
    const QPointF centre(body.width() / 2.0, m_multi ? body.height() / 6.0 : body.height() / 2.0);
    const QRectF window(centre.x() - s / 2, centre.y() - s / 2, s, s);
    m_camera->setWindowRect(window);
    // The controller gets the same rectangle as the drawn frame, in the camera area's coordinates.
    // The two must change together, or codes would be read from a place other than the one framed.
    m_state._controller->setScanWindow(QSizeF(m_camera->size()), window);
    if (m_multi) {
        m_listArea->setGeometry(0, cameraHeight, body.width(), body.height() - cameraHeight);
        // 16 free on either side and at most 520 wide: a body of 400 gives 368 at x 16, one of 800
        // gives 520 at x 140.
        const int w = std::min(body.width() - 32, 520);
        const int h = m_apply->sizeHint().height() + 8;
        m_apply->setGeometry((body.width() - w) / 2, body.height() - h - 16, w, h);
        // The button lies over the list area, which would otherwise cover it.
        m_apply->raise();
    }
}

bool BarcodeScaner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        placeLayers();
    return QWidget::eventFilter(watched, event);
}

void BarcodeScaner::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Shows or hides the error panel for the controller's state. It runs on each state change and once
// from the constructor.
void BarcodeScaner::onCameraState()
{
    using State = VideoSourceService::State;
    const State s = m_state._controller->state();
    if (s != State::Failed && s != State::NoCamera) {
        m_camera->showError(false, false, {});
        return;
    }
    m_camera->showError(true, s == State::NoCamera, [this] {
        // The restart waits for the stop to report back, which may be after the screen has gone or
        // begun to close. The guarded pointer covers the first case and m_leaving the second.
        QPointer<BarcodeScaner> self(this);
        m_state._controller->stop([self] {
            if (self && !self->m_leaving)
                self->m_state._controller->start();
        });
        rebuild();
    });
    // Only the first failure restarts the camera by itself. A machine without a camera has
    // nothing to restart.
    if (s == State::Failed && m_state._firstCameraError) {
        // Cleared before the stop, since a state change caused by the restart comes back into this
        // method and must not start another one.
        m_state._firstCameraError = false;
        QPointer<BarcodeScaner> self(this);
        m_state._controller->stop([self] {
            if (self && !self->m_leaving)
                self->m_state._controller->start();
        });
    }
}

// Takes a reading unless the screen is closing, busy, paused or showing the not-found popup. The
// camera goes on reading the same code while it is in view, and without these flags one item would
// be counted many times.
void BarcodeScaner::_onDetect(const QStringList &codes)
{
    if (m_leaving || m_state._isProcessing || m_state._isNotFoundShown || m_state._isPaused)
        return;
    if (codes.isEmpty())
        return;
    // A code without text would match every item stored without a barcode.
    const QString code = codes.first();
    if (code.trimmed().isEmpty())
        return;
    m_state._isProcessing = true;
    if (!m_multi) {
        // Set before the stop and the callback, so that neither another code nor Escape can finish
        // the screen a second time.
        m_leaving = true;
        m_state._controller->stop();
        if (m_onScan)
            m_onScan(code);
        m_state._isProcessing = false;
        closeScreen();
        return;
    }
    // Codes are compared exactly as read. A listed item just gains one, without another lookup.
    const auto existing = std::find_if(m_state._items.begin(), m_state._items.end(),
                                       [&](const std::shared_ptr<ScanStruct> &i) { return i->code == code; });
    if (existing != m_state._items.end()) {
        _increaseScannedItemCount(*existing);
        _startSuccessfulScanDelay();
    } else if (std::optional<ScanStruct> found = BarcodeLookup::find(code, m_useBuyPrice)) {
        auto item = std::make_shared<ScanStruct>(*found);
        m_state._items.prepend(item);
        // rebuild comes first because it reveals the scroll area; insertRow then adds the widget
        // for the item that is already in the list.
        rebuild();
        insertRow(item);
        _startSuccessfulScanDelay();
    } else {
        // No pause starts here: the open popup holds back further codes by its own flag until it
        // is dismissed.
        _showBarcodeNotFoundPopup(code);
    }
    m_state._isProcessing = false;
}

void BarcodeScaner::_startSuccessfulScanDelay()
{
    // With a delay of zero the flag is never set, and the next reading counts at once.
    if (m_state._delaySeconds == 0)
        return;
    m_state._isPaused = true;
    // The timer is made at the first pause and used again. Its timeout is what ends the pause, so
    // whoever stops it early has to clear _isPaused too.
    if (!m_state._pauseTimer) {
        m_state._pauseTimer = new QTimer(this);
        m_state._pauseTimer->setSingleShot(true);
        connect(m_state._pauseTimer, &QTimer::timeout, this, [this] { m_state._isPaused = false; });
    }
    m_state._pauseTimer->stop();
    m_state._pauseTimer->start(m_state._delaySeconds * scanerPauseSecondMs());
}

// The count change made by a scan. Unlike increaseCount, which serves the row's button and keys,
// it also marks the code and raises the pulse, so the row bounces even when the same code comes
// twice running.
void BarcodeScaner::_increaseScannedItemCount(const std::shared_ptr<ScanStruct> &item)
{
    item->count += 1;
    m_state._highlightCode = item->code;
    m_state._highlightPulse += 1;
    rebuild();
}

void BarcodeScaner::increaseCount(const std::shared_ptr<ScanStruct> &item)
{
    item->count += 1;
    rebuild();
}

void BarcodeScaner::decreaseCount(const std::shared_ptr<ScanStruct> &item)
{
    const double next = item->count - 1;
    // A count of 2 goes to 1, but 1 stays as it is: taking the last one away is left to removeRow.
    if (next == 0)
        return;
    item->count = std::max(0.0, next);
    rebuild();
}

void BarcodeScaner::removeRow(const std::shared_ptr<ScanStruct> &item)
{
    m_state._items.removeOne(item);
    if (ScanRowHolder *h = rowOf(item)) {
        // The holder leaves the list before it collapses, so that rebuild and rowOf no longer see
        // it while its gap is still closing.
        m_holders.removeOne(h);
        h->collapse();
    }
    rebuild();
}

void BarcodeScaner::applyList()
{
    if (m_leaving)
        return;
    // An empty list only brings a message. m_leaving is not set yet, so scanning goes on
    // afterwards.
    if (m_state._items.isEmpty()) {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("هیچ کالایی اسکن نشده است.");
        o.yes = QStringLiteral("باشه");
        MyPopup::message(QStringLiteral("خطا"), o);
        return;
    }
    m_leaving = true;
    QPointer<BarcodeScaner> self(this);
    // Rows and callback are copied because they are used after the stop has reported, when the
    // screen may be gone. The rows are handed over even then; if the screen still exists, it
    // closes first.
    const QVariantList rows = rowsOf(m_state._items);
    OnScan onScan = m_onScan;
    m_state._controller->stop([self, rows, onScan] {
        if (self)
            self->closeScreen();
        if (onScan)
            onScan(rows);
    });
}

void BarcodeScaner::_showBarcodeNotFoundPopup(const QString &code)
{
    if (m_state._isNotFoundShown)
        return;
    // Raised before the popup opens, so no further reading can open a second one. Dismissing the
    // popup lowers it.
    m_state._isNotFoundShown = true;
    MyPopup::MessageOptions o;
    o.desc = QStringLiteral("بارکد ") + ScanText::plain(code) + QStringLiteral(" یافت نشد.");
    o.yes = QStringLiteral("باشه");
    QPointer<BarcodeScaner> self(this);
    o.onDismiss = [self] {
        if (self)
            self->m_state._isNotFoundShown = false;
    };
    m_notFound = MyPopup::message(QStringLiteral("خطا"), o);
}

void BarcodeScaner::_openScanDelaySettings()
{
    QPointer<BarcodeScaner> self(this);
    _ScanDelaySettingsDialog::open(m_state._delaySeconds, [self](int seconds) {
        if (self)
            self->onDelaySaved(seconds);
        else
            Settings::setInt(_scanDelaySettingKey(), seconds);
    });
}

void BarcodeScaner::onDelaySaved(int seconds)
{
    Settings::setInt(_scanDelaySettingKey(), seconds);
    // Stopping the timer also cancels the timeout that would end the pause, so _isPaused is
    // cleared below. Scanning resumes at once, and the new delay applies from the next successful
    // scan.
    if (m_state._pauseTimer)
        m_state._pauseTimer->stop();
    m_state._delaySeconds = seconds;
    m_state._isPaused = false;
    rebuild();
}

// The way out without a result, for both the app bar's close button and Escape. It does nothing
// once another exit has begun.
void BarcodeScaner::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_state._controller->stop();
    closeScreen();
}

void BarcodeScaner::closeScreen()
{
    if (m_state._pauseTimer)
        m_state._pauseTimer->stop();
    Common::closePage(this);
}

ScanRowHolder *BarcodeScaner::rowOf(const std::shared_ptr<ScanStruct> &item) const
{
    // Compares the shared pointers, not the codes, so it finds the row of this very item. Null
    // entries are skipped.
    for (const auto &h : m_holders)
        if (h && h->item() == item)
            return h;
    return nullptr;
}

QList<ScanRowHolder *> BarcodeScaner::shownRows() const
{
    QList<ScanRowHolder *> out;
    for (const auto &h : m_holders)
        if (h)
            out << h;
    return out;
}

void BarcodeScaner::insertRow(const std::shared_ptr<ScanStruct> &item)
{
    auto *holder = new ScanRowHolder(item, this);
    // Index 0 in the layout and the front of m_holders match the prepend in _onDetect, so all
    // three keep the newest first. Scrolling to the top then brings the new row into view.
    m_rows->insertWidget(0, holder);
    m_holders.prepend(holder);
    holder->slideIn();
    m_scroll->verticalScrollBar()->setValue(0);
}

// Brings the shown rows up to date with the items: the empty text or the list, each row's text,
// and the highlight. It neither adds nor removes rows, and in single mode there is nothing to do.
void BarcodeScaner::rebuild()
{
    if (!m_multi)
        return;
    const bool empty = m_state._items.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    for (const auto &h : m_holders) {
        if (!h)
            continue;
        h->refresh();
        // The marked code stays set after its scan, so this matches on later refreshes too. The
        // pulse in the key tells highlight whether there is anything new to play.
        if (m_state._highlightCode && h->item()->code == *m_state._highlightCode)
            h->highlight(h->key() + QLatin1Char('_') + QString::number(m_state._highlightPulse));
    }
}
