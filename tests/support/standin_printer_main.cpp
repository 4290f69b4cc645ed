// A receipt printer on the loopback, to print from the running program by hand and look at
// what arrived:
//   kestrova-standin-printer [--port 9100] [folder]
// Each ticket's picture is written into the folder (the current one by default) as
// ticket-<n>.png.
#include "StandInPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    quint16 port = 9100;
    QString folder = QDir::currentPath();
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--port") && i + 1 < args.size())
            port = quint16(args[++i].toUInt());
        else
            folder = args[i];
    }
    StandInPrinter printer;
    printer.setFolder(folder);
    QTextStream out(stdout);
    if (!printer.listen(port)) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    out << "receipt printer on 127.0.0.1:" << printer.port() << ", pictures into " << folder << "\n";
    out.flush();
    QObject::connect(&printer, &StandInPrinter::ticketReceived, &printer, [&] {
        const DecodedTicket &t = printer.tickets().last();
        out << "ticket " << printer.tickets().size() << ": " << t.widthDots << " dots, " << t.picture.height()
            << " lines in " << t.bandLines.size() << " bands, " << t.images.size() << " images, " << t.cuts << " cut, "
            << (t.resets ? "with" : "without") << " ESC @, " << t.unknown.size() << " unknown bytes\n";
        out.flush();
    });
    return app.exec();
}
