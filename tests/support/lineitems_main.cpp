// The line editor in a window, to try by hand before the invoice editors embed it:
//   kestrova-lineitems [--mode 1|2|4|5] [--db file]
// It signs in a throw-away account in a temporary folder; with --db it works on a copy of that
// database (a make_fixture account), so the file itself is never changed.
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/LineItemsHost.h"

#include "app/AppScreens.h"
#include "db/DB.h"
#include "schema/DBHelper.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/Splash.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyApplication.h"

#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    MyApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QTextStream err(stderr);
    int mode = 2;
    QString source;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--mode") && i + 1 < args.size())
            mode = args.at(++i).toInt();
        else if (a == QLatin1String("--db") && i + 1 < args.size())
            source = args.at(++i);
        else {
            err << "usage: kestrova-lineitems [--mode 1|2|4|5] [--db file]\n";
            return 2;
        }
    }
    if (mode != 1 && mode != 2 && mode != 4 && mode != 5) {
        err << "the mode is 1 (purchase), 2 (sale), 4 (return to a supplier) or 5 (return from a customer)\n";
        return 2;
    }

    TempEnv env;
    AppFonts::registerBundled();
    TestAccount account(QStringLiteral("lineitems"));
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

    Splash::setStartRoutine([](Splash &) {});
    MainWindow window;
    AppScreens::install(&window);
    Splash::setStartRoutine([](Splash &) {});
    window.resize(1100, 750);
    window.show();
    // The parties: the first person of the account and the shop, the way round the mode needs.
    qint64 person = 0;
    {
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT person_id FROM person WHERE remove = 0 ORDER BY id LIMIT 1"));
        if (st.step())
            person = st.int64(0);
    }
    const bool shopBuys = mode == 1 || mode == 4;
    Common::replaceStack(new LineItemsHost({.mode = mode,
                                            .buyer_id = shopBuys ? -1 : person,
                                            .seller_id = shopBuys ? person : -1,
                                            .haveTax = mode == 1 || mode == 2}));
    return app.exec();
}
