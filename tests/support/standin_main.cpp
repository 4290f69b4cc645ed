// kestrova-standin: the test stand-in for the sign-in service and an account's server, run on
// its own so the program can be tried on one machine without the real services.
#include "StandInServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>

#include <csignal>

namespace {
// The signal handler does nothing but set this flag, because little else may be done inside one;
// the 200 ms timer in main reads it and ends the event loop.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Stand-in sign-in service and account server on 127.0.0.1"));
    cli.addHelpOption();
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QStringLiteral("JSON file of accounts, employees and sessions."),
                                     QStringLiteral("file"));
    const QCommandLineOption iniOpt(QStringLiteral("ini"),
                                    QStringLiteral("Installation settings file to write for the program."),
                                    QStringLiteral("file"));
    const QCommandLineOption portsOpt(
        QStringLiteral("ports"),
        QStringLiteral("Ports of the primary, secondary and account roles (default: free ports)."),
        QStringLiteral("p1,p2,p3"));
    const QCommandLineOption certOpt(
        QStringLiteral("cert-dir"),
        QStringLiteral("Folder for the test CA and server certificate (default: temporary)."), QStringLiteral("dir"));
    const QCommandLineOption syncSeedOpt(
        QStringLiteral("sync-seed"),
        QStringLiteral("Fill a shop's synchronisation store from an account database file."),
        QStringLiteral("shop=file"));
    const QCommandLineOption syncDumpOpt(
        QStringLiteral("sync-dump"),
        QStringLiteral("At the stop, write a shop's synchronisation store into an account database file."),
        QStringLiteral("shop=file"));
    const QCommandLineOption pageOpt(QStringLiteral("sync-page-size"),
                                     QStringLiteral("Most rows of one received page (default 1000)."),
                                     QStringLiteral("rows"));
    cli.addOptions({seedOpt, iniOpt, portsOpt, certOpt, syncSeedOpt, syncDumpOpt, pageOpt});
    cli.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Zeros stand for the free ports that the option's help names as the default.
    std::array<quint16, 3> ports{0, 0, 0};
    if (cli.isSet(portsOpt)) {
        const QStringList p = cli.value(portsOpt).split(QLatin1Char(','));
        // All three roles need an entry: "8001,8002,8003" splits into three parts, while
        // "8001,8002" gives two and ends the program. Exit code 2 marks arguments or seed data
        // that cannot be used, 1 a server that did not start or a dump that failed.
        if (p.size() != 3) {
            err << "--ports needs three ports\n";
            return 2;
        }
        for (int i = 0; i < 3; ++i)
            ports[i] = quint16(p[i].toUInt());
    }

    StandInServer server;
    if (cli.isSet(seedOpt)) {
        QFile f(cli.value(seedOpt));
        QJsonParseError pe{};
        // A file that cannot be opened becomes an empty document, so it fails the isObject() test
        // below just as malformed JSON or a top-level array does.
        const auto doc = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll(), &pe) : QJsonDocument();
        QString why;
        if (!doc.isObject() || !server.seed(doc.object(), &why)) {
            err << "cannot use the seed file " << cli.value(seedOpt) << ": " << (why.isEmpty() ? pe.errorString() : why)
                << "\n";
            return 2;
        }
    }
    // Splits at the first "=", so "1001=/tmp/a=b.db" gives shop "1001" and file "/tmp/a=b.db". A
    // value without "=", with nothing before it or with nothing after it returns false and leaves
    // both outputs as they were.
    auto shopAndFile = [&](const QCommandLineOption &o, QString *shop, QString *file) {
        const QString v = cli.value(o);
        const qsizetype eq = v.indexOf(QLatin1Char('='));
        if (eq <= 0 || eq == v.size() - 1)
            return false;
        *shop = v.left(eq);
        *file = v.mid(eq + 1);
        return true;
    };
    // By hand the store follows the real clock; tests set and advance their own.
    auto tickClock = [&server] {
        server.syncStore().setClock(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    // Set once by hand, because the timer below first fires a second into the event loop, while
    // the store is seeded before that loop runs.
    tickClock();
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &app, tickClock);
    clock.start(1000);
    QString why;
    if (cli.isSet(pageOpt))
        server.syncStore().setPageSize(cli.value(pageOpt).toInt());
    if (cli.isSet(syncSeedOpt)) {
        QString shop, file;
        // The form is checked first and the file read second, so an empty reason here points to a
        // value of the wrong form and the message falls back to "use shop=file".
        if (!shopAndFile(syncSeedOpt, &shop, &file) || !server.syncStore().seedFromDatabase(shop, file, &why)) {
            err << "cannot seed the synchronisation store: " << (why.isEmpty() ? QStringLiteral("use shop=file") : why)
                << "\n";
            return 2;
        }
    }
    QString dumpShop, dumpFile;
    // Split now although it is used only after the event loop: a mistyped value ends the program
    // before it serves anything, not when the dump is due. Without the option dumpFile stays
    // empty, which is what the end of main tests.
    if (cli.isSet(syncDumpOpt) && !shopAndFile(syncDumpOpt, &dumpShop, &dumpFile)) {
        err << "--sync-dump needs shop=file\n";
        return 2;
    }
    if (!server.start(&why, ports, cli.value(certOpt))) {
        err << "cannot start: " << why << "\n";
        return 1;
    }
    out << "sign-in primary   " << server.host(StandInServer::Role::SignInPrimary) << "\n"
        << "sign-in secondary " << server.host(StandInServer::Role::SignInSecondary) << "\n"
        << "account server    " << server.host(StandInServer::Role::Account) << "\n"
        << "test CA           " << server.caCertificateFile() << "\n"
        << "map tiles         " << server.tileAddress() << "\n";
    // Reached only after a successful start, so a server that could not start does not write
    // settings.
    if (cli.isSet(iniOpt)) {
        server.writeInstallSettings(cli.value(iniOpt));
        out << "settings written  " << cli.value(iniOpt) << "\n";
    }
    out.flush();
    QObject::connect(&server, &StandInServer::requestReceived, &app, [&](int role, const QString &action) {
        // Indexed by the role number the signal carries, so the order must follow it: 0 primary, 1
        // secondary, 2 account.
        static const char *names[] = {"primary", "secondary", "account"};
        // Only the role and the action: bodies carry passwords.
        out << names[role] << " " << action << "\n";
        // Flushed per request, so that a line is seen at once even when the output goes to a pipe
        // or a file.
        out.flush();
    });
    // Ended with Ctrl+C or a kill: leave through the event loop so the temporary CA folder goes.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    // Checked five times a second, so the program leaves within about 200 ms of the signal when
    // the loop is free.
    stopCheck.start(200);
    const int rc = app.exec();
    // The server object lives until main returns, so its store can still be read after the loop
    // has ended. A failed dump replaces the loop's exit code with 1.
    if (!dumpFile.isEmpty() && !server.syncStore().dumpToDatabase(dumpShop, dumpFile, &why)) {
        err << "cannot dump the synchronisation store: " << why << "\n";
        return 1;
    }
    return rc;
}
