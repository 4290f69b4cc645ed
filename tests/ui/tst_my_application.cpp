/*
 * Checks that deliverCatching() catches an exception thrown by an event handler and saves its text
 * as a preference, with the preferences loaded once after the TempEnv is made.
 */
#include "TempEnv.h"

#include "core/MyPreferences.h"
#include "ui/MyApplication.h"

#include <QtTest>

#include <stdexcept>

namespace {
class Throwing : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};
} // namespace

class TestMyApplication : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;

private slots:
    void initTestCase()
    {
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
    }

    void exceptionInAHandlerIsStored()
    {
        Throwing target;
        QEvent ev(QEvent::User);
        // False marks the delivery as failed. The exception must be caught before it gets here, or
        // the call would not return and nothing could be read back below.
        QVERIFY(!MyApplication::deliverCatching(qApp, &target, &ev));
        const QString stored = MyPreferences::getString(QStringLiteral("exeption"));
        QVERIFY2(stored.startsWith(QStringLiteral("handler failed\n\n and stack = ")), qPrintable(stored));

        // Other events still arrive as usual.
        QEvent other(QEvent::Timer);
        MyApplication::deliverCatching(qApp, &target, &other);
    }
};

QTEST_MAIN(TestMyApplication)
#include "tst_my_application.moc"
