/*
 * Checks the page shown when a screen is asked for that has no hook of its own. Each test gets a
 * new window with a navigator holding one empty page, so a count of 2 means that the fallback page
 * was opened on top of it. Screens are requested through ScreenHooks::open, and the callback given
 * there must run once, when the page closes. The titles come from the tables and the shell,
 * registered in init.
 */
#include "core/G.h"
#include "screens/Settle.h"
#include "core/ScreenHooks.h"
#include "schema/DBHelper.h"
#include "shell/screens/ScreenTitles.h"
#include "ui/CommonUi.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"
#include "ui/ScreenFallback.h"

#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace { } // namespace

class TestScreenFallback : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Works on the stack widget that belongs to the window, so the two are made and dropped
    // together for each test.
    std::unique_ptr<StackedPageNavigator> nav;

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        Common::setHost(window.get(), nav.get());
        // The page beneath: with it the count starts at 1, and closing the fallback has something
        // to return to.
        nav->push(new QWidget);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ScreenFallback::install();
        // The titles the program gives: those of the record kinds' views, and the shell's.
        DBHelper::registerTables();
        ScreenTitles::install();
    }
    void cleanup()
    {
        ScreenHooks::reset();
        // The host is cleared while the window and navigator still exist, so that it does not keep
        // pointers to destroyed objects.
        Common::setHost(nullptr, nullptr);
        window.reset();
        nav.reset();
        // Undoes the theme change of renderBothThemes, also when that test stops early.
        G::selected_theme_id = 0;
        drive::settle(3);
    }

    void unbuiltScreenOpensThePageAndCloses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "ActivityViewPayResive"
                                      << "مشاهده دریافت و پرداخت"
                                      << "button";
        QTest::newRow("esc") << "ActivityReport"
                             << "گزارش"
                             << "esc";
        // A name no title is registered for gets a general title instead of an empty one.
        QTest::newRow("unknown name") << "ActivitySomethingElse"
                                      << "این بخش"
                                      << "button";
    }
    void unbuiltScreenOpensThePageAndCloses()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, how);
        int closed = 0;
        ScreenHooks::open(name, {{"pay_recive_id", 1234}}, [&] { ++closed; });
        drive::settle(3);
        QCOMPARE(nav->count(), 2);
        QWidget *page = nav->top();
        QCOMPARE(page->objectName(), QStringLiteral("screenFallback"));
        QCOMPARE(page->findChild<MyText *>("fallbackTitle")->sourceText(), title);
        QCOMPARE(page->findChild<MyText *>("fallbackText")->sourceText(), ScreenFallback::notAvailableText);
        // The callback belongs to the closing of the page, so it must not have run while the page
        // is open.
        QCOMPARE(closed, 0);

        if (how == "button") {
            page->findChild<QToolButton *>("closeArrow")->click();
        } else {
            // The key is sent to the page itself, which has to handle Esc without help from a
            // focused child.
            page->setFocus();
            QTest::keyClick(page, Qt::Key_Escape);
        }
        drive::settle(3);
        QCOMPARE(nav->count(), 1);
        QCOMPARE(closed, 1);
        // A second wait, to catch a callback that would run again late.
        drive::settle(3);
        QCOMPARE(closed, 1);
    }

    void registeredScreenWinsAndTitleArgumentIsUsed()
    {
        int opened = 0;
        // With a hook of its own the screen is handled there, so the navigator keeps its one page.
        ScreenHooks::set("ActivityViewCheque", [&](const ScreenHooks::Args &, std::function<void()>) { ++opened; });
        ScreenHooks::open("ActivityViewCheque");
        QCOMPARE(opened, 1);
        QCOMPARE(nav->count(), 1);
        // A title argument takes the place of the registered one, which for this screen is the
        // plain word used in the rows above.
        QCOMPARE(ScreenFallback::titleOf("ActivityReport", {{"title", "گزارش شخص"}}), QStringLiteral("گزارش شخص"));
    }

    // Writes the page in both themes when KESTROVA_SHOT_DIR names a folder, for looking at it.
    void renderBothThemes()
    {
        const QString dir = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("KESTROVA_SHOT_DIR not set");
        for (int theme : {0, 1}) {
            // Set before the page is opened, so that the page is built and drawn in that theme.
            G::selected_theme_id = theme;
            ScreenHooks::open("ActivityViewPerson");
            drive::settle(3);
            QVERIFY(nav->top()->grab().save(dir + QStringLiteral("/fallback_theme%1.png").arg(theme)));
            // Closed before the next round, which would otherwise stack its page on top of this
            // one.
            Common::closePage(nav->top());
            drive::settle(3);
        }
    }
};

QTEST_MAIN(TestScreenFallback)
#include "tst_screen_fallback.moc"
