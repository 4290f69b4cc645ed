/*
 * Drives a real picker window with simulated mouse and text input and checks its layout, what it
 * reports as chosen and what it remembers. Qt Test calls init before each test run, data rows
 * included, and cleanup after it, so each run starts with a new TempEnv and freshly loaded
 * preferences. Choices come back through the callback given to the picker, which appends to a
 * local list that the tests compare. Layout and popups may settle only after events are processed,
 * so those checks mostly poll.
 */
#include "TempEnv.h"
#include "core/EmojiList.h"
#include "core/MyPreferences.h"
#include "ui/MyEmojiPicker.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestEmojiPicker : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> m_env;

    // Scans the grid for an exact text match and returns the first hit, or null if the emoji is
    // not listed. The item still belongs to the grid, so look it up again after the list is
    // refilled.
    static QListWidgetItem *itemOf(QListWidget *grid, const QString &emoji)
    {
        for (int i = 0; i < grid->count(); ++i)
            if (grid->item(i)->text() == emoji)
                return grid->item(i);
        return nullptr;
    }

private slots:
    void init()
    {
        // The environment has to exist before the preferences are loaded.
        m_env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
    }
    void cleanup()
    {
        // Recents must not leak into the next test, which expects an empty recent tab. The keys go
        // while the environment still exists.
        for (const QString &key : MyPreferences::getPrefrences().getKeys())
            MyPreferences::getPrefrences().remove(key);
        m_env.reset();
    }

    void tenColumnsAtAnyWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 360;
        QTest::newRow("wide") << 900;
    }
    void tenColumnsAtAnyWidth()
    {
        QFETCH(int, width);
        MyEmojiPicker picker({});
        picker.resize(width, 600);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.categories()->count() > 1);
        // Tab 0 holds the recents, which are empty here, so a later tab is needed to fill more
        // than one row.
        picker.categories()->setCurrentIndex(1);
        QListWidget *grid = picker.grid();
        QVERIFY(grid->count() > MyEmojiPicker::columns);
        // Integer division rounds the cell down so that a full row fits: with ten columns, a 355
        // pixel viewport gives 35 pixel cells.
        QTRY_COMPARE(grid->gridSize().width(), grid->viewport()->width() / MyEmojiPicker::columns);
        QTRY_VERIFY(grid->visualItemRect(grid->item(0)).isValid());
        const int top = grid->visualItemRect(grid->item(0)).top();
        int first = 0;
        // Counts the items that share the first item's top edge, which is the real length of the
        // first row after wrapping.
        while (first < grid->count() && grid->visualItemRect(grid->item(first)).top() == top)
            ++first;
        QCOMPARE(first, MyEmojiPicker::columns);
        QVERIFY(grid->font().pixelSize() <= MyEmojiPicker::emojiSize);
    }

    void tapChoosesAndRemembers()
    {
        QStringList chosen;
        // On the heap because WA_DeleteOnClose makes Qt delete the widget when it closes, which a
        // stack object would not survive.
        auto *picker = new MyEmojiPicker([&chosen](const QString &e) { chosen << e; });
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->resize(500, 600);
        picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QCOMPARE(picker->grid()->count(), 1); // the recent tab, empty
        QCOMPARE(picker->grid()->item(0)->text(), QStringLiteral("No Recents"));
        // The note has room for its whole text (the cells of the emoji are too narrow for it).
        QVERIFY(picker->grid()->visualItemRect(picker->grid()->item(0)).width()
                > QFontMetrics(picker->grid()->item(0)->font()).horizontalAdvance(QStringLiteral("No Recents")));
        QTest::mouseClick(picker->grid()->viewport(), Qt::LeftButton, {},
                          picker->grid()->visualItemRect(picker->grid()->item(0)).center());
        // An absent callback cannot be polled for, so allow a short time for a wrong one to
        // arrive.
        QTest::qWait(20);
        QVERIFY(chosen.isEmpty());

        picker->searchField()->setText(QStringLiteral("grinning face"));
        QListWidgetItem *item = itemOf(picker->grid(), QString::fromUtf8("\xF0\x9F\x98\x80"));
        QVERIFY(item);
        // The wide cell of the note must give way to column cells once there are results.
        QCOMPARE(picker->grid()->gridSize().width(), picker->grid()->viewport()->width() / MyEmojiPicker::columns);
        QTest::mouseClick(picker->grid()->viewport(), Qt::LeftButton, {},
                          picker->grid()->visualItemRect(item).center());
        QTRY_COMPARE(chosen, QStringList{QString::fromUtf8("\xF0\x9F\x98\x80")});
        QCOMPARE(MyEmojiPicker::recents().value(0), QString::fromUtf8("\xF0\x9F\x98\x80"));
    }

    void skinTonesOfferedOnHoldOrRightClick()
    {
        if (EmojiList::systemFile().isEmpty())
            QSKIP("no system emoji list: the built-in one has no tones");
        // The medium tone is the thumbs up code point followed by a modifier, U+1F44D U+1F3FD.
        const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D");
        const QString medium = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
        QStringList chosen;
        MyEmojiPicker picker([&chosen](const QString &e) { chosen << e; });
        picker.resize(500, 600);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(picker.tonesOf(thumbs).size(), 5);
        QVERIFY(picker.tonesOf(thumbs).contains(medium));
        QVERIFY(picker.tonesOf(QString::fromUtf8("\xF0\x9F\x98\x80")).isEmpty());

        picker.searchField()->setText(QStringLiteral("thumbs up"));
        QVERIFY(!itemOf(picker.grid(), medium)); // tones are not listed on their own
        QListWidgetItem *item = itemOf(picker.grid(), thumbs);
        QVERIFY(item);
        const QPoint at = picker.grid()->visualItemRect(item).center();

        // Held: the tones open and the release chooses nothing.
        QTest::mousePress(picker.grid()->viewport(), Qt::LeftButton, {}, at);
        // The popup has to open while the button is still down, so the release is sent only
        // afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(picker.tonePopup() && picker.tonePopup()->isVisible(), 2000);
        QTest::mouseRelease(picker.grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
        QVERIFY(chosen.isEmpty());
        const QList<QToolButton *> choices = picker.tonePopup()->findChildren<QToolButton *>();
        QCOMPARE(choices.size(), 6); // the emoji itself and its five tones
        QCOMPARE(choices.first()->text(), thumbs);
        picker.tonePopup()->close();
        // Wait until the old popup is gone, or the check after the right click could pass on it.
        QTRY_VERIFY(!picker.tonePopup());

        QTest::mouseClick(picker.grid()->viewport(), Qt::RightButton, {}, at);
        QTRY_VERIFY(picker.tonePopup());
        for (QToolButton *b : picker.tonePopup()->findChildren<QToolButton *>())
            if (b->text() == medium)
                b->click();
        // The list was still empty after the hold, so an exact match also proves that the right
        // click itself chose nothing.
        QCOMPARE(chosen, QStringList{medium});
    }
};

// Supplies main and runs the private slots. The moc include is needed because the Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(TestEmojiPicker)
#include "tst_emoji_picker.moc"
