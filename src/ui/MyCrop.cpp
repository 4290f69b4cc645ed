/*
 * Runs an image editor page: bytes are decoded, edited through seven tools and written out as a
 * picture file. Edits are whole ImageEdit::State values: m_history holds the applied ones,
 * m_session those of the open tool, and m_live a preview not yet in either; state() picks the one
 * in force. Opening a tool starts its session from the history, toolDone() puts the result into
 * the history and toolBack() drops it. After a change, refresh() redraws a reduced copy of the
 * picture and brings buttons and sliders in line. The full-size source is rendered when the PNG is
 * made, and CropCanvas serves the crop tool with a frame to drag.
 */
#include "ui/MyCrop.h"

#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/MyColors.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/ColorPickerDialog.h"
#include "ui/CommonUi.h"
#include "ui/ImageEditorCanvas.h"
#include "ui/MyEmojiPicker.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QDebug>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>
#include <numbers>

namespace {

// A fraction, so a handle cannot make a side shorter than 50 pixels on a picture 1000 wide. It
// also keeps left before right and top before bottom in dragged(). With a locked ratio the side
// that follows may come out smaller.
constexpr double kMinSide = 0.05; // of the picture, on either axis
constexpr int kPreviewSide = 2048; // the canvas draws a copy no larger than this
// In widget pixels, to both sides of an edge, so the grip is the same however large the picture
// is.
constexpr qreal kHandleReach = 14;

QColor editorBackground() { return QColor(0x12, 0x16, 0x1f); }

} // namespace

// ---- CropCanvas ----

CropCanvas::CropCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cropCanvas"));
    setMouseTracking(true);
    setMinimumSize(240, 200);
}

// m_shown stays at its given size for the geometry while m_preview is what gets painted. A picture
// of 4096 by 1024 is painted from a copy of 2048 by 512, and pictureRect() is not affected.
void CropCanvas::setPicture(const QImage &shown)
{
    m_shown = shown;
    const QImage small = shown.width() > kPreviewSide || shown.height() > kPreviewSide
                             ? shown.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : shown;
    m_preview = QPixmap::fromImage(small);
    update();
}

// The frame is kept as fractions from 0 to 1 of the shown picture. A ratio above 0 locks the shape
// while dragging; other values leave it free.
void CropCanvas::setEdit(const ImageCrop::Edit &edit, double pixelRatio)
{
    m_edit = edit;
    m_ratio = pixelRatio;
    update();
}

void CropCanvas::setMessage(const QString &text)
{
    m_message = text;
    update();
}

// The picture fits, centred, into the widget less 20 pixels on each side, which leaves room for
// handles on its edge. In a widget of 840 by 640, a picture of 2000 by 1000 lands at (20, 120)
// with size 800 by 400. Without a picture the result is empty, which makes cropRect() empty and
// handleAt() return -1.
QRectF CropCanvas::pictureRect() const
{
    if (m_shown.isNull())
        return {};
    const QRectF area = QRectF(rect()).adjusted(20, 20, -20, -20);
    QSizeF s = QSizeF(m_shown.size()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(), s.height());
}

// Turns the fractions into widget pixels. In a picture drawn at (20, 120) with size 800 by 400, a
// crop from (0.25, 0.5) of size 0.5 by 0.5 becomes (220, 320) with size 400 by 200.
QRectF CropCanvas::cropRect() const
{
    const QRectF p = pictureRect();
    const QRectF c = m_edit.crop;
    return QRectF(p.x() + c.x() * p.width(), p.y() + c.y() * p.height(), c.width() * p.width(),
                  c.height() * p.height());
}

void CropCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), editorBackground());
    if (m_shown.isNull()) {
        p.setPen(MyColors::text_always_white());
        p.setFont(AppFonts::font(13));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pic = pictureRect();
    p.drawPixmap(pic, m_preview, QRectF(m_preview.rect()));
    const QRectF crop = cropRect();
    // Taking the frame's path out of the picture's path leaves just the part that will be cut off,
    // which is darkened in one fill.
    QPainterPath outside;
    outside.addRect(pic);
    QPainterPath inside;
    inside.addRect(crop);
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));
    // Thirds, frame and handles.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(crop.left() + crop.width() * i / 3, crop.top()),
                   QPointF(crop.left() + crop.width() * i / 3, crop.bottom()));
        p.drawLine(QPointF(crop.left(), crop.top() + crop.height() * i / 3),
                   QPointF(crop.right(), crop.top() + crop.height() * i / 3));
    }
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(crop);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QList<QPointF> points = {crop.topLeft(),
                                   crop.topRight(),
                                   crop.bottomLeft(),
                                   crop.bottomRight(),
                                   QPointF(crop.center().x(), crop.top()),
                                   QPointF(crop.center().x(), crop.bottom()),
                                   QPointF(crop.left(), crop.center().y()),
                                   QPointF(crop.right(), crop.center().y())};
    for (const QPointF &pt : points)
        p.drawEllipse(pt, 5.5, 5.5);
}

// Returns the grabbed edges as bits: 1 left, 2 top, 4 right, 8 bottom. Corners are sums, so top
// left is 3 and bottom right is 12. 15 stands for the whole frame and -1 for nothing; two opposite
// edges cannot be set together, so 15 never comes from the edge tests.
int CropCanvas::handleAt(const QPointF &pos) const
{
    const QRectF c = cropRect();
    if (c.isEmpty())
        return -1;
    int bits = 0;
    const bool inY = pos.y() > c.top() - kHandleReach && pos.y() < c.bottom() + kHandleReach;
    const bool inX = pos.x() > c.left() - kHandleReach && pos.x() < c.right() + kHandleReach;
    // Left is tried before right, and top before bottom. On a frame narrower than the reach both
    // edges may match, and the first one takes the drag.
    if (inY && std::abs(pos.x() - c.left()) < kHandleReach)
        bits |= 1;
    else if (inY && std::abs(pos.x() - c.right()) < kHandleReach)
        bits |= 4;
    if (inX && std::abs(pos.y() - c.top()) < kHandleReach)
        bits |= 2;
    else if (inX && std::abs(pos.y() - c.bottom()) < kHandleReach)
        bits |= 8;
    if (bits)
        return bits;
    // Edges have been tried before this, so a point just inside the frame resizes it and one
    // further in moves it.
    return c.contains(pos) ? 15 : -1;
}

