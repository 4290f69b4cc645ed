// Writes every fixture document on each paper, orientation and template as PDF, with its
// pages as PNG (pdftoppm), for a person to look at:
//   kestrova-print-fixture <folder>
// Files are named <document>-<paper>-<portrait|landscape>-t<template>.pdf / -<page>.png; the
// product labels of a few fixture products are labels-<sheet|roll|thermal>-<fixed|template>.pdf.
// Or opens one fixture document on the program's print screen, in a window:
//   kestrova-print-fixture --show <document>
// or the invoice settings, the signature pad or the shipping labels of every fixture invoice:
//   kestrova-print-fixture --show settings|signature|labels
#include "InvoiceFixture.h"
#include "TestAccount.h"

#include "app/AppScreens.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "labels/ActivityChapLableState.h"
#include "printing/MState.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/Splash.h"
#include "ui/AppFonts.h"
#include "ui/MyApplication.h"

#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    const bool show = argc == 3 && QByteArray(argv[1]) == "--show";
    if (!show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MyApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.size() != (show ? 2 : 1)) {
        err << "usage: kestrova-print-fixture <folder>\n       kestrova-print-fixture --show <document>\n";
        return 2;
    }

    TempEnv env;
    if (show)
        AppFonts::registerBundled();
    TestAccount acc(QStringLiteral("print_fixture"));
    const InvoiceFixture f = InvoiceFixture::write();
    struct Doc
    {
        const char *name;
        qint64 buySell = 0, back = 0, pre = 0;
        bool havale = false;
    };
    const QList<Doc> docs{{"sale", f.sale},
                          {"sale-no-tax", f.saleNoTax},
                          {"sale-document-percent", f.saleDocPercent},
                          {"sale-rounding", f.saleRounding},
                          {"sale-deleted-product", f.saleDeletedProduct},
                          {"sale-by-staff", f.saleByStaff},
                          {"sale-delivery-note", f.sale, 0, 0, true},
                          {"purchase", f.purchase},
                          {"purchase-delivery-note", f.purchase, 0, 0, true},
                          {"return-from-customer", 0, f.returnFromCustomer},
                          {"return-to-supplier", 0, f.returnToSupplier},
                          {"walk-in-pre-invoice", 0, 0, f.walkInPreInvoice}};
    if (show) {
        const QMap<QString, QString> screens{{QStringLiteral("settings"), QStringLiteral("ActivityInvoiceSettings")},
                                             {QStringLiteral("signature"), QStringLiteral("ActivityInvoiceSignature")},
                                             {QStringLiteral("labels"), QStringLiteral("ActivityShippingLable")}};
        if (screens.contains(args.at(1))) {
            QApplication::setLayoutDirection(Qt::RightToLeft);
            Splash::setStartRoutine([](Splash &) {});
            MainWindow window;
            AppScreens::install(&window);
            window.resize(1100, 800);
            window.show();
            QVariantList ids;
            for (const Doc &d : docs)
                if (d.buySell > 0 && !ids.contains(d.buySell))
                    ids << d.buySell;
            ScreenHooks::open(screens.value(args.at(1)),
                              {{QStringLiteral("ids"), ids}, {QStringLiteral("flag"), false}});
            return app.exec();
        }
        const auto doc =
            std::find_if(docs.begin(), docs.end(), [&](const Doc &d) { return args.at(1) == QLatin1String(d.name); });
        if (doc == docs.end()) {
            err << "documents:";
            for (const Doc &d : docs)
                err << " " << d.name;
            err << "; screens: settings signature labels";
            err << "\n";
            return 2;
        }
        QApplication::setLayoutDirection(Qt::RightToLeft);
        Splash::setStartRoutine([](Splash &) {});
        MainWindow window;
        AppScreens::install(&window);
        window.resize(1100, 800);
        window.show();
        ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), {{QStringLiteral("buy_sell_id"), doc->buySell},
                                                                {QStringLiteral("back_buy_sell_id"), doc->back},
                                                                {QStringLiteral("pre_invoice_id"), doc->pre},
                                                                {QStringLiteral("print_at_once"), false},
                                                                {QStringLiteral("delivery_note"), doc->havale}});
        return app.exec();
    }
    const QString out = QDir(args.first()).absolutePath();
    QDir().mkpath(out);
    int written = 0, failures = 0;
    for (const Doc &d : docs) {
        MState s;
        s.buySellId = d.buySell;
        s.backBuySellId = d.back;
        s.preInvoiceId = d.pre;
        s.havale = d.havale;
        bool done = false;
        s.initState([&done] { done = true; });
        QElapsedTimer wait;
        wait.start();
        while (!done && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (const char *paper : {"A4", "A5", "A6", "-1", "8cm", "5cm"}) {
            // A roll has no orientation or template of its own.
            const bool roll = QByteArray(paper).endsWith("cm");
            for (int orientation : {0, 1}) {
                for (int theme : {0, 1, 2}) {
                    if (roll && (orientation != 0 || theme != 0))
                        continue;
                    s.paper.paperType = QString::fromLatin1(paper);
                    s.paper.paperOriation = orientation;
                    s.paper.paperWidth = 80;
                    s.paper.paperHeight = 200;
                    s.selectedTheme = theme;
                    s.loadColors();
                    const QString base =
                        QStringLiteral("%1/%2-%3-%4-t%5")
                            .arg(out, QString::fromLatin1(d.name),
                                 QString::fromLatin1(paper) == QLatin1String("-1") ? QStringLiteral("custom")
                                                                                   : QString::fromLatin1(paper),
                                 roll               ? QStringLiteral("roll")
                                 : orientation == 1 ? QStringLiteral("landscape")
                                                    : QStringLiteral("portrait"))
                            .arg(theme);
                    QString error;
                    const auto pdf = s.getLargeInvoice(&error);
                    if (!pdf) {
                        err << base << ": " << error << "\n";
                        ++failures;
                        continue;
                    }
                    QFile file(base + QStringLiteral(".pdf"));
                    if (!file.open(QIODevice::WriteOnly) || file.write(*pdf) != pdf->size()) {
                        err << base << ": cannot write\n";
                        ++failures;
                        continue;
                    }
                    file.close();
                    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                                   QStringLiteral("72"), file.fileName(), base});
                    ++written;
                }
            }
        }
    }
    // Product labels: a product with a link, one without, and a variant, in both layouts on a
    // sheet, a roll and thermal pages.
    const auto labelProduct = [](const QString &name, const QString &barcode, const QString &price,
                                 const QString &link) {
        return DB::insert(QStringLiteral("product"),
                          {{"name", name}, {"bar_code", barcode}, {"sell_price", price}, {"_link", link}}, false,
                          false);
    };
    const qint64 tea = labelProduct(QStringLiteral("چای سبز ممتاز"), QStringLiteral("6260001234567"),
                                    QStringLiteral("125000"), QStringLiteral("https://shop.example/p/tea"));
    const qint64 sugar =
        labelProduct(QStringLiteral("قند حبه"), QStringLiteral("987654"), QStringLiteral("48000"), QString());
    const QStringList keys{QStringLiteral("product%1").arg(tea), QStringLiteral("product%1").arg(sugar),
                           QStringLiteral("sku%1").arg(f.variant)};
    for (const bool designed : {false, true}) {
        for (const char *kind : {"sheet", "roll", "thermal"}) {
            MyPaper paper;
            paper.fixTitle = QStringLiteral("فروشگاه نمونه");
            paper.repeat = 2;
            // The template is made for the default 100 × 60 mm label.
            paper.lableWidth = designed ? 100 : 60;
            paper.lableHeight = designed ? 60 : 40;
            paper.paperType = QByteArray(kind) == "roll" ? QStringLiteral("8cm") : QStringLiteral("A4");
            if (designed)
                paper.customLayout = LabelTemplateLayout::initial();
            ActivityChapLableState labels(paper, keys);
            QString error;
            if (!labels.loadFonts(&error)) {
                err << "labels: " << error << "\n";
                ++failures;
                break;
            }
            const auto pdf = QByteArray(kind) == "thermal" ? labels.getThermalPdf(&error) : labels.getPdf(&error);
            const QString base = QStringLiteral("%1/labels-%2-%3")
                                     .arg(out, QString::fromLatin1(kind),
                                          designed ? QStringLiteral("template") : QStringLiteral("fixed"));
            QFile file(base + QStringLiteral(".pdf"));
            // A document without a page is no file to write.
            if (!pdf || pdf->isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(*pdf) != pdf->size()) {
                err << base << ": " << error << "\n";
                ++failures;
                continue;
            }
            file.close();
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                           QStringLiteral("72"), file.fileName(), base});
            ++written;
        }
    }
    QTextStream(stdout) << written << " documents in " << out << "\n";
    return failures == 0 ? 0 : 1;
}
