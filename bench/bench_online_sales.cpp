// The online sales list: the stand-in shop serves 20,000 sales (descriptions of three lines).
// (a) the reply handled into the screen's records and the list's first painted frame, against
// bare QJsonDocument parsing of the same body and a loop reading the five fields;
// (b) one keystroke of the search over the 20,000 and the frame painted after it, against a bare
// loop of QString::contains over prepared lower-case texts.

#include "StandInServer.h"
#include "StandInShop.h"
#include "common/BenchAccount.h"
#include "common/Measure.h"
#include "core/CustomHttpClient.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "shop/OnlineShop.h"
#include "shop/screens/ActivityOnlineSellList.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The one count sizes the fixture, the check on the parsed reply and the room reserved for the
// search texts, so a change here keeps the three in step.
constexpr int kSales = 20000;

// Every field is worked out from the index alone, with no random source, so each run serves the
// same sales.
QJsonArray salesFixture()
{
    static const char *goods[] = {"چای سبز", "قهوه ترک", "زعفران", "عسل طبیعی", "خرما", "پسته"};
    static const char *cities[] = {"تهران، خیابان ولیعصر", "مشهد، بلوار وکیل‌آباد",
                                   "شیراز، خیابان زند", "اصفهان، چهارباغ", "تبریز، خیابان امام"};
    QJsonArray a;
    for (int i = 0; i < kSales; ++i) {
        QJsonObject o;
        // Every seventh sale, from the first on, carries id 0 and the others i + 1: i = 6 gives 7,
        // i = 7 gives 0, i = 8 gives 9.
        o.insert(QStringLiteral("buy_sell_id"), i % 7 == 0 ? 0 : i + 1);
        // Amounts run from 10,000 to at most 5,009,999: i = 1 gives 17,919, and i = 632 wraps
        // round to 14,808. The product is taken in int, which holds for 20,000 sales (about 158
        // million at the last) but would overflow past some 271,000.
        o.insert(QStringLiteral("amount"), double(10000 + (i * 7919) % 5000000));
        // Days stop at 28 so that the date exists in every month; i = 13 gives 2025-02-14
        // 13:13:00.
        o.insert(QStringLiteral("add_date"), QStringLiteral("2025-%1-%2 %3:%4:00")
                                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                                 .arg(i % 24, 2, 10, QLatin1Char('0'))
                                                 .arg(i % 60, 2, 10, QLatin1Char('0')));
        // Every third sale lacks the key altogether instead of holding an empty text, so readers
        // must cope with a missing pay_code; i = 3 has none, i = 4 has PX-100004.
        if (i % 3 != 0)
            o.insert(QStringLiteral("pay_code"), QStringLiteral("PX-%1").arg(100000 + i));
        // Goods repeat every six sales and cities every five, so a description comes round again
        // after 30. The br tags part its three lines.
        const QString info = QString::fromUtf8(goods[i % 6]) + QStringLiteral(" %1 بسته<br>").arg(1 + i % 5)
                             + QStringLiteral("ارسال با پیک<br>") + QString::fromUtf8(cities[i % 5]);
        o.insert(QStringLiteral("info"), info);
        a.append(o);
    }
    return a;
}