// Works out the crop for a pointer position from the crop and position saved at the press, not
// from the last move. Repeated moves therefore add up no error, and going back to the start
// restores the old frame. It needs m_handle to be 0 or more and a picture to be shown.
QRectF CropCanvas::dragged(const QPointF &pos) const
{
    const QRectF pic = pictureRect();
    const double dx = (pos.x() - m_pressPos.x()) / pic.width();
    const double dy = (pos.y() - m_pressPos.y()) / pic.height();
    QRectF r = m_pressCrop;
    if (m_handle == 15) {
        // Moving keeps the size and stops at the picture's edge: a frame 0.4 wide can have its
        // left side between 0 and 0.6.
        r.moveTo(std::clamp(r.x() + dx, 0.0, 1.0 - r.width()), std::clamp(r.y() + dy, 0.0, 1.0 - r.height()));
        return r;
    }
    double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    // An edge is limited by the picture on one side and by the opposite edge less the minimum on
    // the other. With the right side at 0.8, the left can go no further than 0.75.
    if (m_handle & 1)
        l = std::clamp(l + dx, 0.0, rt - kMinSide);
    if (m_handle & 4)
        rt = std::clamp(rt + dx, l + kMinSide, 1.0);
    if (m_handle & 2)
        t = std::clamp(t + dy, 0.0, b - kMinSide);
    if (m_handle & 8)
        b = std::clamp(b + dy, t + kMinSide, 1.0);
    // The edges have moved freely up to here; a locked ratio now corrects the size and sets the
    // edges again.
    if (m_ratio > 0 && !pic.isEmpty()) {
        // Normalised height for a normalised width at the pixel ratio.
        const double k = pic.width() / (pic.height() * m_ratio);
        // A side or corner handle lets the width lead and the height follow; the top or bottom
        // handle alone does the reverse. On a picture drawn 800 by 400 with ratio 1, k is 2, so a
        // width of 0.3 gives a height of 0.6, both 240 pixels.
        const bool horizontal = (m_handle & 5) != 0;
        double w = rt - l, h = b - t;
        if (horizontal)
            h = w * k;
        else
            w = h / k;
        // Keep the opposite side in place and stay inside the picture.
        const double maxW = (m_handle & 1) ? rt : 1.0 - l;
        const double maxH = (m_handle & 2) ? b : 1.0 - t;
        // One factor shrinks both sides, so the ratio survives at the picture's edge. With w 0.3,
        // h 0.6 and 0.4 of height left, s is 2/3 and the frame becomes 0.2 by 0.4. The 1e-9
        // prevents a division by zero.
        const double s = std::min({1.0, maxW / std::max(w, 1e-9), maxH / std::max(h, 1e-9)});
        w *= s;
        h *= s;
        // The side opposite the handle stays put. A top or bottom handle also changes the width,
        // and then the left side is the one that stays.
        if (m_handle & 1)
            l = rt - w;
        else
            rt = l + w;
        if (m_handle & 2)
            t = b - h;
        else
            b = t + h;
    }
    return QRectF(QPointF(l, t), QPointF(rt, b));
}

// Remembers where the drag began for dragged(). A press outside the frame gives -1, so the moves
// after it still count as hovering.
void CropCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_shown.isNull())
        return;
    m_handle = handleAt(event->position());
    m_pressPos = event->position();
    m_pressCrop = m_edit.crop;
}

void CropCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // With no drag under way the move just picks the cursor. The pairs share a diagonal: 3 and 12
    // are top left and bottom right, 6 and 9 the other two corners.
    if (m_handle < 0) {
        const int h = handleAt(event->position());
        setCursor(h == 15               ? Qt::SizeAllCursor
                  : (h == 3 || h == 12) ? Qt::SizeFDiagCursor
                  : (h == 6 || h == 9)  ? Qt::SizeBDiagCursor
                  : (h == 1 || h == 4)  ? Qt::SizeHorCursor
                  : (h == 2 || h == 8)  ? Qt::SizeVerCursor
                                        : Qt::ArrowCursor);
        return;
    }
    // During the drag the change stays in this widget; the page hears of it on release, so one
    // drag makes one step to undo.
    m_edit.crop = dragged(event->position());
    update();
}

void CropCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_handle < 0 || event->button() != Qt::LeftButton)
        return;
    // dragged() reads m_handle, so it must run before the handle is cleared. The handle is cleared
    // before the signal, since the signal leads back into setEdit() with the drag already over.
    m_edit.crop = dragged(event->position());
    m_handle = -1;
    emit editCommitted(m_edit);
}

// ---- MyCrop ----

namespace {

using ImageEdit::Paint;

// A caption and icon of a tool button. In the lists below the position of an entry is also its
// value in the matching enum.
struct Entry
{
    QString text;
    MyIcons::Kind icon;
};

// The order is a contract: entry i is cast to Tool(i), and the top bars and tool bars lie in their
// stacks at i + 1. A new tool must be added at the same place in all of them.
const QList<Entry> &mainTools()
{
    static const QList<Entry> t = {
        {QStringLiteral("نقاشی"), MyIcons::Kind::Brush},       {QStringLiteral("متن"), MyIcons::Kind::TextFields},
        {QStringLiteral("برش / چرخش"), MyIcons::Kind::Crop},   {QStringLiteral("تنظیمات"), MyIcons::Kind::Tune},
        {QStringLiteral("فیلتر"), MyIcons::Kind::PhotoFilter}, {QStringLiteral("محو"), MyIcons::Kind::BlurOn},
        {QStringLiteral("ایموجی"), MyIcons::Kind::Emoji},
    };
    return t;
}

// In the order of ImageEdit::Paint.
const QList<Entry> &paintTools()
{
    static const QList<Entry> t = {
        {QStringLiteral("بزرگ‌نمایی"), MyIcons::Kind::ZoomIn},
        {QStringLiteral("آزاد"), MyIcons::Kind::Brush},
        {QStringLiteral("فلش"), MyIcons::Kind::ArrowDiagonal},
        {QStringLiteral("Freestyle arrow start"), MyIcons::Kind::FreeArrowStart},
        {QStringLiteral("Freestyle arrow end"), MyIcons::Kind::FreeArrowEnd},
        {QStringLiteral("Freestyle arrow start-end"), MyIcons::Kind::FreeArrowBoth},
        {QStringLiteral("خط"), MyIcons::Kind::LineDiagonal},
        {QStringLiteral("مستطیل"), MyIcons::Kind::Rectangle},
        {QStringLiteral("دایره"), MyIcons::Kind::Circle},
        {QStringLiteral("خط چین"), MyIcons::Kind::DashedLine},
        {QStringLiteral("خط چین-نقطه"), MyIcons::Kind::DashDotLine},
        {QStringLiteral("Hexagon"), MyIcons::Kind::Hexagon},
        {QStringLiteral("چندضلعی"), MyIcons::Kind::Polygon},
        {QStringLiteral("Custom 1"), MyIcons::Kind::Star},
        {QStringLiteral("Custom 2"), MyIcons::Kind::Heart},
        {QStringLiteral("Custom 3"), MyIcons::Kind::Triangle},
        {QStringLiteral("پیکسلی"), MyIcons::Kind::Pixelate},
        {QStringLiteral("محو"), MyIcons::Kind::BlurOn},
        {QStringLiteral("پاک‌کن"), MyIcons::Kind::Eraser},
    };
    return t;
}

// In the order of ImageTune::Adjust.
const QStringList &tuneLabels()
{
    static const QStringList t = {
        QStringLiteral("روشنایی"), QStringLiteral("کنتراست"),       QStringLiteral("اشباع"),
        QStringLiteral("نوردهی"),  QStringLiteral("ته‌رنگ"), QStringLiteral("دما"),
        QStringLiteral("شارپنس"),  QStringLiteral("محو"),           QStringLiteral("درخشندگی")};
    return t;
}

// The colours offered for text; the paint tool takes its colour from a picker instead.
const QList<QColor> &swatches()
{
    static const QList<QColor> c = {Qt::white,
                                    Qt::black,
                                    QColor(0xe5, 0x39, 0x35),
                                    QColor(0xff, 0x98, 0x00),
                                    QColor(0xff, 0xd6, 0x00),
                                    QColor(0x43, 0xa0, 0x47),
                                    QColor(0x1e, 0x88, 0xe5),
                                    QColor(0x8e, 0x24, 0xaa)};
    return c;
}

QIcon colorDot(const QColor &c, int size = 22)
{
    QPixmap px(size, size);
    // A new pixmap has undefined content, so it is cleared before the round dot is drawn, or the
    // corners would show it.
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(c);
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return QIcon(px);
}

// Pictures of more bytes than this are decoded off the UI thread.
constexpr qsizetype kDecodeInBackgroundBytes = 2 * 1024 * 1024;

// Set on the page and so inherited by its bars. The menu-indicator rule removes the arrow of the
// one button with a menu, the crop ratio.
const QString kBarStyle = QStringLiteral(
    "QToolButton{color:white;padding:4px 8px;border-radius:8px;}"
    "QToolButton:hover{background:rgba(255,255,255,30);}"
    "QToolButton:checked{background:rgba(255,255,255,55);}"
    "QToolButton:disabled{color:rgba(255,255,255,150);}"
    "QToolButton::menu-indicator{image:none;}"
    "QLabel{color:white;}"
    "QPlainTextEdit{background:#2e3b42;color:white;border:1px solid #5b6b74;border-radius:6px;padding:4px;}"
    "QScrollBar:horizontal{height:6px;background:transparent;margin:0;}"
    "QScrollBar::handle:horizontal{background:rgba(255,255,255,80);border-radius:3px;min-width:30px;}"
    "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal{width:0;}"
    "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:transparent;}");

} // namespace

