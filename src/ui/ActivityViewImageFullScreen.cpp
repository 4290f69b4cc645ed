/*
 * Shows one picture large, either from a local file or from a web address, with zooming, panning,
 * sharing and closing. The page starts with a busy bar and then takes one of two paths: a local
 * file is checked on a worker thread and decoded again for display, a web picture is fetched and
 * decoded from the reply. Either path ends by hiding the bar and showing the zoom view or the
 * "invalid" box. The zoom view keeps a scale and an offset, which the wheel, pinch and drag change
 * and paintEvent() turns into the drawn rectangle.
 */
#include "ui/ActivityViewImageFullScreen.h"

#include "core/CustomHttpClient.h"
#include "core/ImageDecode.h"
#include "core/MyColors.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/PageLook.h"
#include "ui/ShareSheet.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent>

namespace {
// A square of 80 % of the window's width, kept inside its height under the bar.
int zoomSide(QWidget *page)
{
    const int w = int(Common::getScreenWidth(page) * 0.8);
    const int h = Common::getScreenHeight(page) - 80;
    // A window of 1000 by 700 gives min(800, 620) = 620. The floor of 100 matters for very low
    // windows, where the height less 80 could drop to zero or below.
    return std::max(100, std::min(w, h));
}
} // namespace

// ---- ImageZoomView ----

ImageZoomView::ImageZoomView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imageZoomView"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::OpenHandCursor);
}

// Starts afresh for each picture: centred, and fitted to the view's current size. Without a size
// yet, the scale stays empty and resizeEvent() fits it later. A null picture leaves the scale
// empty too.
void ImageZoomView::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_offset = {};
    m_scale.reset();
    if (!m_picture.isNull() && !size().isEmpty())
        m_scale = containedScale();
    update();
}

std::optional<double> ImageZoomView::scale() const { return m_scale; }

// Applies no limits of its own; the wheel and the pinch each clamp before calling. Ignoring the
// call without a picture keeps the rule that a scale exists only together with a picture, which
// the other methods rely on when they test m_scale alone.
void ImageZoomView::setScale(double s)
{
    if (m_picture.isNull())
        return;
    m_scale = s;
    update();
}

// The largest scale at which the whole picture fits. A 1600 by 1000 picture in an 800 by 800 view
// gives min(0.5, 0.8) = 0.5. The 1.0 for a missing picture or an empty view avoids dividing by
// zero.
double ImageZoomView::containedScale() const
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    return std::min(double(width()) / m_picture.width(), double(height()) / m_picture.height());
}

// The smallest scale that leaves no part of the view bare: 0.8 for the same 1600 by 1000 picture
// in 800 by 800.
double ImageZoomView::coveredScale() const
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    return std::max(double(width()) / m_picture.width(), double(height()) / m_picture.height());
}

void ImageZoomView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Fits only while no scale is set, so a later resize doesn't undo the user's zoom.
    if (!m_scale && !m_picture.isNull() && !size().isEmpty())
        m_scale = containedScale();
}

void ImageZoomView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), MyColors::bg_light());
    if (m_picture.isNull() || !m_scale)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    const QSizeF s = QSizeF(m_picture.size()) * *m_scale;
    // The offset is in view pixels and isn't multiplied by the scale, so zooming grows the picture
    // about its own centre. With 1600 by 1000 at 0.5 in 800 by 800, the picture is 800 by 500 and
    // starts at (0, 150); an offset of (30, 0) moves that to (30, 150).
    const QPointF c = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    p.drawImage(QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height()), m_picture);
}

void ImageZoomView::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    // Accepted before the early return, so a parent doesn't scroll even when there is nothing to
    // zoom.
    event->accept();
    if (dy == 0 || !m_scale)
        return;
    // Towards the user (positive) halves, away doubles; no animation.
    setScale(dy > 0 ? std::max(0.1, *m_scale / 2.0) : std::min(10.0, *m_scale * 2.0));
}

void ImageZoomView::mousePressEvent(QMouseEvent *event)
{
    m_lastPos = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ImageZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Adds only the step since the last event, which is why m_lastPos must move along; otherwise
    // the same distance would be added again on each move.
    m_offset += event->position() - m_lastPos;
    m_lastPos = event->position();
    update();
}

bool ImageZoomView::event(QEvent *e)
{
    // Restores the open hand after a press, then falls through so that QWidget still handles the
    // release.
    if (e->type() == QEvent::MouseButtonRelease)
        setCursor(Qt::OpenHandCursor);
    if (e->type() == QEvent::NativeGesture) {
        auto *g = static_cast<QNativeGestureEvent *>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture && m_scale) {
            // Pinch within the view's own limits: the whole picture up to twice covering it.
            const double next = *m_scale * (1.0 + g->value());
            // The gesture's value is a relative step: 0.1 at scale 0.5 gives 0.55. In the 1600 by
            // 1000 example the limits are 0.5 and 1.6. The contained scale is never above the
            // covered one, so the range is valid for std::clamp. A scale the wheel took below the
            // lower limit jumps up to it at the next pinch.
            setScale(std::clamp(next, containedScale(), coveredScale() * 2.0));
            return true;
        }
    }
    return QWidget::event(e);
}

// ---- ActivityViewImageFullScreen ----

bool ActivityViewImageFullScreen::_isValidLocalImage(const QString &path)
{
    // The cheap file checks come first, so a missing or empty file never reaches the decoder. The
    // method is static and uses only its argument, which lets it run on a worker thread.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() == 0)
        return false;
    return !ImageDecode::fromFile(path, ImageDecode::Source::Local).isNull();
}

