// Writes a realistic account database through the real schema, for benchmarks:
//   make_fixture --out file.sqlite [--products N] [--persons N] [--invoices N] [--stores N] [--seed S]
//                [--walk-in N]   (one walk-in customer with N documents of its own)
//                [--person-lines N] (one customer with N sale lines of the year, five to a sale)
//                [--movements N] (N more movement rows: manual, transfers, produced lines)
//                [--bank-accounts N --fund-movements N] (bank accounts and their deposits and withdrawals)
//                [--mixed-cheques 1] (the invoices' cheques pending, passed or not passed)
//                [--recent-days N] (a third of the invoices, their cheques and a fifth of the
//                 persons' birthdays within the last N days)
//                [--groups N]    (N product groups with three sub-groups each, N tags, on most products)
//                [--min-inventory-every N] (one in N products or their variants with a minimum stock)
//                [--expiry-movements N] (N input rows with expiry dates, some past, some used up)
//                [--payments N] [--cheques N] [--costs N] [--cost-groups N] (the treasury's own
//                 payments and receipts, cheques, costs and cost groups, with their movements)
//                [--line-items 1] (variant codes and bar codes, shared and nested bar codes, services
//                                  and invoice costs, for the line editor's search)
//                [--catalog N]   (one catalogue of N items, a tenth of them variants)
//                [--orders N]    (N customer orders over two years, two users, half with a buyer)
//                [--invoice-lines N] (one more sale of N lines with codes, for the invoice pages;
//                 the pictures of every tenth product go to the folder <out>.images)
//                [--lines N] (the invoices' lines in all)
//                [--report-mix 1] (the documents the report totals must get right)
//                [--pre-invoices N] (N pre-invoices of five lines, a third for walk-in buyers)
//                [--pictures N] (N distinct 1000 × 750 JPEGs linked as every product's picture
//                 into the folder <out>.images)