// Builds all the bars before touching the picture, as refresh() reads widgets from nearly every
// one of them. A small picture is decoded right here and announced at the end through
// pictureReady(); a large one is decoded on a worker thread while the page is already there, and
// openTool() refuses to work until it arrives.
MyCrop::MyCrop(Params params, QWidget *parent) : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("myCrop"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::color_primary_dark());
    pal.setColor(QPalette::WindowText, MyColors::text_always_white());
    pal.setColor(QPalette::ButtonText, MyColors::text_always_white());
    pal.setColor(QPalette::Text, MyColors::text_always_white());
    pal.setColor(QPalette::PlaceholderText, MyColors::hint());
    setPalette(pal);
    setStyleSheet(kBarStyle);

    // A large photo takes a moment to decode: the page shows at once and says it is preparing,
    // and the tools wake when the picture is there.
    auto decode = [](const QByteArray &bytes) {
        QImage img = ImageDecode::fromBytes(bytes, ImageDecode::Source::Local);
        return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32);
    };
    // The limit itself still counts as small: exactly 2 MiB is decoded in place, one byte more in
    // the background.
    const bool inBackground = m_params.imageBytes.size() > kDecodeInBackgroundBytes;
    if (!inBackground)
        m_source = decode(m_params.imageBytes);

    auto *v = Boxes::column(this, {0, 0, 0, 0}, 0);

    // Page 0 is the bar for no open tool, and the bar of Tool t is page int(t) + 1.
    m_tops = new QStackedWidget(this);
    m_tops->addWidget(buildTopBar(Tool::None));
    for (int t = 0; t < mainTools().size(); ++t)
        m_tops->addWidget(buildTopBar(Tool(t)));
    v->addWidget(m_tops);

    // Two views of the same state: the canvas is shown while cropping and the editor the rest of
    // the time.
    m_views = new QStackedWidget(this);
    m_editor = new ImageEditorCanvas(m_views);
    m_canvas = new CropCanvas(m_views);
    m_views->addWidget(m_editor);
    m_views->addWidget(m_canvas);
    v->addWidget(m_views, 1);
    // Both canvases hand back a finished edit and store nothing in the history themselves. The
    // crop canvas knows just the crop, so commit() sets it into the full state; the editor sends a
    // whole state.
    connect(m_canvas, &CropCanvas::editCommitted, this, [this](const ImageCrop::Edit &e) { commit(e); });
    connect(m_editor, &ImageEditorCanvas::committed, this, [this](const ImageEdit::State &s) { push(s); });
    connect(m_editor, &ImageEditorCanvas::selectionChanged, this, [this](int) { refresh(); });

    // What can be done with the selected layer.
    m_layerBar = new QWidget(this);
    m_layerBar->setObjectName(QStringLiteral("editorLayerBar"));
    auto *lb = Boxes::row(m_layerBar, {8, 2, 8, 2});
    lb->addStretch();
    m_editLayer = tool(
        QStringLiteral("ویرایش"), MyIcons::Kind::Edit, [this] { editSelected(); }, m_layerBar);
    lb->addWidget(m_editLayer);
    lb->addWidget(tool(
        QStringLiteral("حذف"), MyIcons::Kind::Delete, [this] { removeSelected(); }, m_layerBar));
    lb->addStretch();
    // On the main bar its room stays when it hides, so that the picture does not jump under
    // the pointer (refresh()).
    v->addWidget(m_layerBar);

    // Page 0 is the main bar, and the rest follow mainTools(), so openTool() can use int(t) + 1
    // here as well.
    m_bars = new QStackedWidget(this);
    m_bars->addWidget(buildMainBar());
    m_bars->addWidget(buildPaintBar());
    m_bars->addWidget(buildTextBar());
    m_bars->addWidget(buildCropBar());
    m_bars->addWidget(buildTuneBar());
    m_bars->addWidget(buildFilterBar());
    m_bars->addWidget(buildBlurBar());
    m_bars->addWidget(buildEmojiBar());
    v->addWidget(m_bars);
    // Each stack is as tall as the bar it shows, not as its tallest bar.
    for (QStackedWidget *stack : {m_tops, m_bars}) {
        // Ignored keeps the hidden pages out of the stack's size, and the fixed height then comes
        // from the current page's own hint.
        auto fit = [stack](int current) {
            for (int i = 0; i < stack->count(); ++i)
                stack->widget(i)->setSizePolicy(i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                                i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
            stack->setFixedHeight(stack->widget(current)->sizeHint().height());
        };
        connect(stack, &QStackedWidget::currentChanged, this, fit);
        // The first page became current before the signal was connected, so the first fit is made
        // by hand.
        fit(0);
    }

    if (inBackground) {
        m_preparing = true;
        setMessage(QStringLiteral("در حال آماده‌سازی ویرایشگر") + u'\n'
                   + QStringLiteral("لطفاً صبر کنید..."));
        // The watcher is a child of the page. If the page goes first, the watcher goes with it and
        // the result is not delivered to a dead object.
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
            m_source = watcher->result();
            // Deleted later, not at once, since this runs inside a signal of the watcher itself.
            watcher->deleteLater();
            m_preparing = false;
            pictureReady();
        });
        // The worker gets its own copy of the byte array and a function that captures nothing, so
        // it does not touch the page.
        watcher->setFuture(QtConcurrent::run(decode, m_params.imageBytes));
    } else {
        pictureReady();
    }
}

// Told to both views, so the text is right whichever is on top.
void MyCrop::setMessage(const QString &text)
{
    m_canvas->setMessage(text);
    m_editor->setMessage(text);
}

// The common end of both ways of decoding. A null picture turns into an error text and leaves the
// confirm button off through refresh(); prepared() is sent then too, so it means that decoding is
// over, not that it worked.
void MyCrop::pictureReady()
{
    setMessage(m_source.isNull() ? QStringLiteral("این فایل تصویر قابل خواندن نیست.") : QString());
    refresh();
    emit prepared();
}

// An empty action leaves the button unconnected, for callers that attach a menu or listen to
// toggled instead. The action hangs on clicked, which setChecked() does not send, so refresh() can
// check tool buttons without starting their actions.
QToolButton *MyCrop::tool(const QString &text, MyIcons::Kind icon, std::function<void()> action, QWidget *parent)
{
    auto *t = new QToolButton(parent ? parent : this);
    t->setText(text);
    t->setIcon(MyIcons::icon(icon, MyColors::text_always_white(), 20));
    t->setIconSize(QSize(20, 20));
    t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    t->setAutoRaise(true);
    t->setFont(AppFonts::font(11));
    t->setCursor(Qt::PointingHandCursor);
    if (action)
        connect(t, &QToolButton::clicked, this, std::move(action));
    return t;
}

// The value is set before a caller can connect, so building a slider starts no edit.
QSlider *MyCrop::slider(int min, int max, int value, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setValue(value);
    s->setMinimumWidth(140);
    // Left to right like every slider: the smaller value stays on the left.
    s->setLayoutDirection(Qt::LeftToRight);
    return s;
}

