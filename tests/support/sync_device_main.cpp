// kestrova-sync-device: one device of an account, as a process of its own with its own folders,
// driven by commands on its standard input, one a line, each answered by one line (a dump by
// its rows and "end"):
//   apply insert <table> <json object of columns>      -> "applied <business id>"
//   apply update <table> <business id> <json object>   -> "applied"
//   apply delete <table> <business id>                 -> "applied"
//   fill <table> <n>   n rows by the user, in one unit  -> "filled <n>"
//   pending     the rows not in step                   -> "pending <n>"
//   sync        a run, waited for                      -> "synced ok <0|1>" or "synced failed <reason>"
//   dump        the synchronised tables, canonical     -> "row <table> <column>=<value>|…" lines, "end"
//   owed        a whole recomputation is owed          -> "owed <0|1>"
//   recompute   the start-up's recomputation, waited   -> "recomputed <all|flagged>"
//   later       the back-off of a failed run passes    -> "later"
//   recompute-all   every cached total, as saves leave them -> "recomputed all"
//   totals      every cached total against a whole recomputation (nothing kept)
//                                                      -> "totals ok" or "totals differ <table> <id> <column>"
//   quit                                               -> "bye"
// Failures answer "error <text>". Preferences and folders belong to the process, so two devices
// of one account are two processes; a device killed and started again on the same --root finds
// its database as it was left. Received rows are written by the program's executors.
#include "TempEnv.h"

#include "core/CustomHttpClient.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/Recompute.h"
#include "db/RecordKind.h"
#include "db/TableRegistry.h"
#include "core/Test.h"
#include "schema/DBHelper.h"
#include "shell/AppWiring.h"
#include "sync/Sync.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace {

qint64 g_laterSeconds = 0;

void answer(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

KeyValues valuesOf(const QString &json)
{
    KeyValues kv;
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        kv.append({it.key(),
                   it.value().isDouble() ? QString::number(it.value().toDouble(), 'g', 17) : it.value().toString()});
    return kv;
}

void dump()
{
    for (const QString &table : TableRegistry::synchronisedTables()) {
        SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ")
                                               + table + QStringLiteral("_id"));
        while (st.step()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i) {
                const QString name = st.columnName(i);
                if (name != QLatin1String("id") && name != QLatin1String("send_to_server")
                    && name != QLatin1String("must_update"))
                    cells << name + u'=' + st.text(i);
            }
            answer(QStringLiteral("row ") + table + u' ' + cells.join(u'|'));
        }
    }
    answer(QStringLiteral("end"));
}

// The cached totals of every kind that has them, "<table> <id> <column>" -> value.
QMap<QString, QString> cachedTotals()
{
    QMap<QString, QString> out;
    for (const auto &kind : RecordKinds::all()) {
        if (kind->recompute.columns.isEmpty())
            continue;
        SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT ") + kind->table + QStringLiteral("_id, ")
                                               + kind->recompute.columns.join(u',') + QStringLiteral(" FROM ")
                                               + kind->table + QStringLiteral(" WHERE remove = 0"));
        while (st.step())
            for (int i = 0; i < kind->recompute.columns.size(); ++i)
                out.insert(kind->table + u' ' + st.text(0) + u' ' + kind->recompute.columns.at(i),
                           QString::number(Test::tDecimal(st.text(i + 1)).toDouble(), 'f', 2));
    }
    return out;
}

void checkTotals()
{
    const QMap<QString, QString> stored = cachedTotals();
    QMap<QString, QString> whole;
    {
        Transaction unit;
        Recompute::runSteps(Recompute::Context{Recompute::Mode::All, DB::currentYear()});
        whole = cachedTotals();
        unit.rollback();
    }
    for (auto it = whole.constBegin(); it != whole.constEnd(); ++it) {
        if (stored.value(it.key()) != it.value()) {
            answer(QStringLiteral("totals differ ") + it.key() + u' ' + stored.value(it.key()) + u' ' + it.value());
            return;
        }
    }
    answer(QStringLiteral("totals ok"));
}

