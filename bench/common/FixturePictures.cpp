/*
 * Draws a small set of JPEGs and spreads them over the product ids by hard link, with a copy as
 * the fallback. The seed fixes the colours and shapes, so equal arguments draw equal pictures. The
 * sources must all be on disk before the second loop gives them out.
 */
#include "common/FixturePictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <unistd.h>

namespace fixture {

int writeProductPictures(const QString &folder, const QList<qint64> &productIds, int distinct, quint32 seed)
{
    if (distinct < 1 || productIds.isEmpty())
        return 0;
    // The sources go in a subfolder of the target folder because a hard link cannot cross file
    // systems.
    QDir().mkpath(folder + QStringLiteral("/.sources"));
    QRandomGenerator rng(seed);
    QStringList sources;
    for (int i = 0; i < distinct; ++i) {
        QImage img(1000, 750, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 1000, 750);
        g.setColorAt(0, QColor::fromHsv(int(rng.bounded(360)), 120, 230));
        g.setColorAt(1, QColor::fromHsv(int(rng.bounded(360)), 200, 120));
        p.fillRect(img.rect(), g);
        // Shapes and fine stripes, so that the JPEG is as costly to decode as a photograph.
        for (int k = 0; k < 24; ++k) {
            p.setBrush(QColor::fromHsv(int(rng.bounded(360)), int(rng.bounded(256)), int(rng.bounded(256)), 180));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPoint(int(rng.bounded(1000)), int(rng.bounded(750))), int(rng.bounded(40, 220)),
                          int(rng.bounded(40, 220)));
        }
        for (int y = 0; y < 750; y += 3)
            p.fillRect(0, y, 1000, 1, QColor(0, 0, 0, int(rng.bounded(24))));
        // The painter must let go of the image before it is saved.
        p.end();
        const QString file =
            folder + QStringLiteral("/.sources/picture_") + QString::number(i) + QStringLiteral(".jpg");
        img.save(file, "JPG", 85);
        sources << file;
    }
    int made = 0;
    for (int i = 0; i < productIds.size(); ++i) {
        const QString target =
            folder + QStringLiteral("/product_") + QString::number(productIds.at(i)) + QStringLiteral(".jpg");
        // Both link() and QFile::copy refuse an existing target, so a picture from an earlier run
        // has to go first.
        QFile::remove(target);
        // With 3 sources, products 0, 3 and 6 of the list share the first picture.
        const QString &source = sources.at(i % sources.size());
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0
            || QFile::copy(source, target))
            ++made;
    }
    return made;
}

} // namespace fixture
