// Opens a paged list of 50,000 rows and scrolls it from top to bottom, page by page, beside the
// same model and row drawer in a plain QListView. Prints the median of several runs.

#include "common/Measure.h"
#include "ui/MyList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int rowCount = 50000;
constexpr int runs = 5;

class RowsModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ::rowCount; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return QStringLiteral("شخص شماره %1").arg(index.row() + 1);
        if (role == Qt::ToolTipRole)
            return QStringLiteral("مانده حساب: %1 تومان").arg((index.row() * 7919) % 1000000);
        return {};
    }
};

struct Figures
{
    double firstPaintMs = 0;
    double perPageMs = 0;
};

// shown: the widget to show; view: the list inside it. Without `scroll` only the first paint.
Figures listFigures(QWidget *shown, QListView *view, bool scroll)
{
    Figures f;
    QElapsedTimer t;
    t.start();
    shown->resize(480, 800);
    shown->show();
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    f.firstPaintMs = t.nsecsElapsed() / 1e6;
    if (!scroll)
        return f;

    QScrollBar *bar = view->verticalScrollBar();
    int pages = 0;
    t.restart();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        view->viewport()->repaint();
        ++pages;
    }
    QCoreApplication::processEvents();
    f.perPageMs = pages ? t.nsecsElapsed() / 1e6 / pages : 0;
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    RowsModel model;

    const auto ours = [&](bool scroll) {
        MyList::Options o;
        o.totalCount = rowCount;
        o.onLoadMore = [] {};
        MyList list(&model, new MyListTextDelegate(56), o);
        return listFigures(&list, list.view(), scroll);
    };
    const auto plain = [&](bool scroll) {
        QListView view;
        view.setModel(&model);
        view.setItemDelegate(new MyListTextDelegate(56, &view));
        view.setUniformItemSizes(true);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        return listFigures(&view, &view, scroll);
    };
    // A first paint takes a few milliseconds: each sample shows as many fresh lists as make it
    // long enough to time (the scroll through all pages is long by itself).
    const auto firstPaint = [](const std::function<Figures(bool)> &make, int calls) {
        double sum = 0;
        for (int i = 0; i < calls; ++i)
            sum += make(false).firstPaintMs;
        return sum / calls;
    };
    std::vector<double> oursFirst, oursPage, baseFirst, basePage;
    int oursCalls = 0, plainCalls = 0;
    for (int run = 0; run < runs; ++run) {
        const Figures o = ours(true);
        oursPage.push_back(o.perPageMs);
        if (oursCalls == 0)
            oursCalls = measure::callsPerSample(o.firstPaintMs, 0);
        oursFirst.push_back(firstPaint(ours, oursCalls));
        const Figures b = plain(true);
        basePage.push_back(b.perPageMs);
        if (plainCalls == 0)
            plainCalls = measure::callsPerSample(b.firstPaintMs, 0);
        baseFirst.push_back(firstPaint(plain, plainCalls));
    }
    const double of = median(oursFirst), op = median(oursPage), bf = median(baseFirst), bp = median(basePage);
    std::printf("list_first_paint %.3f ms\n", of);
    std::printf("list_per_page %.4f ms\n", op);
    std::printf("plain_first_paint %.3f ms\n", bf);
    std::printf("plain_per_page %.4f ms\n", bp);
    std::printf("ratio list_first_paint %.3f\n", of / bf);
    std::printf("ratio list_per_page %.3f\n", op / bp);
    return 0;
}
