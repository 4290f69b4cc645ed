// A picture that a screen names but the program does not bundle leaves a blank where it
// should be and nothing else tells: every picture named in the sources must load, and no
// screen of the gallery may ask for one that is missing.
#include "screens/Gallery.h"
#include "ui/AssetPicture.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void everyNamedPictureLoads()
    {
        const QString root = qEnvironmentVariable("KESTROVA_SOURCE_DIR");
        QVERIFY2(!root.isEmpty(), "KESTROVA_SOURCE_DIR is not set");
        static const QRegularExpression named(QStringLiteral("\"(?::/)?(assets/images/[A-Za-z0-9_]+\\.(?:png|svg))\""));
        // Read past AssetPicture, a picture kept only as a drawing shows nothing and a missing
        // one is not reported.
        static const QRegularExpression direct(
            QStringLiteral("(?:QPixmap|QImage|QIcon|QSvgRenderer)(?:\\s+\\w+)?\\s*[({][^;]*assets/images/"));
        QStringList names, faults;
        QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            if (!f.fileName().endsWith(QLatin1String("/AssetPicture.cpp")) && direct.match(text).hasMatch())
                faults << f.fileName().mid(root.size() + 1) + QStringLiteral(": loads a picture itself");
            for (const QRegularExpressionMatch &m : named.globalMatch(text))
                if (!names.contains(m.captured(1))) {
                    names << m.captured(1);
                    if (AssetPicture::toHeight(m.captured(1), 40).isNull())
                        faults << m.captured(1) + QStringLiteral(" (") + f.fileName().mid(root.size() + 1) + u')';
                }
        }
        QVERIFY(names.contains(QStringLiteral("assets/images/no_permission.png")));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void missingPictureIsReported()
    {
        AssetPicture::clearMissing();
        QTest::ignoreMessage(QtWarningMsg, "Missing picture assets/images/no_such_picture.png");
        QVERIFY(AssetPicture::toWidth(QStringLiteral("assets/images/no_such_picture.png"), 30).isNull());
        QCOMPARE(AssetPicture::missing(), QStringList{QStringLiteral("assets/images/no_such_picture.png")});
        // Kept only as a drawing: drawn at the size asked, in its own proportions.
        const QPixmap drawn = AssetPicture::toHeight(QStringLiteral("assets/images/no_permission.png"), 180);
        QCOMPARE(drawn.height(), 180);
        QVERIFY(drawn.width() > 0);
        QCOMPARE(AssetPicture::toWidth(QStringLiteral("assets/images/kestrova.png"), 140).width(), 140);
        AssetPicture::clearMissing();
    }

    void everyScreenFindsItsPictures()
    {
        auto host = std::make_unique<GalleryHost>();
        host->setSize(Gallery::sizes().first());
        QStringList faults;
        for (const Gallery::Entry &entry : Gallery::entries()) {
            AssetPicture::clearMissing();
            const QString error = host->show(entry);
            QVERIFY2(error.isEmpty(), qPrintable(entry.name + QStringLiteral(": ") + error));
            if (!AssetPicture::missing().isEmpty())
                faults << entry.name + QStringLiteral(": ") + AssetPicture::missing().join(QStringLiteral(", "));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
