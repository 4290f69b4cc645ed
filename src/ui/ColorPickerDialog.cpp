/*
 * Shows a frameless, rounded window with a colour picker and one button, and hands the chosen
 * colour out as text. The picker's callback overwrites m_color on each report, but nothing leaves
 * the dialog until the button emits picked and accepts. color_picker wraps this for callers: it
 * creates the dialog, connects the callback and opens it without blocking, so the result arrives
 * later or not at all.
 */
#include "ColorPickerDialog.h"

#include "core/MyColors.h"
#include "ui/MyBtn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kIndigo = 0xff3f51b5;

QPixmap paletteBadge()
{
    const qreal dpr = 2.0;
    // The pixmap has 56 by 56 real pixels; setting the ratio before painting lets the drawing
    // below use 28 by 28 coordinates.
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

} // namespace

ColorPickerDialog::ColorPickerDialog(const QColor &initial, QWidget *parent, Picker mode) : QDialog(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    // Only a colour whose four channels are all zero is replaced: 0x00000000 becomes indigo, while
    // 0x00FF0000 is kept although it is just as transparent.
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

    m_picker = new ColorPicker([this](QRgb c) { m_color = QColor::fromRgba(c); }, m_color.rgba(), mode,
                               PickerOrientation::portrait);
    m_picker->setFixedWidth(pickerWidth);
    root->addWidget(m_picker, 0, Qt::AlignHCenter);

    auto *choose = new MyBtn(
        [this] {
            // Emitted before accept(), so directly connected receivers run while the dialog is
            // still open.
            emit picked(MyColors::colorToHex(m_color));
            accept();
        },
        QStringLiteral("انتخاب رنگ"), MyBtn::Options{.type = 3}, this);
    choose->setObjectName(QStringLiteral("choose"));
    root->addWidget(choose);
}

void ColorPickerDialog::setCurrentColor(const QColor &color)
{
    m_color = color;
    m_picker->setColor(color.rgba());
}

void ColorPickerDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The window itself is translucent, so this rounded shape is the whole backdrop and the
    // corners outside it stay see-through.
    p.setBrush(MyColors::color_primary_dark());
    p.drawRoundedRect(rect(), 20, 20);
}

namespace MyColors {

ColorPickerDialog *color_picker(QWidget *parent, const QColor &initial, std::function<void(const QString &)> onPicked)
{
    auto *dlg = new ColorPickerDialog(initial, parent);
    // The dialog is deleted after it closes, so the returned pointer must not be used beyond that.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // Calling an empty std::function throws, so an empty one is not connected.
    if (onPicked)
        QObject::connect(dlg, &ColorPickerDialog::picked, dlg,
                         [cb = std::move(onPicked)](const QString &hex) { cb(hex); });
    dlg->open();
    return dlg;
}

} // namespace MyColors