// The label is given the slider's parent; the returned layout has no owner until the caller adds
// it to one.
QLayout *MyCrop::labelled(const QString &text, QSlider *slider)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(0);
    auto *l = new QLabel(text, slider->parentWidget());
    l->setFont(AppFonts::font(10));
    l->setAlignment(Qt::AlignCenter);
    box->addWidget(l);
    box->addWidget(slider);
    return box;
}

// The scroll area takes ownership of the row. The room for the horizontal bar is counted in from
// the start, so the buttons are not cut off when the bar appears.
QScrollArea *MyCrop::scroller(QWidget *row, int iconSize, int fontSize, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
    // The buttons are polished by the page's style sheet only when shown: the height is worked
    // out from the icon and the text under it.
    scroll->setFixedHeight(iconSize + QFontMetrics(AppFonts::font(fontSize)).height() + 22
                           + scroll->horizontalScrollBar()->sizeHint().height());
    return scroll;
}

// Called once for the page without a tool and once for each tool. Cancel and confirm act on the
// whole page in the first case; back and done act on the tool's session in the others.
QWidget *MyCrop::buildTopBar(Tool t)
{
    auto *top = new QWidget(this);
    top->setObjectName(t == Tool::None ? QStringLiteral("cropTopBar") : QStringLiteral("editorTopBar%1").arg(int(t)));
    auto *h = Boxes::row(top, {8, 6, 8, 6});
    if (t == Tool::None) {
        h->addWidget(tool(
            QStringLiteral("انصراف"), MyIcons::Kind::Close, [this] { askClose(); }, top));
    } else {
        auto *back = tool(
            QStringLiteral("بازگشت"), MyIcons::Kind::ArrowForward, [this] { toolBack(); }, top);
        back->setObjectName(QStringLiteral("editorBack"));
        h->addWidget(back);
        auto *title = new QLabel(mainTools()[int(t)].text, top);
        title->setFont(AppFonts::font(15, true));
        h->addWidget(title);
    }
    h->addStretch();
    if (t == Tool::None || t == Tool::Paint || t == Tool::Crop || t == Tool::Tune) {
        // The this-> is needed: the local button has the same name as the method and would hide it
        // inside the lambda.
        auto *undo = tool(
            QStringLiteral("بازگشت"), MyIcons::Kind::Undo, [this] { this->undo(); }, top);
        auto *redo = tool(
            QStringLiteral("جلو"), MyIcons::Kind::Redo, [this] { this->redo(); }, top);
        undo->setObjectName(QStringLiteral("editorUndo"));
        redo->setObjectName(QStringLiteral("editorRedo"));
        // Several bars have such a pair, so they are collected in lists and refresh() switches
        // them together.
        m_undoButtons << undo;
        m_redoButtons << redo;
        h->addWidget(undo);
        h->addWidget(redo);
    }
    auto *done = tool(
        QStringLiteral("تأیید"), MyIcons::Kind::Check, [this, t] { t == Tool::None ? confirm() : toolDone(); }, top);
    done->setObjectName(t == Tool::None ? QStringLiteral("cropDone") : QStringLiteral("editorToolDone"));
    if (t == Tool::None)
        m_done = done;
    h->addWidget(done);
    return top;
}

QWidget *MyCrop::buildMainBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorMainBar"));
    auto *h = Boxes::row(bar, {8, 6, 8, 10});
    h->addStretch();
    for (int i = 0; i < mainTools().size(); ++i)
        h->addWidget(tool(
            mainTools()[i].text, mainTools()[i].icon,
            [this, i] {
                // Clearing the layer first makes the text tool start a new text. editSelected()
                // sets it instead before opening the same tool.
                m_textLayer = 0;
                openTool(Tool(i));
            },
            bar));
    h->addStretch();
    return bar;
}

QWidget *MyCrop::buildPaintBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorPaintBar"));
    auto *v = Boxes::column(bar, {8, 4, 8, 8}, 2);

    auto *settings = new QHBoxLayout;
    settings->addStretch();
    m_colorButton = tool(
        QStringLiteral("رنگ"), MyIcons::Kind::Palette,
        [this] {
            // The picker answers later, perhaps after the page has gone, so the callback checks a
            // guarded pointer.
            QPointer<MyCrop> self(this);
            MyColors::color_picker(this, m_editor->paintSettings().color, [self](const QString &hex) {
                if (self)
                    self->setPaintColor(MyColors::colorFromHex(hex));
            });
        },
        bar);
    settings->addWidget(m_colorButton);
    m_widthSlider = slider(1, 40, 6, bar);
    m_widthSlider->setObjectName(QStringLiteral("editorLineWidth"));
    m_widthSlider->setToolTip(QStringLiteral("ضخامت"));
    settings->addLayout(labelled(QStringLiteral("ضخامت خط"), m_widthSlider));
    m_opacitySlider = slider(5, 100, 100, bar);
    m_opacitySlider->setObjectName(QStringLiteral("editorOpacity"));
    m_opacitySlider->setToolTip(QStringLiteral("تغییر شفافیت"));
    settings->addLayout(labelled(QStringLiteral("شفافیت"), m_opacitySlider));
    m_fillButton = tool(QStringLiteral("تغییر حالت پُر"), MyIcons::Kind::Rectangle, {}, bar);
    m_fillButton->setCheckable(true);
    m_fillButton->setToolTip(QStringLiteral("پُر"));
    settings->addWidget(m_fillButton);
    settings->addStretch();
    // Reads the settings, changes three fields and writes them back, so that the tool and colour
    // chosen elsewhere survive. A slider at 35 gives an opacity of 0.35.
    auto apply = [this] {
        ImageEditorCanvas::PaintSettings p = m_editor->paintSettings();
        p.width = m_widthSlider->value();
        p.opacity = m_opacitySlider->value() / 100.0;
        p.fill = m_fillButton->isChecked();
        m_editor->setPaintSettings(p);
    };
    connect(m_widthSlider, &QSlider::valueChanged, this, apply);
    connect(m_opacitySlider, &QSlider::valueChanged, this, apply);
    connect(m_fillButton, &QToolButton::toggled, this, apply);
    v->addLayout(settings);

    auto *tools = new QWidget(bar);
    tools->setObjectName(QStringLiteral("editorPaintTools"));
    auto *h = Boxes::row(tools, {0, 0, 0, 0}, 0);
    // The group is exclusive, as button groups are by default: checking one tool unchecks the one
    // before.
    auto *group = new QButtonGroup(bar);
    for (int i = 0; i < paintTools().size(); ++i) {
        auto *b = tool(
            paintTools()[i].text, paintTools()[i].icon, [this, i] { setPaintTool(Paint(i)); }, tools);
        b->setCheckable(true);
        b->setFont(AppFonts::font(9));
        group->addButton(b);
        m_paintTools << b;
        h->addWidget(b);
    }
    v->addWidget(scroller(tools, 20, 9, bar));
    return bar;
}

