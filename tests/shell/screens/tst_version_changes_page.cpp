/*
 * Shows the version history page in a test window, finds its parts by object name, clicks them and
 * compares texts, sizes and animation states. The lookups depend on those names, so renaming a
 * widget in the page breaks tests here without a compile error. What changes at the click is
 * checked directly, while what depends on animation or layout is awaited with the QTRY macros. Two
 * globals are shared with the page, the current navigator and the selected theme, and the tests
 * that set them put them back before they end.
 */
#include "core/G.h"
#include "shell/screens/VersionChangesPage.h"
#include "ui/AnimatedClipRect.h"
#include "ui/MyNavi.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtTest>

#include <memory>

namespace {

// Finds the descendants of root with this object name, leaving out those that are hidden
// themselves or sit inside a hidden parent. isVisibleTo(root) ignores whether root itself is on
// screen, so the result tells what the page would show. Widgets that exist but are folded away do
// not count.
QList<QWidget *> named(QWidget *root, const char *name)
{
    QList<QWidget *> shown;
    for (QWidget *w : root->findChildren<QWidget *>(QString::fromLatin1(name)))
        if (w->isVisibleTo(root))
            shown << w;
    return shown;
}

// The text comes from a label and not from the button's own text property, so a check on
// QPushButton::text() would not see it. The label has to exist, as the result of the lookup is
// used at once.
QString buttonText(VersionChangesPage &page)
{
    return page.findChild<QLabel *>(QStringLiteral("olderVersionsText"))->text();
}

} // namespace

class TestVersionChangesPage : public QObject
{
    Q_OBJECT
private slots:
    // The numbers and texts here belong to the history the page shows when it is given no source:
    // 17 changes for 3.5.1 and 56 older versions. They have to be changed together with that
    // history.
    void builtInHistory()
    {
        VersionChangesPage page;
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.objectName(), QStringLiteral("/version-changes"));

