/*
 * Checks the search suggestions, button visibility and status line of an app bar against a
 * database that is filled once before the tests. The setup stores keywords under one context name,
 * and a bar built with that same name offers them back when its search opens. The rule that picks
 * the offered keywords is also tried by itself, without a widget. The stored rows are shared by
 * the whole run, so a test that chooses or deletes a keyword changes what a later test would find.
 */
#include "core/KitRules.h"
#include "core/MyPreferences.h"
#include "core/SyncStatus.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/SearchTable.h"
#include "person/Person.h"
#include "shell/SearchSources.h"
#include "TempEnv.h"
#include "ui/MyAppBar.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

class TestAppBar : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    const QString ctx = QStringLiteral("ActivityListPerson");

    // The callback keeps a copy of the pointer, so a counter passed in must outlive the bar; with
    // null the changes go uncounted. The window is the bar's parent and deletes it.
    MyAppBar *bar(QWidget *window, int *changes = nullptr)
    {
        MyAppBar::Options o;
        o.title = QStringLiteral("اشخاص");
        o.className = ctx;
        o.mChange = [changes] {
            if (changes)
                ++*changes;
        };
        auto *b = new MyAppBar(o, window);
        b->resize(window->width(), 56);
        return b;
    }

private slots:
    void initTestCase()
    {
        // Held in a member, so the environment lasts until the test object goes, not just until
        // this setup ends.
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref();
        LOAD_DB::db(QStringLiteral("tester"));
        ShellSearch::install();
        Tables::createOrUpdate(SearchTable::TABLE, SearchTable().first_columes());
        Tables::createOrUpdate(Person::TABLE, Person().first_columes());
        // Keyword k<n> used n times: k10 is the most used.
        for (int n = 1; n <= 10; ++n)
            for (int i = 0; i < n; ++i)
                SearchTable::addKeyWord(ctx, QStringLiteral("k%1").arg(n));
        // The ids become 101, 102 and 103 for p0, p3 and p9. The person with no views is there to
        // be left out of the chips.
        int id = 100;
        for (int views : {0, 3, 9}) {
            DB::db()
                .prepare(QStringLiteral("INSERT INTO person (person_id, name, view, remove) VALUES (?, ?, ?, 0)"))
                .bind(1, qint64(++id))
                .bind(2, QStringLiteral("p%1").arg(views))
                .bind(3, views)
                .exec();
        }
    }

    void offeredRule()
    {
        const QStringList ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
        // Ten keywords, an empty text and true give the first six, a to f, in the order given.
        QCOMPARE(KitRules::offeredKeywords(ten, {}, true), ten.mid(0, 6));
        QVERIFY(KitRules::offeredKeywords(ten, QStringLiteral("x"), true).isEmpty());
        QVERIFY(KitRules::offeredKeywords(ten, {}, false).isEmpty());
    }

    void suggestionsTopSixAndDeletion()
    {
        QWidget window;
        window.resize(800, 600);
        int changes = 0;
        MyAppBar *b = bar(&window, &changes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        b->toggleSearch();
        QVERIFY(b->isSearchOpen());
        // Focus may arrive late or not at all on some desktops, so each retry asks for it again
        // before looking.
        QTRY_VERIFY(b->searchField()->hasFocus() || (b->searchField()->setFocus(), b->searchField()->hasFocus()));
        QCOMPARE(b->offered(), (QStringList{"k10", "k9", "k8", "k7", "k6", "k5"}));
        QVERIFY(b->suggestionPanel() && b->suggestionPanel()->isVisible());
        // Most viewed persons only, most viewed first.
        QCOMPARE(b->chips().size(), 2);

        // Arrow keys move the highlight; Enter chooses it and counts it again.
        QTest::keyClick(b->searchField(), Qt::Key_Down);
        // The index counts from 0, and the first entry was highlighted before the key, so one step
        // down lands on k9.
        QCOMPARE(b->highlighted(), 1);
        QTest::keyClick(b->searchField(), Qt::Key_Return);
        QCOMPARE(b->text(), QStringLiteral("k9"));
        QVERIFY(changes > 0);
        // One more use takes k9 from 9 to 10, level with k10, and k10 is still expected first.
        QCOMPARE(SearchTable::getKeyWords(ctx).first(), QStringLiteral("k10"));

        // A keystroke stops the suggestions until the field is tapped and emptied.
        b->searchField()->clear();
        // Emptying the field from code is not a tap, so it brings no suggestions back.
        QVERIFY(b->offered().isEmpty());
        QTest::mouseClick(b->searchField(), Qt::LeftButton);
        QTest::keyClick(b->searchField(), Qt::Key_A);
        QTest::keyClick(b->searchField(), Qt::Key_Backspace);
        QVERIFY(b->offered().isEmpty());
        QTest::mouseClick(b->searchField(), Qt::LeftButton);
        QTest::keyClick(b->searchField(), Qt::Key_A);
        QVERIFY(b->offered().isEmpty());
        QTest::mouseClick(b->searchField(), Qt::LeftButton);
        QTest::keyClick(b->searchField(), Qt::Key_Backspace);
        // Here the tap came while the field still held a letter, and Backspace then emptied it:
        // both conditions are met and six are offered.
        QCOMPARE(b->offered().size(), 6);

        b->deleteKeyword(QStringLiteral("k8"));
        QVERIFY(!b->offered().contains(QStringLiteral("k8")));
        QVERIFY(!SearchTable::getKeyWords(ctx).contains(QStringLiteral("k8")));

        // Closing the search clears the text and tells the list once.
        b->setText(QStringLiteral("abc"));
        // Read after the text is set, so that only the report made by closing is counted.
        const int before = changes;
        b->toggleSearch();
        QCOMPARE(b->text(), QString());
        QCOMPARE(changes, before + 1);
    }

    void buttonsOnNarrowWindows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shownWhileOpen");
        // The two widths lie on either side of the limit: at 400 an open search hides the buttons,
        // at 412 they stay.
        QTest::newRow("400") << 400 << false;
        QTest::newRow("412") << 412 << true;
    }
    void buttonsOnNarrowWindows()
    {
        QFETCH(int, width);
        QFETCH(bool, shownWhileOpen);
        QWidget window;
        window.resize(width, 300);
        MyAppBar::Options o;
        o.btns = {new QToolButton};
        o.mChange = [] {};
        MyAppBar b(o, &window);
        window.show();
        QVERIFY(b.buttonsShown());
        b.toggleSearch();
        QCOMPARE(b.buttonsShown(), shownWhileOpen);
        b.toggleSearch();
        QVERIFY(b.buttonsShown());
    }

    void statusLine()
    {
        QWidget window;
        MyAppBar::Options o;
        o.mChange = [] {};
        o.openSideMenu = [] {};
        MyAppBar b(o, &window);
        // The status is reported without naming a bar; the one built above must pick it up by
        // itself.
        Sync::reportStatus(QStringLiteral("خطا"));
        QCOMPARE(b.desc(), QStringLiteral("خطا"));
        QVERIFY(b.statusLine()->styleSheet().contains(QStringLiteral("color")));
        Sync::reportStatus(QStringLiteral("خطا. کد 2"));
        QVERIFY(b.statusLine()->styleSheet().isEmpty());
        Sync::reportStatus(QString());
        // The window is never shown, so isVisible would be false in any case; isHidden tells
        // whether the line itself was hidden.
        QVERIFY(b.statusLine()->isHidden());
    }
};

QTEST_MAIN(TestAppBar)
#include "tst_appbar.moc"