// The controls here change m_textDraft and then call refreshTextLayer(), which shows the draft as
// a live state. Nothing of it enters the session; toolDone() takes the live state over when the
// user confirms.
QWidget *MyCrop::buildTextBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorTextBar"));
    auto *v = Boxes::column(bar, {8, 4, 8, 8});
    m_textInput = new QPlainTextEdit(bar);
    m_textInput->setObjectName(QStringLiteral("editorTextInput"));
    m_textInput->setPlaceholderText(QStringLiteral("متن را وارد کنید"));
    m_textInput->setFont(AppFonts::font(13));
    m_textInput->setFixedHeight(64);
    connect(m_textInput, &QPlainTextEdit::textChanged, this, [this] { refreshTextLayer(); });
    v->addWidget(m_textInput);

    auto *h = new QHBoxLayout;
    m_alignButton = tool(
        QStringLiteral("تراز متن"), MyIcons::Kind::AlignText,
        [this] {
            const Qt::Alignment a = m_textDraft.align;
            // Goes from centre to right to left and back to centre. AlignAbsolute keeps left and
            // right as they are on the screen, which a right-to-left layout would otherwise swap.
            m_textDraft.align = a & Qt::AlignHCenter ? Qt::AlignRight | Qt::AlignAbsolute
                                : a & Qt::AlignRight ? Qt::AlignLeft | Qt::AlignAbsolute
                                                     : Qt::Alignment(Qt::AlignHCenter);
            refreshTextLayer();
        },
        bar);
    h->addWidget(m_alignButton);
    m_backgroundButton = tool(
        QStringLiteral("حالت پس‌زمینه"), MyIcons::Kind::TextBackground,
        [this] {
            // Steps through the three background values in a ring: 0, 1, 2, then 0 again.
            m_textDraft.background = ImageEdit::TextBackground((int(m_textDraft.background) + 1) % 3);
            refreshTextLayer();
        },
        bar);
    h->addWidget(m_backgroundButton);
    m_fontSlider = slider(12, 120, 32, bar);
    m_fontSlider->setObjectName(QStringLiteral("editorFontSize"));
    connect(m_fontSlider, &QSlider::valueChanged, this, [this](int px) {
        m_textDraft.fontSize = px;
        refreshTextLayer();
    });
    h->addLayout(labelled(QStringLiteral("اندازه فونت"), m_fontSlider));
    for (const QColor &c : swatches()) {
        auto *b = new QToolButton(bar);
        b->setIcon(colorDot(c));
        b->setIconSize(QSize(22, 22));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, c] {
            // Kept apart from the draft so that the next new text starts in the colour picked
            // last.
            m_textColor = c;
            m_textDraft.color = c;
            refreshTextLayer();
        });
        h->addWidget(b);
    }
    h->addStretch();
    v->addLayout(h);
    return bar;
}

QWidget *MyCrop::buildCropBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorCropBar"));
    auto *b = Boxes::row(bar, {8, 6, 8, 10});
    b->addStretch();
    b->addWidget(tool(
        QStringLiteral("چرخش"), MyIcons::Kind::Rotate, [this] { rotate(); }, bar));
    b->addWidget(tool(
        QStringLiteral("قرینه"), MyIcons::Kind::Flip, [this] { flip(); }, bar));
    // Has no action of its own; a click opens the menu at once, and an entry's position is the
    // index that setRatio() takes.
    m_ratioButton = tool(QStringLiteral("نسبت"), MyIcons::Kind::AspectRatio, {}, bar);
    auto *menu = new QMenu(m_ratioButton);
    for (int i = 0; i < ImageCrop::ratios().size(); ++i)
        menu->addAction(ImageCrop::ratios()[i].label, this, [this, i] { setRatio(i); });
    m_ratioButton->setMenu(menu);
    m_ratioButton->setPopupMode(QToolButton::InstantPopup);
    b->addWidget(m_ratioButton);
    b->addWidget(tool(
        QStringLiteral("بازنشانی"), MyIcons::Kind::Refresh, [this] { reset(); }, bar));
    b->addStretch();
    return bar;
}

QWidget *MyCrop::buildTuneBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorTuneBar"));
    auto *v = Boxes::column(bar, {8, 4, 8, 8});
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_tuneSlider = slider(-100, 100, 0, bar);
    m_tuneSlider->setObjectName(QStringLiteral("editorTuneSlider"));
    m_tuneSlider->setMinimumWidth(260);
    m_tuneValue = new QLabel(QStringLiteral("0"), bar);
    m_tuneValue->setMinimumWidth(36);
    m_tuneValue->setAlignment(Qt::AlignCenter);
    row->addWidget(m_tuneSlider);
    row->addWidget(m_tuneValue);
    row->addStretch();
    // While the handle is held, changes are previews; a key or wheel step comes with the handle up
    // and is final at once. Changes made by refresh() are skipped through m_syncing, or showing a
    // value would store it again.
    connect(m_tuneSlider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_syncing)
            setTune(m_tuneIndex, value, !m_tuneSlider->isSliderDown());
    });
    // Ends a drag with one stored step. Dragging from 0 to 40 passes through many live states, but
    // a single undo goes back to 0.
    connect(m_tuneSlider, &QSlider::sliderReleased, this,
            [this] { setTune(m_tuneIndex, m_tuneSlider->value(), true); });
    v->addLayout(row);

    auto *options = new QWidget(bar);
    options->setObjectName(QStringLiteral("editorTuneOptions"));
    auto *h = Boxes::row(options, {0, 0, 0, 0});
    h->addStretch();
    auto *group = new QButtonGroup(bar);
    for (int i = 0; i < tuneLabels().size(); ++i) {
        auto *b = tool(
            tuneLabels()[i], MyIcons::Kind::Tune,
            [this, i] {
                // Switching the adjustment changes no picture data; refresh() loads the slider
                // with the stored value of the new one.
                m_tuneIndex = i;
                refresh();
            },
            options);
        b->setCheckable(true);
        b->setChecked(i == 0);
        group->addButton(b);
        m_tuneOptions << b;
        h->addWidget(b);
    }
    h->addStretch();
    v->addWidget(options);
    return bar;
}

QWidget *MyCrop::buildFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorFilterBar"));
    auto *v = Boxes::column(bar, {8, 4, 8, 8});
    auto *row = new QWidget(bar);
    row->setObjectName(QStringLiteral("editorFilters"));
    auto *h = Boxes::row(row, {0, 0, 0, 0});
    auto *group = new QButtonGroup(bar);
    // Built without icons. refreshFilterPreviews() fills them in when the tool opens, since they
    // show the picture as it is then.
    for (int i = 0; i < ImageTune::filterNames().size(); ++i) {
        auto *b = new QToolButton(row);
        b->setText(ImageTune::filterNames()[i]);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(64, 64));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFont(AppFonts::font(10));
        connect(b, &QToolButton::clicked, this, [this, i] { setFilter(i); });
        group->addButton(b);
        m_filterButtons << b;
        h->addWidget(b);
    }
    v->addWidget(scroller(row, 64, 10, bar));
    return bar;
}

QWidget *MyCrop::buildBlurBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorBlurBar"));
    auto *h = Boxes::row(bar, {8, 10, 8, 14});
    h->addStretch();
    m_blurSlider = slider(0, 20, 0, bar);
    m_blurSlider->setObjectName(QStringLiteral("editorBlurSlider"));
    m_blurSlider->setMinimumWidth(260);
    m_blurValue = new QLabel(QStringLiteral("0"), bar);
    m_blurValue->setMinimumWidth(36);
    m_blurValue->setAlignment(Qt::AlignCenter);
    h->addWidget(m_blurSlider);
    h->addWidget(m_blurValue);
    h->addStretch();
    // The same pattern as the tune slider: live while held, final on release or on a step by key.
    connect(m_blurSlider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_syncing)
            setBlur(value, !m_blurSlider->isSliderDown());
    });
    connect(m_blurSlider, &QSlider::sliderReleased, this, [this] { setBlur(m_blurSlider->value(), true); });
    return bar;
}

