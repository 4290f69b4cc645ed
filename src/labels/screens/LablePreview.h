#pragma once

#include "core/QrImage.h"
#include "pdf/MyPaper.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;

// Diagonal hatching: lines falling at 45 degrees from left to right, `spacing` pixels apart,
// clipped to the box. The lines worked out for the box's size are kept, and a new painter takes
// them over unless shouldRepaint says it draws something else.
struct _HatchPainter
{
    QColor color;
    double spacing = 6;
    double strokeWidth = 1;

    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const _HatchPainter &old) const { return color != old.color || spacing != old.spacing; }
    // Keeps the old painter's lines when this one would draw the same.
    void takeOver(const _HatchPainter &old);

    mutable QList<QLineF> lines;
    mutable QSizeF linesSize;
    mutable bool painted = false;
};

// The bars of a Code 128 barcode or the squares of a QR code, black, filling the box exactly,
// without text; nothing when the data cannot be encoded. Their outline for the box's size is
// kept like the hatching's lines, and filled at once.
struct _BarcodePainter
{
    enum class Symbology { Code128, Qr };
    Symbology symbology = Symbology::Code128;
    QString data;

    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const _BarcodePainter &old) const { return data != old.data || symbology != old.symbology; }
    void takeOver(const _BarcodePainter &old);

    mutable QPainterPath shape;
    mutable QSizeF shapeSize;
    mutable bool painted = false;
    mutable bool encoded = false;
    mutable QList<bool> bars; // Code 128 modules, true for a dark one
    mutable QrImage::Modules squares;
};

// One sheet, or a stretch of roll, drawn to scale as the profile prints in the fixed layout:
// a caption with the paper size and how many labels fit, the paper with its margins hatched,
// and the labels with their own margins, frame and content, all showing one sample product.
// It holds no state beyond its inputs: setPaper draws it anew.
class LablePreview : public QWidget
{
    Q_OBJECT
public:
    LablePreview(const MyPaper &paper, QString sampleName, QString sampleBarcode, QString sampleDate,
                 double samplePrice, QWidget *parent = nullptr);
    ~LablePreview() override;

    void setPaper(const MyPaper &paper);
    const MyPaper &paper() const { return m_paper; }

    // How many labels of the profile fit on a sheet of w × h mm; the label margins take no
    // part. 0 for a label without width or height.
    static int _capacity(const MyPaper &paper, double w, double h);
    static QString _caption(bool roll, int capacity, double w, double h);
    // Millimetres as written in the caption: whole numbers bare, others with one decimal.
    static QString _num(double mm);
    // The sample price's whole part grouped by thousands with ",", in Latin digits.
    static QString _fmt(double price);

    // What the last layout worked out (tests and the benchmark).
    struct Figures
    {
        double w = 0, h = 0; // the paper in mm, h 0 for a roll
        bool roll = false;
        double c = 1; // pixels per millimetre
        int labels = 0; // labels drawn
        QRectF paperRect; // in the paper view's coordinates
        QRectF printable; // inside the paper
        QList<QRectF> labelRects; // inside the paper
        QRectF faceRect; // of the first label, inside the label
        double contentScale = 1;
        QSizeF contentSize; // the content column's natural size
        QRectF barsRect; // inside the content column; empty without bars
        bool emptyLabel = false;
        bool hasTitle = false;
    };
    const Figures &figures() const { return m_fig; }
    QString captionText() const { return m_captionText; }
    QWidget *paperView() const;
    // Repaints at once (the benchmark waits on it).
    int paints() const { return m_paints; }
    // Tests: the paper's frame stroked at every paint instead of copied from its kept picture.
    static inline bool _strokeFrame = false;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class LablePaperView;
    friend class LableCaptionView;
    struct Item
    {
        enum Kind { Gap, Text, Qr, Bars, Rule };
        Kind kind = Gap;
        double w = 0, h = 0;
        QString text;
        double fontPx = 0;
        int weight = 400;
    };

    void relayout();
    // Paints the paper and its labels with the paper's top left at the origin.
    void _buildPaper(QPainter &p, std::optional<double> paperHeightPx, bool roll, double paperWidthPx, double c) const;
    // Paints one label of lw × lh pixels with its top left at the origin.
    void _buildLabel(QPainter &p, double lw, double lh, double c) const;
    // The content column of a label whose content is m pixels wide.
    QList<Item> _labelContent(double c, double m) const;
    void paintContent(QPainter &p) const;
    void _barcode(QPainter &p, _BarcodePainter::Symbology symbology, const QString &text, const QRectF &box) const;
    QFont itemFont(const Item &item, const QPaintDevice *device) const;
    // One label as drawn, and the paper with its shadow, hatching and printable area: kept
    // between paints, so a keystroke draws one label again and places the copies.
    const QPixmap &labelPicture() const;
    const QPixmap &sheetPicture(const QRectF &paper) const;
    // The paper's frame over the labels; kept as a picture shifted by the part of a pixel that
    // setting it on whole pixels rounds away, so its four sides are copied at each paint.
    void paintFrame(QPainter &p, const QRectF &paper) const;
    const QPixmap &framePicture(const QRectF &paper, QPointF shift) const;

    MyPaper m_paper;
    QString m_sampleName, m_sampleBarcode, m_sampleDate;
    double m_samplePrice = 0;
    QString m_currency;
    QString m_captionText;
    Figures m_fig;
    QList<Item> m_items;
    _HatchPainter m_paperHatch, m_labelHatch;
    _BarcodePainter m_bars, m_qr;
    mutable QPixmap m_labelPicture;
    mutable bool m_labelPainted = false;
    mutable QPixmap m_sheetPicture;
    mutable QString m_sheetKey;
    QColor m_frameHint; // the theme's hint colour at the last layout
    mutable QPixmap m_framePicture;
    mutable QString m_frameKey;
    mutable int m_paints = 0;
    // Text widths measured by the content column, by text, size and weight, for one face.
    mutable QHash<QString, double> m_textWidths;
    mutable QFont m_measuredFace;
    mutable int m_measuredDpi = 0;

    QWidget *m_caption = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_paperView = nullptr;
};