        const QList<QWidget *> rows = named(&page, "_ChangeRow");
        QCOMPARE(rows.size(), 17);
        auto *first = rows[0]->findChild<QLabel *>(QStringLiteral("changeText"));
        QCOMPARE(first->text(), QStringLiteral("امکان ثبت ۳ فروش همزمان"));
        // The first change of the current version stands out by a heavier font than the one after
        // it.
        QVERIFY(first->font().weight() > rows[1]->findChild<QLabel *>(QStringLiteral("changeText"))->font().weight());
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("currentVersionName"))->text(), QStringLiteral("3.5.1"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("currentBuildCode"))->text(), QStringLiteral("کد ساخت 351"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("footerText"))->text(),
                 QStringLiteral("نسخهٔ 3.5.1 • کد ساخت 351"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("platformLine"))->text(),
                 QStringLiteral("لینوکس  •  نسخهٔ 3.5.1")); // the system it runs on, in Persian
        QVERIFY(named(&page, "_OlderVersionCard").isEmpty());
        QCOMPARE(buttonText(page), QStringLiteral("مشاهدهٔ تغییرات نسخه\u200cهای قبلی"));

        auto *button = page.findChild<QPushButton *>(QStringLiteral("_buildOlderVersionsButton"));
        QCOMPARE(button->height(), 58);
        button->click();
        QVERIFY(page.olderVersionsShown());
        QCOMPARE(buttonText(page), QStringLiteral("بستن نسخه\u200cهای قبلی"));
        auto *area = page.findChild<AnimatedClipRect *>(QStringLiteral("olderVersionsArea"));
        QVERIFY(area);
        // olderVersionsShown() and the label change with the click, but the area opens gradually,
        // so its progress is awaited until it reaches 1.0.
        QTRY_COMPARE(area->progress(), 1.0);
        const QList<QWidget *> cards = named(&page, "_OlderVersionCard");
        QCOMPARE(cards.size(), 56);
        // The cards run from newest to oldest: index 0 is 3.4.0 and index 55, the last of 56, is
        // 1.0.2.
        QCOMPARE(cards[0]->findChild<QLabel *>(QStringLiteral("olderVersionName"))->text(), QStringLiteral("3.4.0"));
        QCOMPARE(cards[55]->findChild<QLabel *>(QStringLiteral("olderVersionName"))->text(), QStringLiteral("1.0.2"));
        // The whole of the last card's text fits in the opened area (once the layout has run).
        QTRY_VERIFY(area->height()
                    >= area->findChild<QWidget *>(QStringLiteral("_OlderVersionsList"))->heightForWidth(area->width()));
        auto *arrow = page.findChild<QWidget *>(QStringLiteral("olderVersionsArrow"));
        QVERIFY(arrow);

        QScrollBar *bar = page.scrollArea()->verticalScrollBar();
        // A scroll bar limits a value to its current range. Setting 300 before the layout has made
        // the page long enough would leave the bar at a smaller position and spoil the comparison
        // after closing.
        QTRY_VERIFY(bar->maximum() > 1000);
        bar->setValue(300);

        button->click();
        QVERIFY(!page.olderVersionsShown());
        QCOMPARE(buttonText(page), QStringLiteral("مشاهدهٔ تغییرات نسخه\u200cهای قبلی"));
        QTRY_COMPARE(area->progress(), 0.0);
        QTRY_VERIFY(named(&page, "_OlderVersionCard").isEmpty());
        QCOMPARE(named(&page, "_ChangeRow").size(), 17);
        // Closing shortens the page, and the bar has to keep its place as far as the new range
        // allows: with a maximum of 500 it stays at 300, with a maximum of 120 it ends at 120. The
        // next check makes sure that it did not jump to the top.
        QCOMPARE(bar->value(), qMin(300, bar->maximum()));
        QVERIFY(bar->value() > 0);
    }

    void blankChangeTextsAreSkipped()
    {
        // The first version is the current one, the second becomes an older card. Of the four
        // texts of 9.0 the three spaces and the null string are dropped, which leaves two rows; of
        // the two texts of 8.0 the one with the tab is dropped, which leaves one.
        const auto source = [] {
            return QList<Version>{{9,
                                   QStringLiteral("9.0"),
                                   {QStringLiteral("یک"), QStringLiteral("   "), QString(), QStringLiteral("دو")}},
                                  {8, QStringLiteral("8.0"), {QStringLiteral(" \t "), QStringLiteral("سه")}}};
        };
        VersionChangesPage page(source);
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QList<QWidget *> rows = named(&page, "_ChangeRow");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1]->findChild<QLabel *>(QStringLiteral("changeText"))->text(), QStringLiteral("دو"));
        page.findChild<QPushButton *>(QStringLiteral("_buildOlderVersionsButton"))->click();
        QTRY_COMPARE(named(&page, "_OlderVersionCard").size(), 1);
        // This search also finds hidden labels, unlike named(), so a count of 1 shows that no
        // label was made for the blank text.
        const QList<QLabel *> older = page.findChildren<QLabel *>(QStringLiteral("olderChangeText"));
        QCOMPARE(older.size(), 1);
        QCOMPARE(older[0]->text(), QStringLiteral("سه"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("footerText"))->text(),
                 QStringLiteral("نسخهٔ 9.0 • کد ساخت 9"));
    }

    void openAndClose()
    {
        MyNavi::setNavi(nullptr);
        VersionChangesPage::open(); // no navigator yet: nothing happens

        MyNavi navi;
        MyNavi::setNavi(&navi);
        navi.resize(800, 600);
        // A plain page at the bottom gives the close button something to return to: opening makes
        // the depth 2, closing brings it back to 1.
        navi.push(new QWidget);
        navi.show();
        VersionChangesPage::open();
        QCOMPARE(navi.depth(), 2);
        auto *page = qobject_cast<VersionChangesPage *>(navi.top());
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("/version-changes"));
        auto *in = navi.findChild<QWidget *>(QStringLiteral("versionPageTransition"));
        QVERIFY(in);
        // Opening takes 560 ms and closing 360 ms. The transition widget has to be looked up right
        // after the push or the pop, because it disappears when its animation is over.
        QCOMPARE(in->findChild<QVariantAnimation *>(QStringLiteral("transitionRun"))->duration(), 560);
        QTRY_VERIFY(!navi.findChild<QWidget *>(QStringLiteral("versionPageTransition")));
        // The close button sits at the top right corner of the page.
        auto *close = page->findChild<QToolButton *>(QStringLiteral("_CloseButton"));
        // The button is 46 by 46, 18 from the right edge and 10 from the top. On a page 800 wide
        // its left edge is at 800 - 18 - 46 = 736.
        QTRY_COMPARE(close->geometry(), QRect(page->width() - 18 - 46, 10, 46, 46));
        close->click();
        // The depth falls with the click itself, while the closing transition is still to run.
        QCOMPARE(navi.depth(), 1);
        auto *out = navi.findChild<QWidget *>(QStringLiteral("versionPageTransition"));
        QVERIFY(out);
        QCOMPARE(out->findChild<QVariantAnimation *>(QStringLiteral("transitionRun"))->duration(), 360);
        QTRY_VERIFY(!navi.findChild<QWidget *>(QStringLiteral("versionPageTransition")));

        // As the only page it stays.
        navi.pushAndRemoveAll(new VersionChangesPage);
        // Deletions asked for with deleteLater() are carried out here, so that no page replaced
        // above is still waiting when the remaining one is clicked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        navi.top()->findChild<QToolButton *>(QStringLiteral("_CloseButton"))->click();
        QCOMPARE(navi.depth(), 1);
        QVERIFY(qobject_cast<VersionChangesPage *>(navi.top()));
        // The navigator is a local object, so the global pointer to it has to be cleared before it
        // goes out of scope.
        MyNavi::setNavi(nullptr);
    }

    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        // The theme is chosen before the page is built, so that the page is made with it from the
        // start.
        G::selected_theme_id = theme;
        VersionChangesPage page;
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage closed = page.grab().toImage();
        page.findChild<QPushButton *>(QStringLiteral("_buildOlderVersionsButton"))->click();
        // The opening gets 600 ms to run before the page is scrolled and pictured.
        QTest::qWait(600);
        page.scrollArea()->verticalScrollBar()->setValue(700);
        const QImage opened = page.grab().toImage();
        // The theme goes back before the first check below, since a failing QVERIFY leaves the
        // method at once and the next tests would then run in the dark theme.
        G::selected_theme_id = 0;
        // The page is gold in both themes: the headline's dark ink stands on it.
        auto *headline = page.findChild<QLabel *>(QStringLiteral("headline"));
        QVERIFY(headline);
        const QString dir = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        // Without the variable the folder is empty and no pictures are written; the checks below
        // run either way.
        if (!dir.isEmpty()) {
            closed.save(dir + QStringLiteral("/version_page_%1.png").arg(theme));
            opened.save(dir + QStringLiteral("/version_page_older_%1.png").arg(theme));
        }
        // One pixel near the bottom left corner, 3 in from the left edge, stands for the
        // background. Lightness runs from 0 to 255, and both themes have to pass the same limit of
        // 150. A failure prints the colour found.
        const QColor corner = closed.pixelColor(3, closed.height() - 3);
        QVERIFY2(corner.lightness() > 150, qPrintable(corner.name()));
    }

    void iconLoopStopsWhileHidden()
    {
        VersionChangesPage page;
        QVariantAnimation *loop = page.iconController();
        QCOMPARE(loop->duration(), 11000);
        // A loop count of -1 makes the animation run without end, so hiding the page is what has
        // to halt it.
        QCOMPARE(loop->loopCount(), -1);
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(loop->state(), QAbstractAnimation::Running);
        page.hide();
        // Paused and not Stopped: a paused animation keeps its current time, so showing the page
        // again goes on from the same place.
        QCOMPARE(loop->state(), QAbstractAnimation::Paused);
        page.show();
        QCOMPARE(loop->state(), QAbstractAnimation::Running);
    }
};

// The tests build widgets, which need the full application object that this macro creates.
QTEST_MAIN(TestVersionChangesPage)
#include "tst_version_changes_page.moc"