void run(const QString &line)
{
    const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
    if (w.isEmpty())
        return;
    try {
        if (w[0] == QLatin1String("apply") && w.size() >= 3) {
            const QString table = w[2];
            const QString idColumn = table + QStringLiteral("_id");
            if (w[1] == QLatin1String("insert") && w.size() >= 4) {
                KeyValues kv = valuesOf(line.section(u' ', 3));
                answer(QStringLiteral("applied ") + QString::number(DB::insert(table, kv, true)));
                return;
            }
            if (w[1] == QLatin1String("update") && w.size() >= 5) {
                DB::update(table, valuesOf(line.section(u' ', 4)), {{idColumn, w[3]}}, true);
                answer(QStringLiteral("applied"));
                return;
            }
            if (w[1] == QLatin1String("delete") && w.size() == 4) {
                DB::softDelete(table, {{idColumn, w[3]}}, true);
                answer(QStringLiteral("applied"));
                return;
            }
        } else if (w[0] == QLatin1String("fill") && w.size() == 3) {
            const int n = w[2].toInt();
            Transaction unit;
            for (int i = 1; i <= n; ++i)
                DB::insert(w[1], {{QStringLiteral("name"), QStringLiteral("fill%1").arg(i)}}, true);
            unit.commit();
            answer(QStringLiteral("filled ") + QString::number(n));
            return;
        } else if (w[0] == QLatin1String("pending")) {
            qint64 n = 0;
            for (const QString &table : TableRegistry::synchronisedTables()) {
                SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT COUNT(*) FROM ") + table
                                                       + QStringLiteral(" WHERE send_to_server <> 1"));
                st.step();
                n += st.int64(0);
            }
            answer(QStringLiteral("pending ") + QString::number(n));
            return;
        } else if (w[0] == QLatin1String("sync")) {
            Sync::start(nullptr, [](bool newData) {
                if (Sync::state().lastRunSucceeded)
                    answer(QStringLiteral("synced ok ") + QString::number(int(newData)));
                else
                    answer(QStringLiteral("synced failed ") + Sync::getLastSendDataErrorReason());
            });
            return;
        } else if (w[0] == QLatin1String("owed")) {
            answer(QStringLiteral("owed ") + QString::number(int(Recompute::allStale())));
            return;
        } else if (w[0] == QLatin1String("recompute")) {
            const bool all = Recompute::allStale();
            Recompute::start(Recompute::Mode::Flagged).waitForFinished();
            answer(QStringLiteral("recomputed ") + (all ? QStringLiteral("all") : QStringLiteral("flagged")));
            return;
        } else if (w[0] == QLatin1String("later")) {
            // The back-off of a failed run is over.
            g_laterSeconds += 31;
            Sync::setClock([] { return QDateTime::currentSecsSinceEpoch() + g_laterSeconds; });
            answer(QStringLiteral("later"));
            return;
        } else if (w[0] == QLatin1String("recompute-all")) {
            Recompute::start(Recompute::Mode::All).waitForFinished();
            answer(QStringLiteral("recomputed all"));
            return;
        } else if (w[0] == QLatin1String("totals")) {
            checkTotals();
            return;
        } else if (w[0] == QLatin1String("dump")) {
            dump();
            return;
        } else if (w[0] == QLatin1String("quit")) {
            Sync::stopWorker();
            DB::dispose();
            answer(QStringLiteral("bye"));
            QCoreApplication::quit();
            return;
        }
        answer(QStringLiteral("error unknown command"));
    } catch (const std::exception &e) {
        answer(QStringLiteral("error ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("One device of an account, driven on its standard input"));
    cli.addHelpOption();
    auto option = [&](const char *name, const char *what) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(what), QStringLiteral("value"));
        cli.addOption(o);
        return o;
    };
    const auto rootOpt = option("root", "The device's folders (kept); a temporary folder when not given.");
    const auto iniOpt = option("ini", "The installation settings that point at the server (kestrova-standin --ini).");
    const auto userOpt = option("user", "The account's user name.");
    const auto passOpt = option("password", "The account's password.");
    const auto tokenOpt = option("token", "The session token.");
    const auto shopOpt = option("shop", "The shop code.");
    const auto serverOpt = option("server", "The account server's host[:port].");
    const QCommandLineOption manualOpt(QStringLiteral("no-auto-sync"),
                                       QStringLiteral("Writes start no run; only the sync command does."));
    cli.addOption(manualOpt);
    cli.process(app);

    std::unique_ptr<TempEnv> env =
        cli.isSet(rootOpt) ? std::make_unique<TempEnv>(cli.value(rootOpt)) : std::make_unique<TempEnv>();
    if (cli.isSet(iniOpt))
        qputenv("KESTROVA_SETTINGS", QFile::encodeName(cli.value(iniOpt)));
    InstallSettings::reload();
    QString why;
    if (!CustomHttpClient::initializeTrustedRoots(&why)) {
        answer(QStringLiteral("error ") + why);
        return 1;
    }
    MyPreferences::loadPref(false);
    AppWiring::installLogic();
    if (cli.isSet(manualOpt))
        Sync::setStartHandler([] {});
    Login::setLoginUserName(cli.value(userOpt));
    Login::setLoginPassword(cli.value(passOpt));
    Login::setToken(cli.value(tokenOpt));
    Login::setShopCode(cli.value(shopOpt));
    Login::setServer(cli.value(serverOpt));
    try {
        DBHelper::createFoldersAndDB();
    } catch (const std::exception &e) {
        answer(QStringLiteral("error ") + QString::fromUtf8(e.what()));
        return 1;
    }

    // Lines are read on a thread of their own and run on the main one, between the run's steps.
    QThread *reader = QThread::create([&app] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line).trimmed();
            QMetaObject::invokeMethod(
                &app, [text] { run(text); }, Qt::QueuedConnection);
            if (text == QLatin1String("quit"))
                return;
        }
        QMetaObject::invokeMethod(
            &app, [] { run(QStringLiteral("quit")); }, Qt::QueuedConnection);
    });
    reader->start();
    answer(QStringLiteral("ready ") + env->root());
    const int rc = app.exec();
    reader->wait();
    delete reader;
    return rc;
}
