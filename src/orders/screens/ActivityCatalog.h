#pragma once

#include "core/MyIcons.h"
#include "records/ListStruct.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class PictureLoader;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class QVBoxLayout;

// One filled half-ellipse of the pager's backdrop: centred at (w / 2, cy), h wide and 2 × w
// high, from its leftmost point through its lowest to its rightmost; cy = h − 1.3 × w on a
// screen wider than high, else 0.
class MyPainter
{
public:
    MyPainter(QColor color, QWidget *context) : m_color(std::move(color)), m_context(context) { }
    void paint(QPainter &painter, const QSizeF &size) const;
    QColor color() const { return m_color; }

private:
    QColor m_color;
    QPointer<QWidget> m_context;
};

// The full-screen pager over the lines of an order being taken: one page per line, from left to
// right, with the picture, the name, the group, the buy price and the stock when allowed, the
// price and a bar that sets the line's count within the stock rules. It changes the caller's
// own lines in place and tells it after every change; it writes nothing. Leaving asks first.
class ActivityCatalog : public QWidget
{
    Q_OBJECT
public:
    static ActivityCatalog *details(bool orderUnavailable, int position, bool unlimited, std::function<void()> onChange,
                                    QList<ListStruct *> lines, bool showBuyPrice, bool showStock);

    int current() const { return m_current; }
    int pageCount() const { return int(m_lines.size()); }
    bool showsBuyPrice() const { return m_showBuyPrice; }
    bool showsStock() const { return m_showStock; }
    QWidget *page() const { return m_page; }
    QWidget *countBar() const { return m_bar; }
    QLineEdit *countField() const { return m_field; }
    QToolButton *plusButton() const { return m_plus; }
    QToolButton *minusButton() const { return m_minus; }
    PictureLoader *pictures() const { return m_pictures; }

    // Shows the page at the index (clamped), at once or sliding in.
    void goTo(int index, bool animated = true);
    void next() { goTo(m_current + 1); }
    void previous() { goTo(m_current - 1); }

    QWidget *getPage(int index);
    QWidget *getRow(const QString &text, MyIcons::Kind icon);
    bool canIncrease(const ListStruct &line) const;
    void normalizeCount(ListStruct &line) const;
    void _syncCountField();
    void askForClose();
    // The plus and minus of the count bar, and a typed count.
    void increase();
    void decrease();
    void typeCount(const QString &text);

    static double stockOf(qint64 productId);
    // The page's picture size: nine tenths of the width; half the height on a wide screen.
    static int pictureSize(int width, int height);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ActivityCatalog(bool orderUnavailable, int position, bool unlimited, std::function<void()> onChange,
                    QList<ListStruct *> lines, bool showBuyPrice, bool showStock);
    void buildCountBar();
    void rebuildPage();
    void changed();
    void prefetchAround();

    bool m_orderUnavailable;
    bool m_unlimited;
    std::function<void()> m_onChange;
    QList<ListStruct *> m_lines;
    bool m_showBuyPrice;
    bool m_showStock;
    int m_current = 0;
    bool m_wide = false;
    QPoint m_pressAt;
    PictureLoader *m_pictures = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_page = nullptr;
    QWidget *m_bar = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_unit = nullptr;
    QToolButton *m_plus = nullptr;
    QToolButton *m_minus = nullptr;
    QPointer<QLabel> m_ghost; // the old page sliding out
};