ActivityViewImageFullScreen::ActivityViewImageFullScreen(const QString &path, QWidget *parent)
    : QWidget(parent), m_path(path)
{
    PageLook::prepare(this, QStringLiteral("ActivityViewImageFullScreen"));
    // Lets the page take keyboard focus, which it needs for keyPressEvent() to receive Escape.
    setFocusPolicy(Qt::StrongFocus);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(8, 4, 8, 4);
    auto *start = new QWidget(bar);
    start->setFixedWidth(120);
    auto *sh = new QHBoxLayout(start);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(8);
    auto button = [&](MyIcons::Kind k, const QString &name, const QString &tip) {
        auto *b = new QToolButton(start);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setIcon(MyIcons::icon(k, MyColors::text_black(), 24));
        b->setIconSize(QSize(24, 24));
        b->setCursor(Qt::PointingHandCursor);
        sh->addWidget(b);
        return b;
    };
    auto *close = button(MyIcons::Kind::Close, QStringLiteral("fullScreenClose"), QStringLiteral("بستن"));
    auto *shareButton =
        button(MyIcons::Kind::Share, QStringLiteral("fullScreenShare"), QStringLiteral("اشتراک‌گذاری"));
    sh->addStretch();
    h->addWidget(start);
    h->addStretch();
    v->addWidget(bar);
    connect(close, &QToolButton::clicked, this, [this] { Common::closePage(this); });
    connect(shareButton, &QToolButton::clicked, this, [this] { share(); });

    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setAlignment(Qt::AlignCenter);
    v->addWidget(m_body, 1);

    // The zoom view, the busy bar and the invalid box share one centred layout. Hidden widgets
    // take no room in it, so the one shown sits in the middle.
    m_zoom = new ImageZoomView(m_body);
    m_zoom->hide();
    bodyLayout->addWidget(m_zoom, 0, Qt::AlignCenter);

    auto *progress = new QProgressBar(m_body);
    // An empty range makes the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(120, 6);
    m_progress = progress;
    bodyLayout->addWidget(progress, 0, Qt::AlignCenter);

    m_invalidBox = new QWidget(m_body);
    auto *iv = new QVBoxLayout(m_invalidBox);
    iv->setSpacing(12);
    auto *icon = new QLabel(m_invalidBox);
    icon->setPixmap(MyIcons::icon(MyIcons::Kind::BrokenImage, MyColors::text_black(), 54).pixmap(54, 54));
    icon->setAlignment(Qt::AlignCenter);
    iv->addWidget(icon);
    m_invalid = new QLabel(QStringLiteral("فایل تصویر معتبر نیست یا هنوز کامل دریافت نشده است."), m_invalidBox);
    m_invalid->setObjectName(QStringLiteral("invalidImageText"));
    m_invalid->setFont(AppFonts::font(13));
    m_invalid->setPalette(palette());
    m_invalid->setAlignment(Qt::AlignCenter);
    iv->addWidget(m_invalid);
    m_invalidBox->hide();
    bodyLayout->addWidget(m_invalidBox, 0, Qt::AlignCenter);

    if (_isNetworkImage()) {
        m_valid = false; // not used for a network picture
        showNetwork();
        return;
    }
    // Connected before setFuture(), so a check that finishes quickly can't have its signal missed.
    connect(&m_watcher, &QFutureWatcher<bool>::finished, this, [this] { showLocal(m_watcher.result()); });
    // The worker gets its own copy of the path and no pointer to the page, so the page may be
    // closed while the check is still running.
    m_watcher.setFuture(QtConcurrent::run([p = m_path] { return _isValidLocalImage(p); }));
}

void ActivityViewImageFullScreen::showLocal(bool valid)
{
    // Stored first and announced last: a slot on checked() finds localImageIsValid() answered and
    // the widgets already switched.
    m_valid = valid;
    m_progress->hide();
    if (valid) {
        const int side = zoomSide(this);
        // The size must be set before the picture: setPicture() fits to the size at that moment,
        // and resizeEvent() won't refit once a scale exists.
        m_zoom->setFixedSize(side, side);
        m_zoom->setPicture(ImageDecode::fromFile(m_path, ImageDecode::Source::Local));
        m_zoom->show();
    } else {
        m_invalidBox->show();
    }
    emit checked(valid);
}

// The web path doesn't emit checked(), so a caller waiting for that signal hears it for local
// files only.
void ActivityViewImageFullScreen::showNetwork()
{
    RequestOptions opt;
    opt.allowPlainHttp = true;
    opt.maxBodyBytes = ReplySize::picture;
    CustomHttpClient::getUrl(
        QUrl(m_path), this,
        [this](const HttpReply &r) {
            m_progress->hide();
            // A failed request and a body that doesn't decode both become a null image, so one
            // branch shows the message for either.
            const QImage img = r.isOk() ? ImageDecode::fromBytes(r.body, ImageDecode::Source::Network) : QImage();
            if (img.isNull()) {
                m_invalidBox->show();
                return;
            }
            const int side = zoomSide(this);
            m_zoom->setFixedSize(side, side);
            m_zoom->setPicture(img);
            m_zoom->show();
        },
        opt);
}

void ActivityViewImageFullScreen::share()
{
    ShareSheet::shareFile(this, m_path, QStringLiteral(" "), QStringLiteral(" "));
}

void ActivityViewImageFullScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Returns straight after closing, so the key isn't passed on and the page isn't used any
        // further.
        Common::closePage(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