QWidget *MyCrop::buildEmojiBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorEmojiBar"));
    auto *v = Boxes::column(bar, {0, 0, 0, 0});
    MyEmojiPicker::Options o;
    o.appBar = false;
    // The picker is part of the bar rather than a page of its own, so choosing must not close
    // anything; addEmoji() leaves the tool instead.
    o.closeOnChoose = false;
    o.recentsLabel = QStringLiteral("اخیر");
    o.searchHint = QStringLiteral("جستجو");
    o.categories = {
        {QStringLiteral("شکلک‌ها و افراد"),
         {QStringLiteral("Smileys & Emotion"), QStringLiteral("People & Body")}},
        {QStringLiteral("حیوانات و طبیعت"), {QStringLiteral("Animals & Nature")}},
        {QStringLiteral("خوراکی و نوشیدنی"), {QStringLiteral("Food & Drink")}},
        {QStringLiteral("فعالیت‌ها"), {QStringLiteral("Activities")}},
        {QStringLiteral("سفر و مکان‌ها"), {QStringLiteral("Travel & Places")}},
        {QStringLiteral("اشیا"), {QStringLiteral("Objects")}},
        {QStringLiteral("نمادها"), {QStringLiteral("Symbols")}},
        {QStringLiteral("پرچم‌ها"), {QStringLiteral("Flags")}},
    };
    m_emoji = new MyEmojiPicker([this](const QString &e) { addEmoji(e); }, o, bar);
    m_emoji->setFixedHeight(300);
    v->addWidget(m_emoji);
    return bar;
}

// The one place that decides what is on show: the live preview first, then the open tool's
// session, then the history. It returns a reference into one of these, so a caller that goes on to
// change them has to take a copy first.
const ImageEdit::State &MyCrop::state() const
{
    if (m_live)
        return *m_live;
    return m_tool == Tool::None ? m_history.current() : m_session.current();
}

// Inside a tool this covers the session's own steps, so undo there cannot reach edits made before
// the tool was opened.
bool MyCrop::canUndo() const { return m_tool == Tool::None ? m_history.canUndo() : m_session.canUndo(); }
bool MyCrop::canRedo() const { return m_tool == Tool::None ? m_history.canRedo() : m_session.canRedo(); }

void MyCrop::placeUpright(ImageEdit::Layer &layer) const
{
    // In the middle of the view, upright and unmirrored on the screen however the picture is
    // turned, and as large on the screen as its font size says.
    const QTransform w2p = m_editor->widgetToPicture();
    layer.pos = w2p.map(m_editor->pictureRect().center());
    // A negative determinant means that the shown picture is mirrored, so the layer is mirrored as
    // well and reads normally on the screen.
    layer.mirror = w2p.determinant() < 0;
    // The mirror is applied before the mapping and cancels the flip, leaving a plain turn and
    // scale from which the angle can be read.
    const QTransform upright = layer.mirror ? QTransform::fromScale(-1, 1) * w2p : w2p;
    // The direction in which the screen's x axis runs in the picture. For a quarter turn at two
    // picture units per widget pixel, m11 is 0 and m12 is 2, which gives 90 degrees; the
    // determinant is 4, so the scale below is 2.
    layer.angle = std::atan2(upright.m12(), upright.m11()) * 180 / std::numbers::pi;
    layer.scale = std::sqrt(std::abs(w2p.determinant()));
}

// Makes t the open tool and gives it a fresh session. With no picture, or when t is already open,
// it does nothing, so the setters below can call it first without losing the session they work in.
void MyCrop::openTool(Tool t)
{
    if (m_source.isNull() || t == Tool::None || m_tool == t)
        return;
    // Changing straight from one tool to another applies the first one's work, as if done had been
    // pressed.
    if (m_tool != Tool::None)
        toolDone();
    m_tool = t;
    // The session starts at the last applied state, which is also as far back as undo goes in the
    // tool. This has to follow toolDone(), which may just have added that state.
    m_session.reset(m_history.current());
    m_live.reset();
    m_editor->setMode(t == Tool::Paint ? ImageEditorCanvas::Mode::Paint : ImageEditorCanvas::Mode::View);
    m_views->setCurrentWidget(t == Tool::Crop ? static_cast<QWidget *>(m_canvas) : m_editor);
    m_tops->setCurrentIndex(int(t) + 1);
    m_bars->setCurrentIndex(int(t) + 1);
    if (t == Tool::Text) {
        // m_textLayer must be set before the tool opens. An id that is not found, or is not a
        // text, is treated as a new text.
        const int i = ImageEdit::indexOf(m_session.current(), m_textLayer);
        if (i >= 0 && m_session.current().layers[i].kind == ImageEdit::Layer::Text) {
            m_textDraft = m_session.current().layers[i];
        } else {
            m_textLayer = 0;
            // A new text stands upright in the middle of the view, at the chosen size on screen.
            m_textDraft = ImageEdit::Layer{};
            m_textDraft.kind = ImageEdit::Layer::Text;
            m_textDraft.family = AppFonts::defaultFamily();
            m_textDraft.color = m_textColor;
            m_textDraft.fontSize = m_fontSlider->value();
            placeUpright(m_textDraft);
        }
        {
            // Without the blockers, loading the widgets would write back into the draft half way.
            // The slider stops at 120, so a larger stored font size would be cut down by just
            // opening the text.
            const QSignalBlocker b1(m_textInput), b2(m_fontSlider);
            m_textInput->setPlainText(m_textDraft.text);
            m_fontSlider->setValue(int(std::lround(m_textDraft.fontSize)));
        }
        m_textInput->setFocus();
        // Signals were blocked, so the draft is put on show by hand.
        refreshTextLayer();
    } else if (t == Tool::Filter) {
        refreshFilterPreviews();
    }
    refresh();
}

// Applies the open tool's result to the history and closes it. With no tool open it does nothing,
// so confirm() can call it in either case.
void MyCrop::toolDone()
{
    if (m_tool == Tool::None)
        return;
    // A copy, taken while the tool is still open: toolBack() clears m_live, and once m_tool is
    // None, state() would answer from the history.
    const ImageEdit::State s = state();
    m_history.push(s);
    toolBack();
}

// Leaves the tool without applying: live state and session no longer count, and the history shows
// again. After toolDone() the result is already in that history.
void MyCrop::toolBack()
{
    if (m_tool == Tool::None)
        return;
    m_tool = Tool::None;
    m_live.reset();
    m_textLayer = 0;
    m_editor->setMode(ImageEditorCanvas::Mode::Main);
    m_views->setCurrentWidget(m_editor);
    m_tops->setCurrentIndex(0);
    m_bars->setCurrentIndex(0);
    // Brings the keyboard back to the page, or Escape and the undo keys might stay with a field in
    // the bar now hidden.
    setFocus();
    refresh();
}

// Stores a finished state where state() will look for it: in the session while a tool is open,
// else in the history. The live state is cleared first, so s must not refer to it; callers here
// pass their own copies.
void MyCrop::push(const ImageEdit::State &s)
{
    m_live.reset();
    if (m_tool == Tool::None)
        m_history.push(s);
    else
        m_session.push(s);
    refresh();
}

// Shows a state without storing it. The controls are left alone, so callers update the number
// beside their slider themselves.
void MyCrop::setLive(const ImageEdit::State &s)
{
    m_live = s;
    refreshPicture();
}

void MyCrop::commit(const ImageCrop::Edit &edit)
{
    // A crop may also be set from code with no tool open. It then opens the crop tool and waits
    // for done, as one made by hand would.
    openTool(Tool::Crop);
    ImageEdit::State s = state();
    s.crop = edit;
    push(s);
}

void MyCrop::rotate()
{
    // Opened before state() is read: if another tool was open, its work is applied first and the
    // crop builds on it. The call inside commit() then finds the tool open. flip() and setRatio()
    // keep the same order.
    openTool(Tool::Crop);
    commit(state().crop.rotated());
}

