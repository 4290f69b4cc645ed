/*
 * Draws the rows of the static arrayAll as tiles in a list view and opens a row's own view on a
 * tap. The model holds no data: it reports how many rows there are, and the delegate reads
 * arrayAll by row number for both size and painting. Painting also starts the picture requests,
 * and a newly written picture triggers a repaint. Since arrayAll can't signal changes, the model
 * has to be reset for the view to count the rows again.
 */
#include "reports/screens/ReportDetails.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "db/ImageFetch.h"
#include "reports/Report.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/PageLook.h"
#include "ui/RowPicture.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The rows of arrayAll and, after them, the free space below the last one.
class RowsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Three rows give a count of 4, the last one being the free space; an empty list gives 0,
        // so no lone space is laid out. List items have no children, hence 0 for a valid parent.
        const qsizetype n = ReportDetails::arrayAll.size();
        return parent.isValid() || n == 0 ? 0 : int(n) + 1;
    }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
};

class TileDelegate : public QStyledItemDelegate
{
public:
    // The view is the parent because setItemDelegate doesn't take ownership; the delegate is freed
    // with the view.
    explicit TileDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The model's extra row has no entry in arrayAll, so this test must come before any read
        // of the array, here and in paint.
        const bool space = index.row() >= ReportDetails::arrayAll.size();
        return {option.rect.width(), space ? ReportDetails::freeSpaceBelow : ReportDetails::rowHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.row() >= ReportDetails::arrayAll.size())
            return;
        const ReportDetailStruct &row = ReportDetails::arrayAll.at(index.row());
        const QRect tile = option.rect.adjusted(4, 2, -4, -2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(tile, 6, 6);
        p->fillPath(path, MyColors::bg_white());

        // The thumbnail at the start (the right), else the row's icon.
        const QRect pic(tile.right() - 8 - 52, tile.center().y() - 26, 52, 52);
        const QString file = G::imgDir() + row.imagePrefix + QString::number(row.id) + QStringLiteral(".jpg");
        // Stays false both for a row without a prefix and when no picture could be painted; either
        // way the icon fills the place.
        const bool drawn = !row.imagePrefix.isEmpty() && RowPicture::paint(p, pic, file, 8);
        // Asked for even when a local picture was drawn, so that a newer one can replace it.
        if (!row.imagePrefix.isEmpty())
            fetchOnce(file);
        if (!drawn)
            MyIcons::paint(row.icon, *p, QRectF(pic).adjusted(12, 12, -12, -12), MyColors::text_gray());

        const QRect text(tile.left() + 10, tile.top() + 4, pic.left() - 10 - tile.left() - 10, tile.height() - 8);
        const QStringList lines = [&] {
            QStringList l;
            for (const QString &d : {row.descText(), row.desc2Text()})
                if (!d.isEmpty())
                    l << d;
            return l;
        }();
        constexpr int nameH = 22, gap = 5, lineH = 18;
        // With a 76 high row the text area is 64 high. Two description lines use 22 + 5 + 36 = 63
        // and start at its top; a name alone uses 22 and starts 21 lower.
        const int used = nameH + (lines.isEmpty() ? 0 : gap + int(lines.size()) * lineH);
        int y = text.top() + std::max(0, (text.height() - used) / 2);
        Markup::Style base;
        base.color = MyColors::text_black();
        base.size = 14;
        base.weight = 500;
        MarkupPainter::paint(p, QRect(text.left(), y, text.width(), nameH), row.name, base);
        y += nameH + gap;
        base.size = 12;
        base.weight = 400;
        for (const QString &line : lines) {
            MarkupPainter::paint(p, QRect(text.left(), y, text.width(), lineH), line, base);
            y += lineH;
        }
        p->restore();
    }

private:
    // Asks the server for a record's picture, as a picture view does, once per shown list: the
    // tile is drawn again when a newer one has arrived.
    void fetchOnce(const QString &file) const
    {
        if (m_asked.contains(file) || !m_view)
            return;
        // Noted before the request starts and kept whatever its outcome, so repaints while
        // scrolling don't ask again. A new screen has a new delegate and asks afresh.
        m_asked.insert(file);
        // The answer may come after the screen has closed; the guarded pointer is then null and
        // the repaint is skipped.
        QPointer<QListView> view = m_view;
        ImageFetch::save_img(file, m_view, [view](ImageFetch::Outcome outcome, const QString &) {
            if (outcome == ImageFetch::Outcome::Written && view)
                view->viewport()->update();
        });
    }

    QPointer<QListView> m_view;
    // Mutable because paint is const and is what leads to the request.
    mutable QSet<QString> m_asked;
};

} // namespace

ReportDetails::ReportDetails(QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *col = PageLook::column(this, QStringLiteral("ReportDetails"));
    col->setSpacing(0);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, Report::title)));

    auto *model = new RowsModel(this);
    m_model = model;
    auto *v = new QListView(this);
    m_view = v;
    v->setObjectName(QStringLiteral("reportRows"));
    v->setModel(model);
    v->setItemDelegate(new TileDelegate(v));
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setFrameShape(QFrame::NoFrame);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setLayoutDirection(Qt::RightToLeft);
    v->setStyleSheet(QStringLiteral("QListView{background:%1;border:none;}").arg(MyColors::bg_light().name()));
    connect(v, &QListView::clicked, this, [this](const QModelIndex &i) { openRow(i.row()); });
    col->addWidget(v, 1);
}

void ReportDetails::openRow(int row)
{
    // A tap on the free space arrives with row equal to the size of arrayAll and stops here, as
    // does a row with no view to open.
    if (row < 0 || row >= arrayAll.size() || !arrayAll.at(row).activity)
        return;
    // The page may be gone by the time the row's view closes, so the callback holds a guarded
    // pointer instead of this. The cast relies on the constructor having put a RowsModel in
    // m_model.
    QPointer<ReportDetails> self(this);
    arrayAll.at(row).activity([self] {
        if (self)
            static_cast<RowsModel *>(self->m_model)->reload();
    });
}