#include "common/FixtureData.h"
#include "common/FixturePictures.h"
#include "InvoiceFixture.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "schema/DBHelper.h"
#include "db/LOAD_DB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    fixture::Options o;
    QString out;
    int invoiceLines = 0;
    int preInvoices = 0;
    int pictures = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &k = args[i];
        bool ok = true;
        const QString &v = args[i + 1];
        if (k == QLatin1String("--out"))
            out = v;
        else if (k == QLatin1String("--products"))
            o.products = v.toInt(&ok);
        else if (k == QLatin1String("--persons"))
            o.persons = v.toInt(&ok);
        else if (k == QLatin1String("--invoices"))
            o.invoices = v.toInt(&ok);
        else if (k == QLatin1String("--stores"))
            o.stores = v.toInt(&ok);
        else if (k == QLatin1String("--walk-in"))
            o.walkIn = v.toInt(&ok);
        else if (k == QLatin1String("--person-lines"))
            o.personLines = v.toInt(&ok);
        else if (k == QLatin1String("--movements"))
            o.movements = v.toInt(&ok);
        else if (k == QLatin1String("--bank-accounts"))
            o.bankAccounts = v.toInt(&ok);
        else if (k == QLatin1String("--fund-movements"))
            o.fundMovements = v.toInt(&ok);
        else if (k == QLatin1String("--recent-days"))
            o.recentDays = v.toInt(&ok);
        else if (k == QLatin1String("--mixed-cheques"))
            o.mixedChequeStates = v.toInt(&ok) != 0;
        else if (k == QLatin1String("--groups"))
            o.groups = v.toInt(&ok);
        else if (k == QLatin1String("--min-inventory-every"))
            o.minInventoryEvery = v.toInt(&ok);
        else if (k == QLatin1String("--expiry-movements"))
            o.expiryMovements = v.toInt(&ok);
        else if (k == QLatin1String("--line-items"))
            o.lineItems = v.toInt(&ok) != 0;
        else if (k == QLatin1String("--catalog"))
            o.catalog = v.toInt(&ok);
        else if (k == QLatin1String("--orders"))
            o.orders = v.toInt(&ok);
        else if (k == QLatin1String("--invoice-lines"))
            invoiceLines = v.toInt(&ok);
        else if (k == QLatin1String("--lines"))
            o.lines = v.toInt(&ok);
        else if (k == QLatin1String("--payments"))
            o.payments = v.toInt(&ok);
        else if (k == QLatin1String("--cheques"))
            o.cheques = v.toInt(&ok);
        else if (k == QLatin1String("--costs"))
            o.costs = v.toInt(&ok);
        else if (k == QLatin1String("--cost-groups"))
            o.costGroups = v.toInt(&ok);
        else if (k == QLatin1String("--report-mix"))
            o.reportMix = v.toInt(&ok) != 0;
        else if (k == QLatin1String("--pre-invoices"))
            preInvoices = v.toInt(&ok);
        else if (k == QLatin1String("--pictures"))
            pictures = v.toInt(&ok);
        else if (k == QLatin1String("--seed"))
            o.seed = v.toUInt(&ok);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "bad argument: %s %s\n", qPrintable(k), qPrintable(v));
            return 2;
        }
    }
    if (out.isEmpty() || o.stores < 1) {
        std::fprintf(
            stderr,
            "usage: make_fixture --out file [--products N] [--persons N] [--invoices N] [--stores N] [--seed S] [--walk-in N] [--movements N] [--recent-days N]\n");
        return 2;
    }

    // The account lives in a temporary program folder; only the finished file is kept.
    QTemporaryDir dir;
    for (const char *var : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "HOME"})
        qputenv(var, dir.path().toUtf8());
    qputenv("KESTROVA_SETTINGS", (dir.path() + QStringLiteral("/kestrova.ini")).toUtf8());
    const QString user = QStringLiteral("fixture");
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("fixture"));
    DB::setUserNameSource([user] { return user; });
    DB::setCurrentYearSource([] { return qint64(0); });
    Sync::setStartHandler([] {});

    QElapsedTimer t;
    t.start();
    try {
        DBHelper::createFoldersAndDB();
        const fixture::Counts n = fixture::write(o);
        qint64 largeSale = 0;
        if (invoiceLines > 0)
            largeSale = InvoiceFixture::writeLargeSale(invoiceLines);
        const qint64 preInvoicesWritten = fixture::writePreInvoices(preInvoices, o.seed);
        QList<qint64> productIds;
        if (pictures > 0) {
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id FROM product WHERE remove = 0"));
            while (st.step())
                productIds.append(st.int64(0));
        }
        DB::dispose();
        if (pictures > 0)
            std::printf("product_pictures %d\n",
                        fixture::writeProductPictures(out + QStringLiteral(".images"), productIds, pictures, o.seed));
        if (largeSale) {
            const QString images = out + QStringLiteral(".images/");
            QDir().mkpath(images);
            for (const QString &name : QDir(G::imgDir()).entryList(QDir::Files))
                QFile::copy(G::imgDir() + name, images + name);
            std::printf("invoice_sale %lld\ninvoice_lines %d\n", largeSale, invoiceLines);
        }
        QFile::remove(out);
        if (!QFile::copy(LOAD_DB::dbFilePath(user), out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
        std::printf(
            "products %lld\nvariants %lld\npersons %lld\ninvoices %lld\nlines %lld\npayments %lld\ncheques %lld\n"
            "returns %lld\n",
            n.products, n.skus, n.persons, n.invoices, n.lines, n.payments, n.cheques, n.returns);
        if (n.movements)
            std::printf("movements %lld\n", n.movements);
        if (n.fundMovements)
            std::printf("fund_movements %lld\n", n.fundMovements);
        if (n.groups)
            std::printf("groups %lld\n", n.groups);
        if (n.minInventory)
            std::printf("min_inventory %lld\n", n.minInventory);
        if (n.expiryMovements)
            std::printf("expiry_movements %lld\n", n.expiryMovements);
        if (o.lineItems)
            std::printf("services %lld\ninvoice_costs %lld\nshared_bar_codes %lld\nnested_bar_codes %lld\n", n.services,
                        n.invoiceCosts, n.sharedBarCodes, n.nestedBarCodes);
        if (n.catalogItems)
            std::printf("catalog_items %lld\n", n.catalogItems);
        if (n.orders)
            std::printf("orders %lld\n", n.orders);
        if (n.treasuryPayments || n.treasuryCheques || n.costs || n.costGroups)
            std::printf("treasury_payments %lld\ntreasury_cheques %lld\ncosts %lld\ncost_groups %lld\n",
                        n.treasuryPayments, n.treasuryCheques, n.costs, n.costGroups);
        if (preInvoicesWritten)
            std::printf("pre_invoices %lld\n", preInvoicesWritten);
        if (n.walkInPerson)
            std::printf("walk_in_person %lld\n", n.walkInPerson);
        if (n.personLinesPerson)
            std::printf("person_lines_person %lld\n", n.personLinesPerson);
        std::printf("fixture_time %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