void MyCrop::flip()
{
    openTool(Tool::Crop);
    commit(state().crop.flipped());
}

void MyCrop::setRatio(int index)
{
    if (m_source.isNull() || index < 0 || index >= ImageCrop::ratios().size())
        return;
    openTool(Tool::Crop);
    ImageCrop::Edit e = state().crop;
    e.ratio = index;
    // The ratio is measured on the picture as it lies after turning, so the size, the ratio value
    // and the fit all come from the edit e and not from the source alone.
    const QSize shown = ImageCrop::shownSize(m_source.size(), e);
    e.crop = ImageCrop::fitRatio(e.crop, ImageCrop::ratioValue(index, m_source.size(), e), shown);
    commit(e);
}

// Puts back the default crop edit and nothing else; layers, tuning, filter and blur stay. It is
// itself a step that can be undone.
void MyCrop::reset() { commit(ImageCrop::Edit{}); }

void MyCrop::undo()
{
    // state() prefers the live preview, so if it stayed, the step would not show. redo() clears it
    // for the same reason.
    m_live.reset();
    m_tool == Tool::None ? m_history.undo() : m_session.undo();
    refresh();
}

void MyCrop::redo()
{
    m_live.reset();
    m_tool == Tool::None ? m_history.redo() : m_session.redo();
    refresh();
}

// Paint settings live in the editor canvas and not in the state, so undo does not change the tool
// or the colour.
void MyCrop::setPaintTool(ImageEdit::Paint t)
{
    openTool(Tool::Paint);
    ImageEditorCanvas::PaintSettings p = m_editor->paintSettings();
    p.tool = t;
    m_editor->setPaintSettings(p);
    refresh();
}

void MyCrop::setPaintColor(const QColor &color)
{
    ImageEditorCanvas::PaintSettings p = m_editor->paintSettings();
    p.color = color;
    m_editor->setPaintSettings(p);
    refresh();
}

// One entry for preview and final value. The state is copied with one adjustment changed, so the
// others keep their values. A final value is stored and refreshes the controls; a preview redraws
// the picture alone, which is why it sets the label itself.
void MyCrop::setTune(int adjust, int value, bool final)
{
    if (adjust < 0 || adjust >= ImageTune::AdjustCount)
        return;
    openTool(Tool::Tune);
    // Makes the adjustment the selected one, so that refresh() puts its value on the slider when
    // the call came from elsewhere.
    m_tuneIndex = adjust;
    ImageEdit::State s = state();
    s.tune.v[adjust] = std::clamp(value, -100, 100);
    if (final) {
        push(s);
    } else {
        setLive(s);
        m_tuneValue->setText(QString::number(value));
    }
}

void MyCrop::setFilter(int index)
{
    if (index < 0 || index >= ImageTune::filterNames().size())
        return;
    openTool(Tool::Filter);
    ImageEdit::State s = state();
    s.filter = index;
    push(s);
}

// Works as setTune() does, with the radius held between 0 and 20.
void MyCrop::setBlur(int radius, bool final)
{
    openTool(Tool::Blur);
    ImageEdit::State s = state();
    s.blur = std::clamp(radius, 0, 20);
    if (final) {
        push(s);
    } else {
        setLive(s);
        m_blurValue->setText(QString::number(s.blur));
    }
}

// Adds an emoji as a layer and leaves the tool at once, so a choice makes one step in the history.
void MyCrop::addEmoji(const QString &emoji)
{
    if (emoji.isEmpty())
        return;
    openTool(Tool::Emoji);
    ImageEdit::State s = state();
    ImageEdit::Layer l;
    l.kind = ImageEdit::Layer::Emoji;
    l.text = emoji;
    l.family = AppFonts::emojiFamily();
    l.fontSize = 64;
    placeUpright(l);
    // The counter is part of the state and moves on with the copy, so a layer and the id it used
    // are undone together.
    l.id = s.nextId++;
    s.layers.append(l);
    push(s);
    toolDone();
    // Selected last, when the tool is closed and the editor has received the state with the new
    // layer, so that it can be moved straight away.
    m_editor->select(l.id);
}

void MyCrop::editSelected()
{
    // The index is tested for being negative before it is used, so the order of the conditions
    // below matters. Layers that are not texts have nothing to edit here.
    const int i = ImageEdit::indexOf(m_history.current(), m_editor->selectedLayer());
    if (m_tool != Tool::None || i < 0 || m_history.current().layers[i].kind != ImageEdit::Layer::Text)
        return;
    m_textLayer = m_history.current().layers[i].id;
    openTool(Tool::Text);
}

void MyCrop::removeSelected()
{
    if (m_tool != Tool::None)
        return;
    ImageEdit::State s = m_history.current();
    const int i = ImageEdit::indexOf(s, m_editor->selectedLayer());
    if (i < 0)
        return;
    s.layers.removeAt(i);
    // The selection is dropped before the layer goes, so the layer bar does not stay for something
    // that is no longer there.
    m_editor->select(0);
    push(s);
}

// Builds the live state from the session and the draft. It starts from the session each time, not
// from the last preview, so typing two letters gives one new layer and not two.
void MyCrop::refreshTextLayer()
{
    if (m_tool != Tool::Text)
        return;
    m_textDraft.text = m_textInput->toPlainText();
    ImageEdit::State s = m_session.current();
    const int i = ImageEdit::indexOf(s, m_textLayer);
    if (i >= 0) {
        // Clearing an existing text removes its layer. A new text that is blank or just spaces
        // adds none, so opening the tool and pressing done leaves no empty layer.
        if (m_textDraft.text.trimmed().isEmpty())
            s.layers.removeAt(i);
        else
            s.layers[i] = m_textDraft;
    } else if (!m_textDraft.text.trimmed().isEmpty()) {
        // m_textLayer stays 0, so the next key again takes this branch and gets the same id from
        // the untouched session.
        ImageEdit::Layer l = m_textDraft;
        l.id = s.nextId++;
        s.layers.append(l);
    }
    setLive(s);
}

void MyCrop::refreshFilterPreviews()
{
    if (m_previewBase.isNull())
        updatePreviewBase();
    // Shrinks first, so that each filter runs on 96 pixels at most; a base of 800 by 600 becomes
    // 96 by 72. The tuning is included, so the samples match the picture's present look, but blur
    // is not.
    const QImage small =
        ImageTune::tune(m_previewBase.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation), state().tune);
    for (int i = 0; i < m_filterButtons.size(); ++i)
        m_filterButtons[i]->setIcon(QIcon(QPixmap::fromImage(ImageTune::filter(small, i))));
}

// Keeps a reduced copy of the source for display, so editing does not work on the full picture.
// The copy is replaced when a sharper one is needed and kept when the view gets smaller.
void MyCrop::updatePreviewBase()
{
    if (m_source.isNull())
        return;
    // A copy as large as the view (in device pixels), within sensible bounds.
    const qreal dpr = devicePixelRatioF();
    const int view = int(std::max(m_views->width(), m_views->height()) * dpr);
    // For a source of 4000 by 3000 and a view 700 wide, the target is raised to 800 and the copy
    // is 800 by 600. With two device pixels per unit the view counts as 1400 and the copy is 1400
    // by 1050. A source below the target is used as it is.
    const int target = std::clamp(view, 800, 2048);
    const int longSide = std::max(m_source.width(), m_source.height());
    const double s = std::min(1.0, double(target) / longSide);
    if (!m_previewBase.isNull() && s <= m_previewScale + 1e-6)
        return;
    m_previewBase = s < 1 ? m_source.scaled(std::max(1, int(std::lround(m_source.width() * s))),
                                            std::max(1, int(std::lround(m_source.height() * s))), Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation)
                          : m_source;
    // Measured from the rounded width, not taken from s, so that layers and blur are scaled to the
    // copy as it really is.
    m_previewScale = double(m_previewBase.width()) / m_source.width();
    // The cached adjusted picture was made from the old copy and must not be used with the new
    // scale.
    m_adjustedFor.reset();
}

