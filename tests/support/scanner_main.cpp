// The barcode scanner in a window, to try by hand before the bulk product entry opens it:
//   kestrova-scanner [--multi] [--buy-price] [--images file-or-folder | --code-pictures folder] [--db file]
// It signs in a throw-away account in a temporary folder; with --db it works on a copy of that
// database (a make_fixture account), so the file itself is never changed. With --images the
// pictures play in place of the camera (name order, a few a second); otherwise the
// installation's source, the camera by default. --code-pictures writes into the folder a
// picture of each of the first barcodes of the account's products and variants, and one of a
// code the account does not have, and plays them. What the scanner hands over is printed.
#include "BarcodePictures.h"
#include "TempEnv.h"
#include "TestAccount.h"

#include "app/AppScreens.h"
#include "core/ScreenHooks.h"
#include "core/platform/ImageFileVideoSource.h"
#include "db/DB.h"
#include "schema/DBHelper.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/Splash.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyApplication.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    MyApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QTextStream err(stderr);
    bool multi = false;
    bool buyPrice = false;
    QString images;
    QString pictures;
    QString source;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--multi"))
            multi = true;
        else if (a == QLatin1String("--buy-price"))
            buyPrice = true;
        else if (a == QLatin1String("--images") && i + 1 < args.size())
            images = args.at(++i);
        else if (a == QLatin1String("--code-pictures") && i + 1 < args.size())
            pictures = args.at(++i);
        else if (a == QLatin1String("--db") && i + 1 < args.size())
            source = args.at(++i);
        else {
            err << "usage: kestrova-scanner [--multi] [--buy-price] [--images file-or-folder | --code-pictures folder] "
                   "[--db file]\n";
            return 2;
        }
    }

    TempEnv env;
    AppFonts::registerBundled();
    TestAccount account(QStringLiteral("scanner"));
    if (!source.isEmpty()) {
        DB::dispose();
        const QString target = account.dbPath();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(target + suffix);
        if (!QFile::copy(source, target)) {
            err << "cannot copy " << source << "\n";
            return 1;
        }
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Brings an older file up to the program's schema.
        DBHelper::createFoldersAndDB();
    }
    if (!pictures.isEmpty()) {
        QDir().mkpath(pictures);
        QStringList codes;
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT bar_code FROM (SELECT bar_code, id, 0 AS k FROM product WHERE remove = 0 AND bar_code "
            "<> '' UNION ALL SELECT bar_code, id, 1 FROM sku WHERE remove = 0 AND bar_code <> '') "
            "ORDER BY k, id LIMIT 8"));
        while (st.step())
            codes << st.text(0);
        codes << QStringLiteral("4006381333931");
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QString &code = codes.at(i);
            // An EAN-13 when the code is a valid one, else Code 128, which prints any text.
            const bool ean = !BarcodePictures::code(BarcodePictures::Kind::Ean13, code).isNull();
            const QImage frame = BarcodePictures::frame(
                ean ? BarcodePictures::Kind::Ean13 : BarcodePictures::Kind::Code128, code, {1280, 720}, 300);
            frame.save(QStringLiteral("%1/%2.png").arg(pictures).arg(i + 1, 2, 10, QLatin1Char('0')));
            err << "picture " << i + 1 << ": " << code << "\n";
        }
        err.flush();
        images = pictures;
    }
    if (!images.isEmpty())
        VideoSource::setService(std::make_shared<ImageFileVideoSource>(images));

    Splash::setStartRoutine([](Splash &) {});
    MainWindow window;
    AppScreens::install(&window);
    Splash::setStartRoutine([](Splash &) {});
    window.resize(900, 750);
    window.show();
    QTextStream out(stdout);
    // Once the window has settled on its first page: a blank page, the scanner over it.
    QTimer::singleShot(0, &app, [&] {
        Common::replaceStack(new QWidget);
        const ScreenHooks::Args opened = ScreenHooks::withResult(
            {{QStringLiteral("multi"), multi}, {QStringLiteral("useBuyPrice"), buyPrice}},
            [&out](const QVariant &result) {
                if (result.typeId() == QMetaType::QString)
                    out << result.toString() << "\n";
                else
                    out << QJsonDocument(QJsonArray::fromVariantList(result.toList())).toJson(QJsonDocument::Indented);
                out.flush();
            });
        ScreenHooks::open(QStringLiteral("BarcodeScaner"), opened,
                          [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); });
    });
    const int rc = app.exec();
    VideoSource::setService(nullptr);
    return rc;
}
