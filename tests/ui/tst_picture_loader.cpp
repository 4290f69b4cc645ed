// The picture loader of lists and pagers: decoded off the UI thread at the size asked for and
// cropped to it, a missing or broken file given up once, the memory budget kept, and the
// queue dropping the oldest requests first.
#include "ui/PictureLoader.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_PictureLoader : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString picture(const QString &name, QSize size, QColor colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString file = dir.filePath(name);
        img.save(file, "JPG", 90);
        return file;
    }

private slots:
    void decodesAtTheShownSize()
    {
        const QString file = picture(QStringLiteral("wide.jpg"), QSize(1000, 750), Qt::red);
        PictureLoader loader;
        QSignalSpy ready(&loader, &PictureLoader::ready);
        QVERIFY(loader.picture(file, QSize(112, 112)).isNull()); // not yet: the placeholder
        loader.waitIdle();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.at(0).at(0).toString(), file);
        const QPixmap shown = loader.picture(file, QSize(112, 112));
        QCOMPARE(shown.size(), QSize(112, 112)); // covered and cropped, not squeezed
        QVERIFY(qRed(shown.toImage().pixel(56, 56)) > 200);
        // Another size is another picture.
        QVERIFY(loader.picture(file, QSize(220, 300)).isNull());
        loader.waitIdle();
        QCOMPARE(loader.picture(file, QSize(220, 300)).size(), QSize(220, 300));
    }

    void missingAndBrokenFilesAreGivenUp()
    {
        QFile broken(dir.filePath(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture at all");
        broken.close();
        PictureLoader loader;
        for (const QString &file : {dir.filePath(QStringLiteral("none.jpg")), broken.fileName()}) {
            QVERIFY(loader.picture(file, QSize(50, 50)).isNull());
            loader.waitIdle();
            QVERIFY(loader.isMissing(file, QSize(50, 50)));
            QVERIFY(loader.picture(file, QSize(50, 50)).isNull());
            QCOMPARE(loader.pendingCount(), 0); // not asked again
        }
    }

    void keepsItsBudget()
    {
        // Each 200 × 200 picture costs about 156 KiB: a budget of 1 MiB holds six.
        PictureLoader loader(1024 * 1024);
        QStringList files;
        for (int i = 0; i < 12; ++i)
            files << picture(QStringLiteral("p%1.jpg").arg(i), QSize(400, 400), QColor::fromHsv(i * 30, 200, 200));
        for (const QString &f : files) {
            loader.picture(f, QSize(200, 200));
            loader.waitIdle();
        }
        QVERIFY(loader.cachedBytes() <= loader.budgetBytes());
        QVERIFY(!loader.picture(files.last(), QSize(200, 200)).isNull());
        QVERIFY(loader.picture(files.first(), QSize(200, 200)).isNull()); // the oldest went first
    }

    void queueDropsTheOldestRequests()
    {
        PictureLoader loader;
        loader.setQueueLimit(3);
        QStringList files;
        for (int i = 0; i < 10; ++i)
            files << picture(QStringLiteral("q%1.jpg").arg(i), QSize(300, 300), Qt::blue);
        QSignalSpy ready(&loader, &PictureLoader::ready);
        for (const QString &f : files)
            loader.picture(f, QSize(60, 60));
        QVERIFY(loader.pendingCount() <= 3);
        loader.waitIdle();
        // The newest requests are served; of the ten, at most the two started at once and the
        // three queued last.
        QVERIFY(ready.count() <= 5);
        QVERIFY(!loader.picture(files.last(), QSize(60, 60)).isNull());
        loader.dropPending();
        QCOMPARE(loader.pendingCount(), 0);
    }
};

QTEST_MAIN(tst_PictureLoader)
#include "tst_picture_loader.moc"
