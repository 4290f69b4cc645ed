// Every screen a record kind names, once the program's screens are installed: a view is a
// registered screen, or, for a part not built yet, the stand-in page shows the title the kind
// declares for it.
#include "screens/Gallery.h"

#include "core/ScreenHooks.h"
#include "db/RecordKind.h"
#include "ui/ScreenFallback.h"

#include <QtTest>

#include <memory>

class TestRecordViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<GalleryHost> host;

private slots:
    void initTestCase() { host = std::make_unique<GalleryHost>(); }
    void cleanupTestCase() { host.reset(); }

    void everyViewOpensSomething()
    {
        QVERIFY(!RecordKinds::all().isEmpty());
        QStringList wrong, notBuilt;
        for (const auto &kind : RecordKinds::all()) {
            for (const RecordKind::View &v : kind->views) {
                if (ScreenHooks::has(v.screen))
                    continue;
                // A screen named twice by one kind (a sale and a purchase) declares its title once.
                const QString shown = ScreenFallback::titleOf(v.screen);
                if (shown == QStringLiteral("این بخش") || (!v.title.isEmpty() && shown != v.title))
                    wrong << kind->table + QStringLiteral(": ") + v.screen;
                else if (!notBuilt.contains(v.screen))
                    notBuilt << v.screen;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        qInfo("views not built yet, shown by the stand-in page: %s", qPrintable(notBuilt.join(QStringLiteral(", "))));
    }

    // The screens a kind shows and whose titles it declares are its views; the stand-in titles
    // of the other screens come from the shell.
    void eachViewTitleIsDeclaredOnce()
    {
        QHash<QString, QString> declared;
        for (const auto &kind : RecordKinds::all())
            for (const RecordKind::View &v : kind->views)
                if (!v.title.isEmpty()) {
                    QVERIFY2(!declared.contains(v.screen) || declared.value(v.screen) == kind->table,
                             qPrintable(v.screen));
                    declared.insert(v.screen, kind->table);
                }
        QVERIFY(!declared.isEmpty());
    }

    void printAndMessageScreensHaveTitles()
    {
        for (const auto &kind : RecordKinds::all())
            for (const QString &screen : {kind->printScreen, kind->messageScreen})
                if (!screen.isEmpty() && !ScreenHooks::has(screen))
                    QVERIFY2(ScreenFallback::titleOf(screen) != QStringLiteral("این بخش"), qPrintable(screen));
    }
};

QTEST_MAIN(TestRecordViews)
#include "tst_record_views.moc"
