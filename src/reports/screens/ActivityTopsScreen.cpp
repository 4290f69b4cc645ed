/*
 * Paints a ranking as a column of tiles and opens the view of the tile that is clicked. One
 * TopsList widget draws the rows and turns a click's y position into a row index, while the screen
 * holds the rows, the key and the total that fills a bar. The rows are fixed at construction, so
 * the list is sized once. The key decides whether a row is a person or a product, both for its
 * picture and for the view it opens. Saving rebuilds the shared export rows from the same data.
 */
#include "reports/screens/ActivityTopsScreen.h"

#include "core/ExportHelper.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "ui/MarkupPainter.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/RowPicture.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tiles, drawn by one widget as tall as all of them (only those in sight are painted).
class TopsList : public QWidget
{
public:
    explicit TopsList(ActivityTopsScreen *screen) : m_screen(screen)
    {
        setObjectName(QStringLiteral("topsList"));
        setLayoutDirection(Qt::RightToLeft);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {4000, height()}; }
    QSize minimumSizeHint() const override { return {240, height()}; }
    // Hides QWidget's own height() with the wanted one, so it must be called through a TopsList
    // pointer. Ten rows give 10 * 66 + 200 = 860 pixels, and an empty ranking keeps just the 200
    // of free space.
    int height() const
    {
        return int(m_screen->rows().size()) * ActivityTopsScreen::tileHeight + ActivityTopsScreen::freeSpaceBelow;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QList<StructTop> &rows = m_screen->rows();
        const int first = std::max(0, event->rect().top() / ActivityTopsScreen::tileHeight);
        // The free space below the tiles divides to indexes past the end, hence the cap. With no
        // rows this is -1 and the loop doesn't run.
        const int last = std::min(int(rows.size()) - 1, event->rect().bottom() / ActivityTopsScreen::tileHeight);
        const bool persons = ActivityTops::isPersonKey(m_screen->key());
        const QColor attention = MyColors::color_attention();
        QColor faint = attention;
        faint.setAlphaF(0.19);
        for (int i = first; i <= last; ++i) {
            const StructTop &r = rows.at(i);
            const QRect tile(4, i * ActivityTopsScreen::tileHeight + 3, width() - 8,
                             ActivityTopsScreen::tileHeight - 6);
            QPainterPath path;
            path.addRoundedRect(tile, 6, 6);
            p.fillPath(path, MyColors::bg_white());

            const QRect pic(tile.right() - 8 - 40, tile.top() + 8, 40, 40);
            const QString file = G::imgDir() + (persons ? Person::preImageName : Product::preImageName)
                                 + QString::number(r.id) + QStringLiteral(".jpg");
            if (!RowPicture::paint(&p, pic, file, 20))
                MyIcons::paint(persons ? MyIcons::Kind::Person : MyIcons::Kind::Cart, p,
                               QRectF(pic).adjusted(6, 6, -6, -6), MyColors::text_gray());

            const int textRight = pic.left() - 10, textLeft = tile.left() + 10;
            const QRect line(textLeft, tile.top() + 6, textRight - textLeft, 26);
            Markup::Style small;
            small.color = MyColors::text_black();
            small.size = 12;
            small.weight = 400;
            const QString tail = QStringLiteral("  (") + r.amount + QStringLiteral(" )") + QStringLiteral("  (")
                                 + Formater::formaterBold(double(r.count)) + u' ' + QStringLiteral("بار") + u')';
            MarkupPainter::paintLine(&p, line, tail, font(), small, Qt::AlignLeft);
            Markup::Style name = small;
            name.size = 14;
            name.weight = 500;
            // The amount and count are measured without their markup tags and given 24 pixels of
            // room, but at most half the line. The rest goes to the name, so a long amount can't
            // push it out.
            const int tailWidth =
                std::min(line.width() / 2, QFontMetrics(font()).horizontalAdvance(Markup::stripTags(tail)) + 24);
            MarkupPainter::paintLine(&p, line.adjusted(tailWidth, 0, 0, 0), r.name, font(), name, Qt::AlignRight);

            // The bar grows from the start (the right) by the row's share of the largest total.
            const QRect bar(textLeft, tile.bottom() - 8 - 10, textRight - textLeft, 8);
            p.fillRect(bar, faint);
            // A total of 30 against a largest of 120 fills 25 of 100 pixels. QRect::right() is the
            // last pixel inside the bar, so the filled part starts at right - 25 + 1 to end
            // exactly there.
            const int filled = int(bar.width() * m_screen->barFraction(i));
            if (filled > 0)
                p.fillRect(QRect(bar.right() - filled + 1, bar.top(), filled, bar.height()), attention);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_screen->openRow(int(event->position().y()) / ActivityTopsScreen::tileHeight);
    }

private:
    ActivityTopsScreen *m_screen;
};

} // namespace

ActivityTopsScreen::ActivityTopsScreen(const QString &key, QList<StructTop> rows, QWidget *parent)
    : QWidget(parent), m_key(key), m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("ActivityTops"));
    setLayoutDirection(Qt::RightToLeft);
    if (!m_rows.isEmpty())
        m_largest = m_rows.first().total;
    auto *list = new TopsList(this);
    list->setFixedHeight(list->height());
    QPointer<ActivityTopsScreen> self(this);
    MyScaffold::AddEditOptions o;
    o.askForExit = false;
    QWidget *frame = MyScaffold::getAddEditUi(
        [self] {
            if (self)
                self->exportRows();
        },
        {list}, this, Report::title, o);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(frame);
}

// The division relies on a largest total above zero, which is checked first. The clamp keeps a
// negative total at an empty bar and a total above the first row's at a full one.
double ActivityTopsScreen::barFraction(int row) const
{
    if (row < 0 || row >= m_rows.size() || !(m_largest > Decimal()))
        return 0;
    return std::clamp(m_rows.at(row).total.toDouble() / m_largest.toDouble(), 0.0, 1.0);
}

// A click in the free space below the last tile gives an index past the end and is ignored. For
// products, a row with a skuId of 1 or more opens that variant instead of the product.
void ActivityTopsScreen::openRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const StructTop &r = m_rows.at(row);
    if (ActivityTops::isPersonKey(m_key))
        ScreenHooks::open(QStringLiteral("ActivityViewPerson"), {{Person::ID, r.id}});
    else if (r.skuId >= 1)
        SKU::view(r.skuId);
    else
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal"), {{Product::ID, r.id}});
}

// The rows go through the shared Report::excelArray, replacing what an earlier export left there.
// The file name is Report::title plus the current time.
void ActivityTopsScreen::exportRows()
{
    Report::excelArray = ActivityTops::generateArray(m_rows, m_key);
    const QString fileName = Report::title + u'_' + MyDate::currentDateTimeForExport();
    ExportHelper::showUserSelectColumePopup(Report::excelArray, fileName, Report::title, true);
}