// Draws in stages: tuning, filter and blur on the reduced copy, then the layers, then the crop.
// The first stage is cached and made again just when one of its three inputs differs, so moving a
// layer or the crop frame does not repeat it.
void MyCrop::refreshPicture()
{
    if (m_source.isNull())
        return;
    updatePreviewBase();
    const ImageEdit::State &s = state();
    if (!m_adjustedFor || m_adjustedFor->tune != s.tune || m_adjustedFor->filter != s.filter
        || m_adjustedFor->blur != s.blur) {
        m_adjusted = ImageEdit::adjusted(m_previewBase, s, m_previewScale);
        m_adjustedFor = s;
    }
    const QImage comp = ImageEdit::composite(m_adjusted, s, m_previewScale);
    if (m_tool == Tool::Crop) {
        // The crop tool gets the turned but uncut picture, since the frame has to be able to grow
        // back over what is cut off. The editor below gets the cut result.
        m_canvas->setPicture(ImageCrop::oriented(comp, s.crop));
        m_canvas->setEdit(s.crop, ImageCrop::ratioValue(s.crop.ratio, m_source.size(), s.crop));
    } else {
        // The pixels come from the reduced copy, but size and mapping are worked out from the
        // source. Layer positions therefore stay in full picture units and fit the final render.
        m_editor->setPicture(ImageCrop::apply(comp, s.crop), QSizeF(ImageEdit::shownSize(m_source.size(), s.crop)),
                             ImageEdit::shownToPicture(m_source.size(), s.crop));
        m_editor->setState(s);
    }
}

// Brings the picture and the controls in line with state(). It runs after a stored change, an
// undo, a change of tool or of selection, and stores nothing itself, so it may be called at will
// once the page is built.
void MyCrop::refresh()
{
    refreshPicture();
    const ImageEdit::State &s = state();
    for (QToolButton *b : std::as_const(m_undoButtons))
        b->setEnabled(canUndo());
    for (QToolButton *b : std::as_const(m_redoButtons))
        b->setEnabled(canRedo());
    m_done->setEnabled(!m_source.isNull());
    m_ratioButton->setText(s.crop.ratio == 0 ? QStringLiteral("نسبت") : ImageCrop::ratios()[s.crop.ratio].label);

    const ImageEditorCanvas::PaintSettings &p = m_editor->paintSettings();
    for (int i = 0; i < m_paintTools.size(); ++i)
        m_paintTools[i]->setChecked(int(p.tool) == i);
    m_fillButton->setEnabled(ImageEdit::fillable(p.tool));
    m_colorButton->setIcon(colorDot(p.color, 20));

    // Marks the slider changes below as coming from the state. Without it, moving to an adjustment
    // with another value would open the tune tool and store a step.
    m_syncing = true;
    for (int i = 0; i < m_tuneOptions.size(); ++i)
        m_tuneOptions[i]->setChecked(i == m_tuneIndex);
    // A slider being held is left alone, so the handle does not jump under the pointer.
    if (!m_tuneSlider->isSliderDown())
        m_tuneSlider->setValue(s.tune.v[m_tuneIndex]);
    m_tuneValue->setText(QString::number(m_tuneSlider->value()));
    if (!m_blurSlider->isSliderDown())
        m_blurSlider->setValue(s.blur);
    m_blurValue->setText(QString::number(m_blurSlider->value()));
    m_syncing = false;
    for (int i = 0; i < m_filterButtons.size(); ++i)
        m_filterButtons[i]->setChecked(s.filter == i);

    const int selected = ImageEdit::indexOf(s, m_editor->selectedLayer());
    QSizePolicy keep = m_layerBar->sizePolicy();
    // The room is kept on the main page alone; with a tool open the hidden bar gives its space to
    // the picture.
    keep.setRetainSizeWhenHidden(m_tool == Tool::None);
    m_layerBar->setSizePolicy(keep);
    m_layerBar->setVisible(m_tool == Tool::None && selected >= 0);
    // The edit button is for texts. An emoji can be deleted, but its button is hidden; the test of
    // selected comes first, as it guards the index.
    m_editLayer->setVisible(selected >= 0 && s.layers[selected].kind == ImageEdit::Layer::Text);
}

void MyCrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizing often leaves the copy as it is, so the stages are run again just when its scale
    // changed.
    const double before = m_previewScale;
    updatePreviewBase();
    if (m_previewScale != before)
        refreshPicture();
}

// Renders from the full-size source, so the reduced display copy does not limit the result. It
// uses state(), so with a tool open its unapplied work is included. Without a picture the array is
// empty.
QByteArray MyCrop::editedPng() const
{
    if (m_source.isNull())
        return {};
    const QImage out = ImageEdit::render(m_source, state());
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Little compression: the bytes are decoded again at once.
    out.save(&buf, "PNG", 90);
    return bytes;
}

// Applies an open tool first, then renders and saves. Once m_finished is set, a second press does
// nothing, so the file is written and reported once.
void MyCrop::confirm()
{
    if (m_source.isNull() || m_finished)
        return;
    toolDone();
    Common::wait(this, QStringLiteral("در حال اعمال تغییرات"), false);
    _finishCrop(editedPng());
}

void MyCrop::askClose()
{
    // The page may be gone by the time the question is answered; the guarded pointer then makes
    // the answer do nothing.
    QPointer<MyCrop> self(this);
    MyPopup::dialogAlert(
        QStringLiteral("خروج از ویرایشگر تصویر؟"),
        {.desc = QStringLiteral(
             "آیا مطمئن هستید که می‌خواهید ویرایشگر تصویر را ببندید؟ تغییرات شما ذخیره نخواهد شد."),
         .yes = QStringLiteral("تأیید"),
         .no = QStringLiteral("انصراف"),
         .yes_work =
             [self] {
                 if (self)
                     Common::closePage(self);
             },
         .no_work = [] {},
         .title_icon = MyIcons::Kind::Exit});
}

void MyCrop::_finishCrop(const QByteArray &bytes)
{
    // Set before the work starts, so that a confirm arriving while the file is being saved is
    // turned away.
    m_finished = true;
    Common::wait(this, QStringLiteral("در حال ذخیره تصویر..."), false);
    const ImageCrop::Finished r =
        ImageCrop::finishCrop(m_params.imageName, bytes, m_params.maxSide, m_params.extention, m_params.outputFilePath);
    // A failure is logged and onDone is not called, so the caller hears just of results that were
    // saved. The wait message is removed and the page closed either way.
    if (!r.ok)
        qWarning().noquote() << QStringLiteral("❌ Crop error: ") + r.error;
    else if (m_params.onDone)
        m_params.onDone(r.path, r.png);
    Common::dismissWait();
    Common::closePage(this);
}

void MyCrop::clearCropFile()
{
    const QString dir = G::imgDir();
    // The image view's entry for the crop file is dropped along with the file. With no image
    // folder known there is no path to drop, and that step is skipped.
    if (!dir.isEmpty())
        MyImageView::_evict(dir + QStringLiteral("crop.jpg"));
    ImageCrop::clearCropFile();
}

// Escape leaves an open tool without applying it, and asks before closing when none is open. A
// focused text field sees its keys before the page does.
void MyCrop::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_tool == Tool::None ? askClose() : toolBack();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    QWidget::keyPressEvent(event);
}
