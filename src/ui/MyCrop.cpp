#include "ui/MyCrop.h"

#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/MyColors.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"

#include <QBuffer>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kMinSide = 0.05;    // of the picture, on either axis
constexpr int kPreviewSide = 2048;   // the canvas draws a copy no larger than this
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

void CropCanvas::setPicture(const QImage &shown)
{
    m_shown = shown;
    const QImage small = shown.width() > kPreviewSide || shown.height() > kPreviewSide
                             ? shown.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : shown;
    m_preview = QPixmap::fromImage(small);
    update();
}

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

QRectF CropCanvas::pictureRect() const
{
    if (m_shown.isNull())
        return {};
    const QRectF area = QRectF(rect()).adjusted(20, 20, -20, -20);
    QSizeF s = QSizeF(m_shown.size()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(), s.height());
}

QRectF CropCanvas::cropRect() const
{
    const QRectF p = pictureRect();
    const QRectF c = m_edit.crop;
    return QRectF(p.x() + c.x() * p.width(), p.y() + c.y() * p.height(), c.width() * p.width(), c.height() * p.height());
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
    QPainterPath outside;
    outside.addRect(pic);
    QPainterPath inside;
    inside.addRect(crop);
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));
    // Thirds, frame and handles.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(crop.left() + crop.width() * i / 3, crop.top()), QPointF(crop.left() + crop.width() * i / 3, crop.bottom()));
        p.drawLine(QPointF(crop.left(), crop.top() + crop.height() * i / 3), QPointF(crop.right(), crop.top() + crop.height() * i / 3));
    }
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(crop);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QList<QPointF> points = {crop.topLeft(), crop.topRight(), crop.bottomLeft(), crop.bottomRight(),
                                   QPointF(crop.center().x(), crop.top()), QPointF(crop.center().x(), crop.bottom()),
                                   QPointF(crop.left(), crop.center().y()), QPointF(crop.right(), crop.center().y())};
    for (const QPointF &pt : points)
        p.drawEllipse(pt, 5.5, 5.5);
}

int CropCanvas::handleAt(const QPointF &pos) const
{
    const QRectF c = cropRect();
    if (c.isEmpty())
        return -1;
    int bits = 0;
    const bool inY = pos.y() > c.top() - kHandleReach && pos.y() < c.bottom() + kHandleReach;
    const bool inX = pos.x() > c.left() - kHandleReach && pos.x() < c.right() + kHandleReach;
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
    return c.contains(pos) ? 15 : -1;
}

QRectF CropCanvas::dragged(const QPointF &pos) const
{
    const QRectF pic = pictureRect();
    const double dx = (pos.x() - m_pressPos.x()) / pic.width();
    const double dy = (pos.y() - m_pressPos.y()) / pic.height();
    QRectF r = m_pressCrop;
    if (m_handle == 15) {
        r.moveTo(std::clamp(r.x() + dx, 0.0, 1.0 - r.width()), std::clamp(r.y() + dy, 0.0, 1.0 - r.height()));
        return r;
    }
    double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    if (m_handle & 1)
        l = std::clamp(l + dx, 0.0, rt - kMinSide);
    if (m_handle & 4)
        rt = std::clamp(rt + dx, l + kMinSide, 1.0);
    if (m_handle & 2)
        t = std::clamp(t + dy, 0.0, b - kMinSide);
    if (m_handle & 8)
        b = std::clamp(b + dy, t + kMinSide, 1.0);
    if (m_ratio > 0 && !pic.isEmpty()) {
        // Normalised height for a normalised width at the pixel ratio.
        const double k = pic.width() / (pic.height() * m_ratio);
        const bool horizontal = (m_handle & 5) != 0;
        double w = rt - l, h = b - t;
        if (horizontal)
            h = w * k;
        else
            w = h / k;
        // Keep the opposite side in place and stay inside the picture.
        const double maxW = (m_handle & 1) ? rt : 1.0 - l;
        const double maxH = (m_handle & 2) ? b : 1.0 - t;
        const double s = std::min({1.0, maxW / std::max(w, 1e-9), maxH / std::max(h, 1e-9)});
        w *= s;
        h *= s;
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
    if (m_handle < 0) {
        const int h = handleAt(event->position());
        setCursor(h == 15 ? Qt::SizeAllCursor
                  : (h == 3 || h == 12) ? Qt::SizeFDiagCursor
                  : (h == 6 || h == 9)  ? Qt::SizeBDiagCursor
                  : (h == 1 || h == 4)  ? Qt::SizeHorCursor
                  : (h == 2 || h == 8)  ? Qt::SizeVerCursor
                                        : Qt::ArrowCursor);
        return;
    }
    m_edit.crop = dragged(event->position());
    update();
}

void CropCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_handle < 0 || event->button() != Qt::LeftButton)
        return;
    m_edit.crop = dragged(event->position());
    m_handle = -1;
    emit editCommitted(m_edit);
}

