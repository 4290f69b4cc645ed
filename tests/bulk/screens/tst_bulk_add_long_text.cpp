// The multi-line text dialog of the grids, its one-line preview and the product grid's cells.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BADraft.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BulkAddLongText.h"
#include "bulk/screens/BulkScreens.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridModel.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Tests from the inside out: the preview function by itself, then the dialog without a page, then
// both together in a cell of the product grid.
class tst_BulkAddLongText : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(800, 600)};
    std::unique_ptr<TestAccount> m_account;

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_add_long_text"));
        QVERIFY(host.open(800, 600));
        BulkScreens::install();
        // gridCells() counts on the page's blank rows, which a leftover draft would replace with
        // an offer to restore it.
        BADraft::remove();
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
    }

    // Each row pairs a text with its preview: the first line that is not blank, trimmed, then the
    // number of further lines that are not blank.
    void oneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << QString() << QString();
        // Four lines, one of them blank, leave three; "a" is shown and the other two are counted,
        // giving "a ⏎ 2".
        QTest::newRow("kept lines counted") << QStringLiteral("a\n\nb\nc") << QStringLiteral("a ⏎ 2");
        // A break at the end adds just an empty line, so no count follows.
        QTest::newRow("trailing break") << QStringLiteral("a\n") << QStringLiteral("a");
        // QCOMPARE treats a null and an empty QString as equal, so the row asks for no text, not
        // for a null string.
        QTest::newRow("blank lines only") << QStringLiteral(" \n\n  ") << QString();
        QTest::newRow("inner blanks kept") << QStringLiteral("  a  b ") << QStringLiteral("a  b");
        QTest::newRow("first line trimmed") << QStringLiteral("  a \n b") << QStringLiteral("a ⏎ 1");
    }
    void oneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(BulkAddLongText::oneLine(text), line);
    }

    // The last column matters only where "answered" is true; the cancel and escape rows leave it
    // empty.
    void answers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("maxLen");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        // Twelve letters against a maximum of 5: the limit holds back typing but does not cut a
        // text that was already longer.
        const QString longText(12, QLatin1Char('x'));
        QTest::newRow("confirm untrimmed")
            << "confirm" << QStringLiteral("  a\nb  ") << 500 << true << QStringLiteral("  a\nb  ");
        QTest::newRow("longer than the maximum, unedited") << "confirm" << longText << 5 << true << longText;
        QTest::newRow("ctrl enter confirms") << "ctrl" << QStringLiteral("a") << 0 << true << QStringLiteral("a");
        QTest::newRow("clear all") << "clear" << QStringLiteral("a") << 0 << true << QString();
        QTest::newRow("cancel") << "cancel" << QStringLiteral("a") << 0 << false << QString();
        QTest::newRow("escape") << "escape" << QStringLiteral("a") << 0 << false << QString();
    }
    // Opens the dialog with the row's text, leaves it in the row's way and compares the one answer
    // that comes back.
    void answers()
    {
        QFETCH(QString, how);
        QFETCH(QString, start);
        QFETCH(int, maxLen);
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        auto got = std::make_shared<QList<std::optional<QString>>>();
        MyPopupDialog *d =
            BulkAddLongText::show(nullptr, start, maxLen, QStringLiteral("چای"), QStringLiteral("توضیحات"),
                                  [got](const std::optional<QString> &a) { got->append(a); });
        QVERIFY(d);
        ScreenHost::settle();
        auto *field = d->findChild<QPlainTextEdit *>(QStringLiteral("longTextField"));
        QVERIFY(field);
        QCOMPARE(field->toPlainText(), start);
        // A maximum of 0 means no counter; from 1 upwards the counter must be there.
        QCOMPARE(d->findChild<QWidget *>(QStringLiteral("longTextCounter")) != nullptr, maxLen >= 1);
        // The keys go to the text field itself, so Ctrl+Enter has to confirm from there instead of
        // breaking the line, and Escape, the last branch, has to close the dialog.
        if (how == QLatin1String("confirm"))
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("dialogConfirm")), Qt::LeftButton);
        else if (how == QLatin1String("ctrl"))
            QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        else if (how == QLatin1String("clear"))
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("dialogClear")), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("dialogCancel")), Qt::LeftButton);
        else
            QTest::keyClick(field, Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(got->size(), 1);
        // Leaving gives an empty optional while clearing gives an empty text; the two must not be
        // confused.
        QCOMPARE(got->first().has_value(), answered);
        if (answered)
            QCOMPARE(*got->first(), answer);
    }

    // The line break counts towards the maximum of 4: "ab" and the break make three, "c" is the
    // fourth, and "def" is refused.
    void typingStopsAtTheMaximumAndEnterBreaksTheLine()
    {
        auto got = std::make_shared<std::optional<QString>>();
        MyPopupDialog *d = BulkAddLongText::show(nullptr, QStringLiteral("ab"), 4, QString(), QStringLiteral("t"),
                                                 [got](const std::optional<QString> &a) { *got = a; });
        ScreenHost::settle();
        auto *field = d->findChild<QPlainTextEdit *>(QStringLiteral("longTextField"));
        // A newly filled text edit has its cursor at the start, so the typing would otherwise land
        // before "ab".
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, QStringLiteral("cdef"));
        QCOMPARE(field->toPlainText(), QStringLiteral("ab\nc"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("dialogConfirm")), Qt::LeftButton);
        // If no answer came, the empty fallback makes the comparison fail instead of reading an
        // empty optional.
        QCOMPARE(got->value_or(QString()), QStringLiteral("ab\nc"));
    }

    // Follows one cell through preview, click, answer and right click on the real page.
    void gridCells()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        // With "info" as the only column, the cell under test sits at column 0 of the model.
        page->_applyColumns({*BAColumns::byKey(QStringLiteral("info"))});
        ScreenHost::settle();
        const BAColumn info = *BAColumns::byKey(QStringLiteral("info"));
        s->_set(*s->row(0), info, QStringLiteral("خط یک\nخط دو\nخط سه"));
        const QModelIndex cell = page->gridModel()->index(0, 0);
        QCOMPARE(cell.data().toString(), QStringLiteral("خط یک ⏎ 2"));

        // A click opens the dialog; its answer is one step.
        QTableView *body = page->gridView()->body();
        // The table receives mouse events on its viewport, and visualRect() is in viewport
        // coordinates.
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, body->visualRect(cell).center());
        ScreenHost::settle();
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        auto *field = d->findChild<QPlainTextEdit *>(QStringLiteral("longTextField"));
        // The blanks at both ends show that the cell receives the answer untrimmed.
        field->setPlainText(QStringLiteral(" تازه "));
        // Read just before confirming, so that a change of the tick can come from the answer
        // alone.
        const int tick = s->_historyTick();
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("dialogConfirm")), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(s->_raw(*s->row(0), info), QStringLiteral(" تازه "));
        QVERIFY(s->_historyTick() != tick);

        // A right click empties it without a step.
        const int before = s->_historyTick();
        const QPoint at = body->visualRect(cell).center();
        // Built by hand because QTest's mouse clicks do not produce a context menu event.
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, body->viewport()->mapToGlobal(at));
        QApplication::sendEvent(body->viewport(), &e);
        ScreenHost::settle();
        QCOMPARE(s->_raw(*s->row(0), info), QString());
        QCOMPARE(s->_historyTick(), before);
    }
};

QTEST_MAIN(tst_BulkAddLongText)
#include "tst_bulk_add_long_text.moc"