// Returns a sum over all five fields so that the reading has a result the compiler can't drop. A
// missing pay_code reads as an empty text and adds 0.
double bareOpen(const QByteArray &body)
{
    double sink = 0;
    const QJsonArray a = QJsonDocument::fromJson(body).array();
    for (const QJsonValue &v : a) {
        const QJsonObject o = v.toObject();
        sink += double(o.value(QLatin1String("buy_sell_id")).toInteger());
        sink += o.value(QLatin1String("amount")).toDouble();
        sink += double(o.value(QLatin1String("add_date")).toString().size());
        sink += double(o.value(QLatin1String("pay_code")).toString().size());
        sink += double(o.value(QLatin1String("info")).toString().size());
    }
    return sink;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already set by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment environment;
    const QString ini = QString::fromLocal8Bit(qgetenv("KESTROVA_SETTINGS"));

    StandInServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(error));
        return 1;
    }
    server.writeInstallSettings(ini);
    InstallSettings::reload();
    MyPreferences::loadPref(false);
    if (!CustomHttpClient::initializeTrustedRoots(&error)) {
        std::fprintf(stderr, "roots: %s\n", qPrintable(error));
        return 1;
    }
    try {
        const QString user = QStringLiteral("online_sales");
        bench::openAccount(user);
        StandInServer::AccountState account;
        account.userName = user;
        account.password = Login::getLoginPassword();
        account.shopCode = QStringLiteral("1001");
        server.addAccount(account);
        Login::setServer(server.host(StandInServer::Role::Account));
        Login::setShopCode(QStringLiteral("1001"));
        Login::setLogAsMarketer(false);
        // The sales go under the same shop code that the account and Login were given, and before
        // the request below asks for them.
        server.shopState().shop(QStringLiteral("1001")).sales = salesFixture();

        // The stand-in's reply, once, as the screen receives it.
        HttpReply reply;
        {
            RequestOptions options;
            options.timeoutMs = OnlineShop::kPayListTimeoutMs;
            QEventLoop loop;
            CustomHttpClient::postForm(
                OnlineShop::url(), OnlineShop::fields(QStringLiteral("pay_list")), &app,
                [&](const HttpReply &r) {
                    reply = r;
                    loop.quit();
                },
                options);
            // Bounds the wait: if no answer comes, the loop ends after a minute with the reply
            // still empty, and the check below stops the run. With the loop as its context, the
            // timer can't fire once the loop is gone.
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const auto read = OnlineShop::readPayList(reply);
        // A refused or shortened reply would give figures for less work than the bench claims, so
        // the run ends here.
        if (read.kind != OnlineShop::Kind::Value || read.value.size() != kSales) {
            std::fprintf(stderr, "pay_list: status %d, %lld sales\n", reply.statusCode, qlonglong(read.value.size()));
            return 1;
        }
        std::printf("online_sales %d count\nonline_sales_body %.1f KiB\n", kSales, double(reply.body.size()) / 1024);

        QWidget window;
        window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        layout->addWidget(stack);
        StackedPageNavigator nav(stack);
        Common::setHost(&window, &nav);
        nav.push(new QWidget);
        window.show();
        QCoreApplication::processEvents();

        // Gathers the results of the baselines and is printed at the end on stderr, apart from the
        // figures on stdout.
        double sink = 0;
        // Turns null when the page is destroyed, which lets closePage be called when nothing is
        // open, as before the first round.
        QPointer<ActivityOnlineSellList> page;
        const auto closePage = [&] {
            if (!page)
                return;
            Common::closePage(page);
            QCoreApplication::processEvents();
            // Deletions put off with deleteLater are not run by a plain processEvents at this
            // level, so they are forced here and don't fall into a later timed part.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // The page waits for its reply, as it does once it has asked; the reply is handled and
        // the first frame painted.
        const auto freshPage = [&] {
            closePage();
            page = new ActivityOnlineSellList(QList<ActivityOnlineSellList::Struct>{});
            Common::openActivity(page);
            QCoreApplication::processEvents();
        };
        measure::compare(
            "online_sales_open", 9, freshPage,
            [&] {
                // The body is parsed again inside the timed part, because the baseline parses it
                // each time too.
                page->takeReply(OnlineShop::readPayList(reply));
                QCoreApplication::processEvents();
                // repaint paints at once, where update would only schedule it, so the frame is
                // inside the measured time.
                window.repaint();
            },
            [&] { sink += bareOpen(reply.body); });
        closePage();

        page = new ActivityOnlineSellList(QList<ActivityOnlineSellList::Struct>{});
        Common::openActivity(page);
        // The search part starts from the records already read, since parsing is not measured
        // here.
        page->takeReply(read);
        QCoreApplication::processEvents();
        QLineEdit *field = page->appBar()->searchField();
        QStringList prepared;
        prepared.reserve(kSales);
        // Joins the four texts of a sale into one, parted by line breaks so that a match can't run
        // from one field into the next. Lowering the case here, outside the timing, leaves the
        // baseline a plain case-sensitive search.
        for (const ActivityOnlineSellList::Struct &r : page->allRecords())
            prepared << (OnlineSellList::amountText(r.amount) + QLatin1Char('\n') + r.date + QLatin1Char('\n') + r.info
                         + QLatin1Char('\n') + r.pay_code)
                            .toLower();
        // A sample types ten keys, each replacing the field's text (the first into the empty
        // field), so that every keystroke tests all 20,000 sales; the figures are per keystroke.
        const QStringList keys{QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("ع"), QStringLiteral("1"),
                               QStringLiteral("پ"), QStringLiteral("7"), QStringLiteral("ت"), QStringLiteral("0"),
                               QStringLiteral("p"), QStringLiteral("ش")};
        std::vector<double> ours, bare;
        for (int sample = 0; sample < 15; ++sample) {
            // Emptied before the clock starts, so the first key changes an empty field in every
            // sample.
            field->setText(QString());
            QCoreApplication::processEvents();
            // The time of all ten keys is divided by their number: 50 ms for a sample would be
            // recorded as 5 ms.
            ours.push_back(measure::timeMs([&] {
                               for (const QString &key : keys) {
                                   field->setText(key);
                                   window.repaint();
                               }
                           })
                           / double(keys.size()));
            // Clearing the field and running its events here keeps the page's leftover work out of
            // the baseline's time.
            field->setText(QString());
            QCoreApplication::processEvents();
            bare.push_back(measure::timeMs([&] {
                               for (const QString &key : keys) {
                                   qsizetype n = 0;
                                   // as_const keeps the loop from detaching the shared list, which
                                   // would copy it.
                                   for (const QString &t : std::as_const(prepared))
                                       n += t.contains(key) ? 1 : 0;
                                   sink += double(n);
                               }
                           })
                           / double(keys.size()));
        }
        std::printf("online_sales_search %.3f ms\n", measure::median(ours));
        std::printf("online_sales_search_bare %.3f ms\n", measure::median(bare));
        // Above 1 the screen is the slower side; 2.00 means a keystroke with its frame takes twice
        // the bare search.
        std::printf("ratio online_sales_search %.2f\n", measure::median(ours) / measure::median(bare));
        sink += double(page->shownIndexes().size());
        closePage();
        // The window and the navigator are locals of this block, so Common must let go of them
        // before they are destroyed, and only after the page has been closed through it.
        Common::setHost(nullptr, nullptr);
        std::fprintf(stderr, "checksum %.2f\n", sink);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
