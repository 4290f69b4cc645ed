#pragma once

#include "printing/PdfPages.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QScrollArea>
#include <QString>

#include <optional>

// The pages of a label document one under another, scaled to the view's width, on grey. A
// long document (2,000 labels are 250 A4 pages) is never drawn whole: a page is drawn when it
// comes into view and only the last few drawn are kept, so opening and scrolling stay quick and
// small. A resize drops the kept pictures and draws the pages in view again.
class LablePagesPreview : public QScrollArea
{
    Q_OBJECT
public:
    explicit LablePagesPreview(QWidget *parent = nullptr);
    ~LablePagesPreview() override;

    // Shows the document, or the text in its place when there is none.
    void setDocument(const std::optional<QByteArray> &pdf, const QString &error);

    int pageCount() const { return m_sizes.size(); }
    QString errorText() const { return m_error; }
    // Where page `page` stands in the scrolled column, in its pixels.
    QRect pageRect(int page) const;
    // The pages whose pictures are held now, the latest drawn last.
    QList<int> keptPages() const;
    // The bytes of the pictures held now.
    qint64 keptBytes() const;
    // Every page drawn since the document was set (a page drawn again counts again).
    int draws() const { return m_draws; }
    // How many pictures are held at most (more only while more pages are in view at once).
    static constexpr int keep = 6;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class LablePagesColumn;
    void placePages();
    // The page's picture at its shown size, drawn now when it is not held.
    const QImage &picture(int page);
    void paintColumn(QPainter &p, const QRect &area);

    PdfPages m_pages;
    QList<QSizeF> m_sizes; // points
    QList<QRect> m_rects;
    QString m_error;
    QList<std::pair<int, QImage>> m_kept;
    int m_draws = 0;
    int m_inView = 0;
    int m_placedWidth = -1;
    QWidget *m_column = nullptr;
};
