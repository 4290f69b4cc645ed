#include "ColorPickerDialog.h"

#include "core/MyColors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kIndigo = 0xff3f51b5;
constexpr int kWidth = 300;
constexpr int kColumns = 6;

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

QString swatchStyle(const QColor &c)
{
    return QStringLiteral("QToolButton { background: %1; border: 1px solid #55ffffff; border-radius: 6px; }"
                          "QToolButton:hover { border: 2px solid #fbfbfb; }")
        .arg(c.name(QColor::HexArgb));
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

    auto *gridHost = new QWidget;
    gridHost->setFixedWidth(kWidth);
    auto *grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    const QList<QColor> colours = paletteColours();
    const int cell = (kWidth - (kColumns - 1) * 6) / kColumns;
    for (int i = 0; i < colours.size(); ++i) {
        const QColor c = colours[i];
        auto *swatch = new QToolButton;
        swatch->setObjectName(QStringLiteral("swatch_") + MyColors::colorToHex(c));
        swatch->setFixedSize(cell, cell * 2 / 3);
        swatch->setStyleSheet(swatchStyle(c));
        swatch->setToolTip(MyColors::colorToHex(c));
        connect(swatch, &QToolButton::clicked, this, [this, c] { setCurrentColor(c); });
        grid->addWidget(swatch, i / kColumns, i % kColumns);
    }
    root->addWidget(gridHost, 0, Qt::AlignHCenter);

    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFixedHeight(28);
    root->addWidget(m_preview);

    auto *choose = new QPushButton(QStringLiteral("انتخاب رنگ"));
    choose->setObjectName(QStringLiteral("choose"));
    choose->setCursor(Qt::PointingHandCursor);
    choose->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: 8px; padding: 8px 18px; font-weight: bold; }")
                              .arg(MyColors::color_attention().name(), MyColors::text_always_black().name()));
    connect(choose, &QPushButton::clicked, this, [this] {
        emit picked(MyColors::colorToHex(m_color));
        accept();
    });
    root->addWidget(choose);

    setCurrentColor(m_color);
}

void ColorPickerDialog::setCurrentColor(const QColor &color)
{
    m_color = color;
    m_preview->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(color.name(QColor::HexArgb)));
    m_preview->setToolTip(MyColors::colorToHex(color));
}

QList<QColor> ColorPickerDialog::paletteColours()
{
    static const QRgb rgb[] = {0xfff44336, 0xffe91e63, 0xff9c27b0, 0xff673ab7, 0xff3f51b5, 0xff2196f3,
                               0xff03a9f4, 0xff00bcd4, 0xff009688, 0xff4caf50, 0xff8bc34a, 0xffcddc39,
                               0xffffeb3b, 0xffffc107, 0xffff9800, 0xffff5722, 0xff795548, 0xff9e9e9e,
                               0xff607d8b, 0xff344955, 0xff232f34, 0xff000000, 0xffffffff, 0xffe53935};
    QList<QColor> out;
    for (QRgb c : rgb)
        out << QColor::fromRgba(c);
    return out;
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

ColorPickerDialog *color_picker(QWidget *parent, const QColor &initial,
                                std::function<void(const QString &)> onPicked)
{
    auto *dlg = new ColorPickerDialog(initial, parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    if (onPicked)
        QObject::connect(dlg, &ColorPickerDialog::picked, dlg, [cb = std::move(onPicked)](const QString &hex) { cb(hex); });
    dlg->open();
    return dlg;
}

} // namespace MyColors