// ---- MyCrop ----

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
    setPalette(pal);

    m_source = ImageDecode::fromBytes(m_params.imageBytes, ImageDecode::Source::Local);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("cropTopBar"));
    auto *h = new QHBoxLayout(top);
    h->setContentsMargins(8, 6, 8, 6);
    h->addWidget(tool(QStringLiteral("انصراف"), MyIcons::Kind::Close, [this] { askClose(); }));
    auto *title = new QLabel(QStringLiteral("برش / چرخش"), top);
    title->setFont(AppFonts::font(15, true));
    title->setPalette(pal);
    h->addWidget(title);
    h->addStretch();
    m_undo = tool(QStringLiteral("بازگشت"), MyIcons::Kind::Undo, [this] { undo(); });
    m_redo = tool(QStringLiteral("جلو"), MyIcons::Kind::Redo, [this] { redo(); });
    h->addWidget(m_undo);
    h->addWidget(m_redo);
    m_done = tool(QStringLiteral("تأیید"), MyIcons::Kind::Check, [this] { confirm(); });
    m_done->setObjectName(QStringLiteral("cropDone"));
    h->addWidget(m_done);
    v->addWidget(top);

    m_canvas = new CropCanvas(this);
    v->addWidget(m_canvas, 1);
    connect(m_canvas, &CropCanvas::editCommitted, this, [this](const ImageCrop::Edit &e) { commit(e); });

    auto *bottom = new QWidget(this);
    auto *b = new QHBoxLayout(bottom);
    b->setContentsMargins(8, 6, 8, 10);
    b->addStretch();
    b->addWidget(tool(QStringLiteral("چرخش"), MyIcons::Kind::Rotate, [this] { rotate(); }));
    b->addWidget(tool(QStringLiteral("قرینه"), MyIcons::Kind::Flip, [this] { flip(); }));
    m_ratioButton = tool(QStringLiteral("نسبت"), MyIcons::Kind::AspectRatio, {});
    auto *menu = new QMenu(m_ratioButton);
    for (int i = 0; i < ImageCrop::ratios().size(); ++i)
        menu->addAction(ImageCrop::ratios()[i].label, this, [this, i] { setRatio(i); });
    m_ratioButton->setMenu(menu);
    m_ratioButton->setPopupMode(QToolButton::InstantPopup);
    b->addWidget(m_ratioButton);
    b->addWidget(tool(QStringLiteral("بازنشانی"), MyIcons::Kind::Refresh, [this] { reset(); }));
    b->addStretch();
    v->addWidget(bottom);

    if (m_source.isNull())
        m_canvas->setMessage(QStringLiteral("این فایل تصویر قابل خواندن نیست."));
    refresh();
}

