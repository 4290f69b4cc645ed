#include "ColorPickerDialog.h"

#include "core/MyColors.h"
#include "ui/MyBtn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kIndigo = 0xff3f51b5;
constexpr int kWidth = 300;

QPixmap paletteBadge()
{
    const qreal dpr = 2.0;
    QPixmap pm(QSize(28, 28) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(MyColors::color_attention());
    p.drawEllipse(QRectF(0, 0, 28, 28));
    // A painter's palette: a round board with a thumb hole and four paint spots.
    QPainterPath board;
    board.addEllipse(QRectF(6, 7, 16, 14));
    QPainterPath hole;
    hole.addEllipse(QRectF(14, 15, 4, 4));
    p.setBrush(MyColors::text_always_black());
    p.drawPath(board.subtracted(hole));
    p.setBrush(MyColors::color_attention());
    for (QPointF c : {QPointF(10, 12), QPointF(13.5, 10), QPointF(17.5, 11), QPointF(10, 16)})
        p.drawEllipse(c, 1.3, 1.3);
    return pm;
}

// A 2-D or 1-D field that reports where it is pressed or dragged, as fractions of its size.
class PickField : public QWidget
{
public:
    using Paint = std::function<void(QPainter &, const QRect &)>;
    PickField(QSize size, Paint paint, std::function<void(qreal, qreal)> moved)
        : m_paint(std::move(paint)), m_moved(std::move(moved))
    {
        setFixedSize(size);
        setLayoutDirection(Qt::LeftToRight);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, rect());
    }
    void mousePressEvent(QMouseEvent *e) override { report(e->position()); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton)
            report(e->position());
    }

private:
    void report(QPointF at)
    {
        const qreal x = std::clamp(at.x() / std::max(1, width() - 1), 0.0, 1.0);
        const qreal y = std::clamp(at.y() / std::max(1, height() - 1), 0.0, 1.0);
        m_moved(x, y);
    }
    Paint m_paint;
    std::function<void(qreal, qreal)> m_moved;
};

void drawMarker(QPainter &p, QPointF at)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 3));
    p.drawEllipse(at, 7, 7);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(at, 7, 7);
}

} // namespace

ColorPickerDialog::ColorPickerDialog(const QColor &initial, QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    m_color = initial.rgba() == 0 ? QColor::fromRgba(kIndigo) : initial;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(14);

    auto *titleRow = new QHBoxLayout;
    auto *badge = new QLabel;
    badge->setPixmap(paletteBadge());
    auto *title = new QLabel(QStringLiteral("رنگ مورد نظر را انتخاب کنید."));
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(14);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(MyColors::text_always_white().name()));
    titleRow->addWidget(badge);
    titleRow->addWidget(title, 1);
    root->addLayout(titleRow);

    m_palette = new PickField(
        QSize(kWidth, 190),
        [this](QPainter &p, const QRect &r) {
            // Hue across, saturation from full at the top to none at the bottom.
            QImage img(r.size(), QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
                const qreal sat = 1.0 - qreal(y) / std::max(1, img.height() - 1);
                for (int x = 0; x < img.width(); ++x)
                    line[x] =
                        QColor::fromHsvF(std::min(0.9999, qreal(x) / std::max(1, img.width() - 1)), sat, m_val).rgb();
            }
            QPainterPath clip;
            clip.addRoundedRect(QRectF(r), 8, 8);
            p.setClipPath(clip);
            p.drawImage(r.topLeft(), img);
            drawMarker(p, QPointF(m_hue * (r.width() - 1), (1 - m_sat) * (r.height() - 1)));
        },
        [this](qreal x, qreal y) {
            m_hue = x;
            m_sat = 1 - y;
            changed();
        });
    m_palette->setObjectName(QStringLiteral("palette"));
    root->addWidget(m_palette, 0, Qt::AlignHCenter);

    m_value = new PickField(
        QSize(kWidth, 22),
        [this](QPainter &p, const QRect &r) {
            // Brightness, from black to the palette's colour at its brightest.
            QLinearGradient g(r.topLeft(), r.topRight());
            g.setColorAt(0, Qt::black);
            g.setColorAt(1, QColor::fromHsvF(std::min(0.9999, m_hue), m_sat, 1.0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(QRectF(r), 11, 11);
            drawMarker(p, QPointF(std::clamp(m_val * (r.width() - 1), 8.0, r.width() - 9.0), r.height() / 2.0));
        },
        [this](qreal x, qreal) {
            m_val = x;
            changed();
        });
    m_value->setObjectName(QStringLiteral("valueSlider"));
    root->addWidget(m_value, 0, Qt::AlignHCenter);

    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFixedHeight(28);
    root->addWidget(m_preview);

    auto *choose = new MyBtn(
        [this] {
            emit picked(MyColors::colorToHex(m_color));
            accept();
        },
        QStringLiteral("انتخاب رنگ"), MyBtn::Options{.type = 3}, this);
    choose->setObjectName(QStringLiteral("choose"));
    root->addWidget(choose);

    setCurrentColor(m_color);
}

void ColorPickerDialog::setCurrentColor(const QColor &color)
{
    m_color = color;
    const QColor hsv = color.toHsv();
    if (hsv.hsvHueF() >= 0)
        m_hue = hsv.hsvHueF();
    m_sat = hsv.hsvSaturationF();
    m_val = hsv.valueF();
    m_preview->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(color.name(QColor::HexArgb)));
    m_preview->setToolTip(MyColors::colorToHex(color));
    m_palette->update();
    m_value->update();
}

void ColorPickerDialog::changed()
{
    QColor c = QColor::fromHsvF(std::min(0.9999, m_hue), m_sat, m_val, m_color.alphaF());
    const qreal hue = m_hue, sat = m_sat, val = m_val;
    setCurrentColor(c);
    // The pointers stay where they were put: read back from the colour, a grey has no hue.
    m_hue = hue;
    m_sat = sat;
    m_val = val;
}

void ColorPickerDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(MyColors::color_primary_dark());
    p.drawRoundedRect(rect(), 20, 20);
}

namespace MyColors {

ColorPickerDialog *color_picker(QWidget *parent, const QColor &initial, std::function<void(const QString &)> onPicked)
{
    auto *dlg = new ColorPickerDialog(initial, parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    if (onPicked)
        QObject::connect(dlg, &ColorPickerDialog::picked, dlg,
                         [cb = std::move(onPicked)](const QString &hex) { cb(hex); });
    dlg->open();
    return dlg;
}

} // namespace MyColors
