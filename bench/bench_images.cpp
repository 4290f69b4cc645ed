// 300 record pictures (1000 × 750 JPEG, quality 60) shown as 50-pixel image views in a list:
// the first show against a bare loop that decodes the same files at the frame's size with
// QImageReader::setScaledSize and runs the same two queries per picture; a rebuild (the
// pictures already decoded) against the same queries, a look-up of each picture decoded before
// and the pictures in sight drawn.

#include "common/Measure.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "schema/DBHelper.h"
#include "db/Img.h"
#include "ui/MyImageView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPictures = 300;
constexpr int kRuns = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString fileOf(int id)
{
    return G::imgDir() + QStringLiteral("product_") + QString::number(id) + QStringLiteral(".jpg");
}

void makeData()
{
    QDir().mkpath(G::imgDir());
    DB::begin();
    for (int id = 1; id <= kPictures; ++id) {
        QImage img(1000, 750, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 1000, 750);
        g.setColorAt(0, QColor::fromHsv((id * 37) % 360, 180, 230));
        g.setColorAt(1, QColor::fromHsv((id * 37 + 120) % 360, 200, 90));
        p.fillRect(img.rect(), g);
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(300 + id % 100, 200, 300, 300));
        p.end();
        img.save(fileOf(id), "JPG", 60);
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "INSERT INTO product (product_id, name, update_time_milli) VALUES (?, 'p', '1700000000000')"));
        st.bind(1, id);
        st.exec();
        // Settled: the check runs its two queries and asks nothing.
        Img::setLastTryGetImage(QStringLiteral("product_") + QString::number(id), 1700000000000);
    }
    DB::commit();
}

// The two queries the program asks per picture: the picture's stored time and its record's.
qint64 bareStamps(int id)
{
    qint64 sink = 0;
    SqlStatement a = DB::db().prepare(QStringLiteral("SELECT updated FROM img WHERE name = ? LIMIT 1"));
    a.bind(1, QStringLiteral("product_") + QString::number(id));
    if (a.step())
        sink += a.int64(0);
    SqlStatement b =
        DB::db().prepare(QStringLiteral("SELECT update_time_milli FROM product WHERE product_id = ? LIMIT 1"));
    b.bind(1, id);
    if (b.step())
        sink += b.text(0).size();
    return sink;
}

// The bare loop: the same two queries and a decode at the frame's size.
double baseline()
{
    QElapsedTimer t;
    t.start();
    qint64 sink = 0;
    for (int id = 1; id <= kPictures; ++id) {
        sink += bareStamps(id);
        QImageReader reader(fileOf(id));
        reader.setScaledSize(QSize(67, 50));
        const QImage img = reader.read();
        sink += img.width();
    }
    if (sink == 42)
        std::puts("");
    return t.nsecsElapsed() / 1e6;
}

// The bare loop of a rebuild, whose pictures are already decoded at the frame's size (as the
// program's are by then): the same two queries per picture, the scaled picture found by its
// file's name, and the pictures in sight drawn at their places.
double cachedBaseline(const QHash<QString, QPixmap> &scaled, const QList<QRect> &inSight)
{
    QImage frame(400, 800, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    t.start();
    qint64 sink = 0;
    QPainter p(&frame);
    for (int id = 1; id <= kPictures; ++id) {
        sink += bareStamps(id);
        const QPixmap picture = scaled.value(fileOf(id));
        sink += picture.width();
        if (id - 1 < inSight.size())
            p.drawPixmap(inSight.at(id - 1), picture);
    }
    p.end();
    if (sink == 42)
        std::puts("");
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir root;
    for (const char *var : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "HOME"})
        qputenv(var, root.path().toUtf8());
    qputenv("KESTROVA_SETTINGS", (root.path() + QStringLiteral("/kestrova.ini")).toUtf8());
    QApplication app(argc, argv);
    InstallSettings::reload();
    MyPreferences::loadPref(true);
    Login::setLoginUserName(QStringLiteral("benchpics"));
    Login::setLoginPassword(QStringLiteral("bench"));
    Login::setShopCode(QStringLiteral("1"));
    Login::setServer(QStringLiteral("127.0.0.1:9"));
    DB::setUserNameSource([] { return QStringLiteral("benchpics"); });
    Sync::setStartHandler([] {});
    DBHelper::createFoldersAndDB();
    makeData();

    // The rebuild's baseline: every picture decoded at the frame's size once, before the runs.
    QHash<QString, QPixmap> scaled;
    for (int id = 1; id <= kPictures; ++id) {
        QImageReader reader(fileOf(id));
        reader.setScaledSize(QSize(67, 50));
        scaled.insert(fileOf(id), QPixmap::fromImage(reader.read()));
    }
    std::vector<double> first, rebuild, base, cachedBase;
    for (int run = 0; run < kRuns; ++run) {
        MyImageView::clearImageCache();
        QElapsedTimer t;
        t.start();
        QScrollArea scroll;
        auto *list = new QWidget;
        auto *v = new QVBoxLayout(list);
        std::vector<MyImageView *> views;
        views.reserve(kPictures);
        for (int id = 1; id <= kPictures; ++id) {
            auto *view = new MyImageView(fileOf(id), {.size = 50});
            v->addWidget(view);
            views.push_back(view);
        }
        scroll.setWidget(list);
        scroll.resize(400, 800);
        scroll.show();
        QCoreApplication::processEvents();
        first.push_back(t.nsecsElapsed() / 1e6);

        // The first rebuild after the show, as the program meets it (about ten milliseconds).
        t.restart();
        for (MyImageView *view : views)
            view->_buildImage();
        QCoreApplication::processEvents();
        rebuild.push_back(t.nsecsElapsed() / 1e6);

        // The views a repaint of the window draws, at their places in it.
        QList<QRect> inSight;
        for (MyImageView *view : views)
            if (!view->visibleRegion().isEmpty())
                inSight.append(QRect(view->mapTo(&scroll, QPoint(0, 0)), view->size()));
        base.push_back(baseline());
        // The rebuild's baseline takes a few milliseconds: it is repeated inside its sample.
        const int cachedCalls = measure::callsPerSample(cachedBaseline(scaled, inSight), 0);
        double cached = 0;
        for (int i = 0; i < cachedCalls; ++i)
            cached += cachedBaseline(scaled, inSight);
        cachedBase.push_back(cached / cachedCalls);
    }
    const double f = median(first), r = median(rebuild), b = median(base), cb = median(cachedBase);
    std::printf("image_thumbs_first %.1f ms\n", f);
    std::printf("image_thumbs_rebuild %.2f ms\n", r);
    std::printf("image_thumbs_baseline %.1f ms\n", b);
    std::printf("image_thumbs_rebuild_baseline %.2f ms\n", cb);
    std::printf("ratio image_thumbs_first %.2f\n", f / b);
    std::printf("ratio image_thumbs_rebuild %.2f\n", r / cb);
    DB::dispose();
    return 0;
}