QToolButton *MyCrop::tool(const QString &text, MyIcons::Kind icon, std::function<void()> action)
{
    auto *t = new QToolButton(this);
    t->setText(text);
    t->setIcon(MyIcons::icon(icon, MyColors::text_always_white(), 20));
    t->setIconSize(QSize(20, 20));
    t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    t->setAutoRaise(true);
    t->setFont(AppFonts::font(11));
    t->setCursor(Qt::PointingHandCursor);
    t->setStyleSheet(QStringLiteral("QToolButton{color:white;padding:4px 10px;border-radius:8px;}"
                                    "QToolButton:hover{background:rgba(255,255,255,30);}"
                                    "QToolButton:disabled{color:rgba(255,255,255,90);}"
                                    "QToolButton::menu-indicator{image:none;}"));
    if (action)
        connect(t, &QToolButton::clicked, this, std::move(action));
    return t;
}

void MyCrop::refresh()
{
    const ImageCrop::Edit &e = m_history.current();
    if (!m_source.isNull()) {
        m_canvas->setPicture(ImageCrop::oriented(m_source, e));
        m_canvas->setEdit(e, ImageCrop::ratioValue(e.ratio, m_source.size(), e));
    }
    m_undo->setEnabled(m_history.canUndo());
    m_redo->setEnabled(m_history.canRedo());
    m_done->setEnabled(!m_source.isNull());
    m_ratioButton->setText(e.ratio == 0 ? QStringLiteral("نسبت") : ImageCrop::ratios()[e.ratio].label);
}

void MyCrop::commit(const ImageCrop::Edit &edit)
{
    m_history.push(edit);
    refresh();
}

void MyCrop::rotate() { commit(m_history.current().rotated()); }
void MyCrop::flip() { commit(m_history.current().flipped()); }

void MyCrop::setRatio(int index)
{
    if (m_source.isNull() || index < 0 || index >= ImageCrop::ratios().size())
        return;
    ImageCrop::Edit e = m_history.current();
    e.ratio = index;
    const QSize shown = ImageCrop::shownSize(m_source.size(), e);
    e.crop = ImageCrop::fitRatio(e.crop, ImageCrop::ratioValue(index, m_source.size(), e), shown);
    commit(e);
}

void MyCrop::reset() { commit(ImageCrop::Edit{}); }

void MyCrop::undo()
{
    m_history.undo();
    refresh();
}

void MyCrop::redo()
{
    m_history.redo();
    refresh();
}

QByteArray MyCrop::editedPng() const
{
    if (m_source.isNull())
        return {};
    const QImage out = ImageCrop::apply(m_source, m_history.current());
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Little compression: the bytes are decoded again at once.
    out.save(&buf, "PNG", 90);
    return bytes;
}

void MyCrop::confirm()
{
    if (m_source.isNull() || m_finished)
        return;
    _finishCrop(editedPng());
}

void MyCrop::askClose()
{
    QPointer<MyCrop> self(this);
    MyPopup::dialogAlert(QStringLiteral("خروج از ویرایشگر تصویر؟"),
                         {.desc = QStringLiteral("آیا مطمئن هستید که می‌خواهید ویرایشگر تصویر را ببندید؟ تغییرات شما ذخیره نخواهد شد."),
                          .yes = QStringLiteral("تأیید"),
                          .no = QStringLiteral("انصراف"),
                          .yes_work = [self] { if (self) Common::closePage(self); },
                          .no_work = [] {},
                          .title_icon = MyIcons::Kind::Exit});
}

void MyCrop::_finishCrop(const QByteArray &bytes)
{
    m_finished = true;
    Common::wait(this, QStringLiteral("در حال ذخیره تصویر..."), false);
    const ImageCrop::Finished r = ImageCrop::finishCrop(m_params.imageName, bytes, m_params.maxSide,
                                                        m_params.extention, m_params.outputFilePath);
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
    if (!dir.isEmpty())
        MyImageView::_evict(dir + QStringLiteral("crop.jpg"));
    ImageCrop::clearCropFile();
}

void MyCrop::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        askClose();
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
