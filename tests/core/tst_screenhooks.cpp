/*
 * Registers opener functions in ScreenHooks by screen name and checks what open() does with them.
 * A known name gets the arguments and the close callback; an unknown one goes to the fallback, or
 * has its callback run at once when there is none. The registrations are shared by the whole
 * process.
 */
#include "core/ScreenHooks.h"

#include <QTest>

class TestScreenHooks : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function. The openers hold references to that function's
    // local variables, so they must not outlive it.
    void cleanup() { ScreenHooks::reset(); }

    void registeredOpenerGetsArgumentsAndClose()
    {
        ScreenHooks::Args seen;
        int closed = 0;
        ScreenHooks::set("ActivityViewPerson", [&](const ScreenHooks::Args &args, std::function<void()> onClose) {
            seen = args;
            onClose();
        });
        QVERIFY(ScreenHooks::has("ActivityViewPerson"));
        ScreenHooks::open("ActivityViewPerson", {{"id", 1005}}, [&] { ++closed; });
        QCOMPARE(seen.value("id").toInt(), 1005);
        QCOMPARE(closed, 1);
    }

    void unknownNameGoesToFallbackOrClosesAtOnce()
    {
        int closed = 0;
        ScreenHooks::open("ActivityReport", {}, [&] { ++closed; });
        QCOMPARE(closed, 1);

        QString fallbackName;
        ScreenHooks::setFallback(
            [&](const QString &name, const ScreenHooks::Args &, std::function<void()>) { fallbackName = name; });
        ScreenHooks::open("ActivityReport", {}, [&] { ++closed; });
        QCOMPARE(fallbackName, QStringLiteral("ActivityReport"));
        QCOMPARE(closed, 1); // the fallback page closes later, not at once
    }

    void emptyOpenerUnregisters()
    {
        ScreenHooks::set("X", [](const ScreenHooks::Args &, std::function<void()>) {});
        // An empty function removes the entry; calling one that was kept would throw.
        ScreenHooks::set("X", {});
        QVERIFY(!ScreenHooks::has("X"));
    }
};

QTEST_GUILESS_MAIN(TestScreenHooks)
#include "tst_screenhooks.moc"
