/*
 * Checks how the editor and record frames lay out their children, how they close, save and
 * refresh, and how collapsible sections size and animate themselves. The width and order rules are
 * first compared as plain numbers from SectionLayout and then looked for in real widgets. There is
 * no common fixture: each test builds what it needs, and the layout tests show a window, let
 * events run where needed and read the geometry. Results that depend on an animation or a timer
 * are polled, while those that must hold at once are compared directly.
 */
#include "core/SectionLayout.h"
#include "core/SyncHooks.h"
#include "ui/MyNavi.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/AnimatedClipRect.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QtTest>

#include <cmath>

// The screen frames and their sections.
class TestKitFrames : public QObject
{
    Q_OBJECT

    static MyExpandLayout *section(const QString &title, bool single = false)
    {
        MyExpandLayout::Options o;
        o.single_view_in_row = single;
        return new MyExpandLayout({new QLabel(title)}, title, o);
    }

private slots:
    // Under 550 there is no division and a section may take the whole width. From 550 on, as many
    // sections of at least 550 share a row as fit: 1800 / 550 gives 3, each 1800 / 3 = 600 wide,
    // while 1280 gives 2 of 640.
    void sectionRule_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<int>("maxWidth"); // -1: the whole width
        QTest::newRow("549") << 549 << 0 << -1;
        QTest::newRow("550") << 550 << 1 << 550;
        QTest::newRow("1100") << 1100 << 2 << 550;
        QTest::newRow("1800") << 1800 << 3 << 600;
        QTest::newRow("1280") << 1280 << 2 << 640;
        QTest::newRow("800") << 800 << 1 << 800;
    }
    void sectionRule()
    {
        QFETCH(int, width);
        QFETCH(int, perRow);
        QFETCH(int, maxWidth);
        QCOMPARE(SectionLayout::sectionsPerRow(width), perRow);
        const double limit = SectionLayout::maxSectionWidth(width);
        // A missing limit is reported as infinity, which has no int value, so it is mapped to the
        // table's -1 before any conversion.
        QCOMPARE(std::isinf(limit) ? -1 : int(limit), maxWidth);

        // The record view applies it to its sections; an editor makes the same width (or the
        // window less its margins, at most formMaxWidth) its one column, which each section fills.
        for (int frameKind = 0; frameKind < 2; ++frameKind) {
            QWidget window;
            window.resize(width, 500);
            MyExpandLayout *a = section(QStringLiteral("A"));
            QWidget *frame = frameKind == 0 ? MyScaffold::getAddEditUi({}, {a}, &window, QStringLiteral("افزودن چک"))
                                            : MyScaffold::getViewUi({}, {a}, &window, QStringLiteral("اطلاعات چک"));
            frame->resize(window.size());
            window.show();
            QCoreApplication::processEvents();
            if (frameKind == 0) {
                // At 549 the editor's column is the window less both margins; from 550 on it is
                // the section width, and formMaxWidth caps either. Equal minimum and maximum
                // widths then hold the section to exactly that size.
                const int column = std::min(maxWidth < 0 ? width - 2 * SectionLayout::formMargin : maxWidth,
                                            SectionLayout::formMaxWidth);
                QCOMPARE(SectionLayout::formColumnWidth(width), column);
                QCOMPARE(a->maximumWidth(), column);
                QCOMPARE(a->minimumWidth(), column);
            } else {
                QCOMPARE(a->maximumWidth(), maxWidth < 0 ? QWIDGETSIZE_MAX : maxWidth);
            }
        }
    }

    // An editor in a pane narrower than the window keeps its column inside the pane.
    void anEditorInANarrowPane()
    {
        QWidget window;
        window.resize(1280, 900);
        auto *pane = new QWidget(&window);
        pane->setGeometry(0, 0, 400, 900);
        MyExpandLayout *a = section(QStringLiteral("A"));
        QWidget *frame = MyScaffold::getAddEditUi({}, {a}, pane, QStringLiteral("افزودن چک"));
        frame->setGeometry(pane->rect());
        window.show();
        QCoreApplication::processEvents();
        // 400 is under 550, so the margin rule applies although the window is 1280 wide. Enlarging
        // the frame afterwards must recompute the column, so its width may not be settled once
        // when the frame is built.
        QCOMPARE(a->width(), 400 - 2 * SectionLayout::formMargin);
        frame->setGeometry(0, 0, 1280, 900);
        QCoreApplication::processEvents();
        QCOMPARE(a->width(), SectionLayout::formColumnWidth(1280));
    }

    // The form's column is as tall as its wrapped texts are at the column's width, which at
    // 1280 is narrower than the row it is centred in (and than at 800): nothing falls under
    // its end.
    void aNarrowColumnKeepsItsLastLines()
    {
        QWidget window;
        window.resize(800, 600);
        QString words;
        for (int i = 0; i < 120; ++i)
            words += QStringLiteral("کلمه ");
        auto *text = new QLabel(words);
        text->setWordWrap(true);
        MyExpandLayout *a = section(QStringLiteral("A"));
        QWidget *frame = MyScaffold::getAddEditUi({}, {text, a}, &window, QStringLiteral("افزودن"));
        frame->resize(window.size());
        window.show();
        QCoreApplication::processEvents();
        // Widened: the column narrows from 720 to 640 and its text takes more lines.
        window.resize(1280, 900);
        frame->resize(window.size());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        auto *column = frame->findChild<QWidget *>(QStringLiteral("formColumn"));
        QVERIFY(column);
        QCOMPARE(column->width(), SectionLayout::formColumnWidth(1280));
        // The height must be what the layout needs at this very width. One kept from the earlier,
        // wider column would be too small for the rewrapped text and would cut off the section at
        // the end.
        QCOMPARE(column->height(), column->layout()->totalHeightForWidth(column->width()));
        QVERIFY(a->geometry().bottom() < column->height());
    }

    // A child marked as wide (a document's line table) takes the window's width less its
    // margins; the fields before and after it keep the one column, in their order.
    void aWideChildTakesTheWindowWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280") << QSize(1280, 900);
        QTest::newRow("800") << QSize(800, 600);
    }
    void aWideChildTakesTheWindowWidth()
    {
        QFETCH(QSize, size);
        QWidget window;
        window.resize(size);
        auto *before = new QLabel(QStringLiteral("پیش"));
        auto *table = new QWidget;
        table->setMinimumHeight(40);
        auto *after = new QLabel(QStringLiteral("پس"));
        MyScaffold::fillWindowWidth(table);
        QWidget *frame = MyScaffold::getAddEditUi({}, {before, table, after}, &window, QStringLiteral("افزودن"));
        frame->resize(window.size());
        window.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const int column = SectionLayout::formColumnWidth(size.width());
        QCOMPARE(table->width(), size.width() - 2 * SectionLayout::formMargin);
        // On a wide window the table is wider than the column. The second half admits a window in
        // which the column already reaches the margins, where the two widths agree.
        QVERIFY(table->width() > column || size.width() <= column + 2 * SectionLayout::formMargin);
        QCOMPARE(before->parentWidget()->width(), column);
        QCOMPARE(after->parentWidget()->width(), column);
        // The wide child splits the fields into two columns of equal width, one above it and one
        // below.
        QVERIFY(before->parentWidget() != after->parentWidget());
        // The widgets compared have different parents, so their positions are first mapped into
        // the frame's coordinates.
        const auto top = [frame](QWidget *w) { return w->mapTo(frame, QPoint(0, 0)).y(); };
        QVERIFY(top(before) < top(table));
        QVERIFY(top(table) + table->height() <= top(after));
    }

    void recordViewRows()
    {
        using SectionLayout::Child;
        // The first flag marks a section and the second one that wants a row of its own; x is a
        // plain child.
        const Child s{true, false}, single{true, true}, x{false, false};
        auto order = SectionLayout::recordViewOrder({s, s, s});
        QCOMPARE(order.size(), 2);
        QCOMPARE(order[0].indexes, (QList<int>{0, 1}));
        QCOMPARE(order[1].indexes, (QList<int>{2}));
        // Plain children come first: x gets row 0, and the sections on either side of it close up
        // into one pair.
        order = SectionLayout::recordViewOrder({s, x, s});
        QCOMPARE(order[0].indexes, QList<int>{1});
        QCOMPARE(order[1].indexes, (QList<int>{0, 2}));
        // A single section keeps its place and interrupts the pairing, so its neighbours stay
        // alone: {0}, {1}, {2}, with no width limit on the middle row.
        order = SectionLayout::recordViewOrder({s, single, s});
        QCOMPARE(order.size(), 3);
        QVERIFY(order[1].unbounded && order[1].indexes == QList<int>{1});
        // For an editor the result is a flat sequence without rows: plain children first, then the
        // sections in their given order.
        QCOMPARE(SectionLayout::addEditOrder({s, x, s}), (QList<int>{1, 0, 2}));
    }

    void escAsksBeforeLeaving()
    {
        MyNavi navi;
        navi.resize(800, 600);
        navi.show();
        navi.push(new QWidget);
        auto *page = new QWidget;
        auto *field = new QLabel(QStringLiteral("input"));
        QWidget *frame = MyScaffold::getAddEditUi({}, {field}, page, QStringLiteral("ویرایش چک"));
        frame->resize(800, 600);
        navi.push(page);
        QCOMPARE(navi.depth(), 2);
        // With true the question is put before anything closes. With false, at the end of this
        // test, the page goes at once and no dialog appears.
        MyScaffold::askForClose(frame, true);
        MyPopupDialog *dialog = MyPopup::topmost();
        QVERIFY(dialog);
        QPushButton *cancel = nullptr, *yes = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("لغو"))
                cancel = b;
            if (b->text() == QStringLiteral("بله"))
                yes = b;
        }
        QVERIFY(cancel && yes);
        cancel->click();
        QTest::qWait(20);
        QCOMPARE(navi.depth(), 2);
        MyScaffold::askForClose(frame, true);
        QVERIFY(MyPopup::topmost());
        for (QPushButton *b : MyPopup::topmost()->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("بله"))
                b->click();
        QTRY_COMPARE(navi.depth(), 1);

        auto *page2 = new QWidget;
        QWidget *frame2 = MyScaffold::getAddEditUi({}, {}, page2, QStringLiteral("ویرایش"));
        navi.push(page2);
        MyScaffold::askForClose(frame2, false);
        QCOMPARE(navi.depth(), 1);
        QVERIFY(!MyPopup::topmost());
    }

    void ctrlSSaves()
    {
        int saved = 0;
        QWidget window;
        QWidget *frame = MyScaffold::getAddEditUi([&] { ++saved; }, {}, &window, QStringLiteral("افزودن"));
        frame->resize(400, 300);
        window.show();
        // Waits for activation but goes on without it, since the result is ignored; the key press
        // below is sent to the frame itself.
        QVERIFY(QTest::qWaitForWindowActive(&window) || true);
        frame->setFocus();
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saved, 1);
    }

    void pullDownSynchronises()
    {
        bool running = false;
        int starts = 0;
        // Plays a synchronisation that takes 150 ms. The running state is set inside the handler
        // and cleared by a timer, so the event loop has to turn before the end is seen.
        Sync::setStartHandler([&] {
            ++starts;
            Sync::setRunning(true);
            QTimer::singleShot(150, [] { Sync::setRunning(false); });
        });
        int refreshed = 0;
        QWidget window;
        MyScaffold::ViewOptions o;
        o.onRefresh = [&] { ++refreshed; };
        auto *frame = static_cast<ScaffoldFrame *>(
            MyScaffold::getViewUi({}, {new QLabel(QStringLiteral("x"))}, &window, QStringLiteral("اطلاعات"), o));
        frame->pullToRefresh();
        QCOMPARE(starts, 1);
        // The refresh belongs to the end of the run, so right after the pull it must not have been
        // called yet.
        QCOMPARE(refreshed, 0);
        QTRY_COMPARE(refreshed, 1);
        // The handler holds references to this test's locals but is stored outside it, so it must
        // be removed before they go out of scope.
        Sync::setStartHandler({});
        Q_UNUSED(running);
    }

    void recordViewWithoutOptions()
    {
        QWidget window;
        QWidget *frame = MyScaffold::getViewUi({}, {section(QStringLiteral("A"))}, &window, QStringLiteral("اطلاعات"));
        QVERIFY(!frame->findChild<QWidget *>(QStringLiteral("rowPicture")));
        QVERIFY(!frame->findChild<QWidget *>(QStringLiteral("editButton")));
        QVERIFY(!frame->findChild<QWidget *>(QStringLiteral("bottomBar")));
        MyScaffold::ViewOptions o;
        o.right_fun = [] {};
        QWidget *full =
            MyScaffold::getViewUi([] {}, {section(QStringLiteral("A"))}, &window, QStringLiteral("اطلاعات"), o);
        QVERIFY(full->findChild<QWidget *>(QStringLiteral("editButton")));
        QVERIFY(full->findChild<QWidget *>(QStringLiteral("bottomBar")));
    }

    void expandSection()
    {
        QList<bool> states;
        MyExpandLayout::Options o;
        o.initialStateOpen = false;
        o.manage_color = true;
        o.radios = 6;
        o.onExpansionChanged = [&](bool open) { states << open; };
        QList<QWidget *> kids{new QLabel(QStringLiteral("1")), new QLabel(QStringLiteral("2")),
                              new QLabel(QStringLiteral("3"))};
        MyExpandLayout s(kids, QStringLiteral("بخش"), o);
        s.show();
        QVERIFY(!kids[0]->isVisible());
        QTest::mouseClick(s.header(), Qt::LeftButton);
        // The callback reports the new state within the click, while the child may become visible
        // later, hence the plain comparison here and the polling one below.
        QCOMPARE(states, QList<bool>{true});
        QTRY_VERIFY(kids[0]->isVisible());
        // Backgrounds alternate by index, so children 0 and 2 agree and child 1 differs.
        QCOMPARE(s.childBackground(0), s.childBackground(2));
        QVERIFY(s.childBackground(1) != s.childBackground(0));
        // The content's corner radius is one less than the section's own: 6 gives 5.
        QCOMPARE(s.contentRadius(), 5.0);
    }

    void clipRectAnimates()
    {
        auto *child = new QLabel(QStringLiteral("accounts"));
        child->setFixedHeight(80);
        QWidget host;
        host.resize(200, 200);
        // Declared after host, so it is destroyed first and leaves the host's child list. In the
        // other order the host would try to delete an object that lives on the stack.
        AnimatedClipRect clip(child, false, &host);
        host.show();
        QCOMPARE(clip.height(), 0);
        clip.setOpen(true);
        QTRY_COMPARE_WITH_TIMEOUT(clip.height(), 80, 1000);
        QElapsedTimer t;
        t.start();
        clip.setOpen(false);
        // At this point the height must lie strictly between both ends, and the whole close must
        // take at least 400 ms, so a jump straight to 0 fails.
        QTest::qWait(250);
        QVERIFY(clip.height() > 0 && clip.height() < 80); // half-way through the slower close
        QTRY_COMPARE_WITH_TIMEOUT(clip.height(), 0, 2000);
        QVERIFY(t.elapsed() >= 400);
    }

    // In a layout, an open section of wrapped text is whole in the first layout pass, before
    // any event runs, and follows the width it is given.
    void clipFollowsWidth()
    {
        QWidget host;
        auto *col = new QVBoxLayout(&host);
        auto *text = new QLabel(
            QStringLiteral("یک متن بلند که در عرض کم چند سطر می‌شود ").repeated(12));
        text->setWordWrap(true);
        auto *section = new MyExpandLayout({text}, QStringLiteral("بخش"));
        col->addWidget(section);
        col->addStretch(1);
        host.resize(600, 2000);
        host.show();
        auto *clip = section->findChild<AnimatedClipRect *>();
        QVERIFY(clip);
        const int wide = clip->height();
        QVERIFY(wide > 0);
        QCOMPARE(wide, section->content()->heightForWidth(clip->width()));
        QVERIFY(text->geometry().bottom() < wide);
        host.resize(300, 2000);
        // Half the width wraps the text into more lines, so the clip has to grow to the height its
        // content asks for at the new width.
        QTRY_VERIFY(clip->height() > wide);
        QCOMPARE(clip->height(), section->content()->heightForWidth(clip->width()));
        // Closing still animates down to nothing.
        section->toggle();
        QTRY_COMPARE_WITH_TIMEOUT(clip->height(), 0, 2000);
        // Once closed, the content is hidden as well and not merely clipped to nothing; reopening
        // must bring back both its height and its visibility.
        QTRY_VERIFY(!section->content()->isVisible());
        section->toggle();
        QTRY_COMPARE_WITH_TIMEOUT(clip->height(), section->content()->heightForWidth(clip->width()), 2000);
        QVERIFY(section->content()->isVisible());
    }

    // Rows added to a section's child after it was laid out (and taken away again) give the
    // section their height: none is pressed onto another.
    void clipFollowsContent()
    {
        QWidget host;
        auto *col = new QVBoxLayout(&host);
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->addWidget(new QLabel(QStringLiteral("ردیف")));
        auto *section = new MyExpandLayout({rows}, QStringLiteral("بخش"));
        col->addWidget(section);
        col->addStretch(1);
        host.resize(400, 1500);
        host.show();
        auto *clip = section->findChild<AnimatedClipRect *>();
        QVERIFY(clip);
        QTRY_VERIFY(clip->height() > 0);
        const int one = clip->height();
        QList<QLabel *> added;
        for (int i = 0; i < 6; ++i) {
            added << new QLabel(QStringLiteral("ردیف ") + QString::number(i));
            rowsLayout->addWidget(added.last());
        }
        QTRY_VERIFY(clip->height() > one);
        QTRY_COMPARE(section->content()->height(), clip->height());
        QVERIFY(rows->height() >= rows->sizeHint().height());
        // QRect::bottom() is top + height - 1, so a row placed directly under another has a top
        // one greater than that bottom. A row pressed onto its neighbour would start higher and
        // fail.
        for (int i = 1; i < added.size(); ++i)
            QVERIFY(added[i]->geometry().top() >= added[i - 1]->geometry().bottom());
        // Deleting a widget also takes it out of its layout, so the section has to shrink back to
        // the height of one row.
        qDeleteAll(added);
        QTRY_COMPARE(clip->height(), one);
    }

    // A text inside a section given a new text of more lines (and fewer again) gives the section
    // its new height at once: no height measured before the change is kept.
    void clipFollowsRewrappedText()
    {
        QWidget host;
        auto *col = new QVBoxLayout(&host);
        auto *text = new QLabel(QStringLiteral("یک سطر"));
        text->setWordWrap(true);
        auto *section = new MyExpandLayout({text}, QStringLiteral("بخش"));
        col->addWidget(section);
        col->addStretch(1);
        host.resize(300, 2000);
        host.show();
        auto *clip = section->findChild<AnimatedClipRect *>();
        QVERIFY(clip);
        QTRY_VERIFY(clip->height() > 0);
        const int one = clip->height();
        QCOMPARE(clip->sizeHint().height(), one);
        text->setText(
            QStringLiteral("یک متن بلند که در عرض کم چند سطر می‌شود ").repeated(10));
        QTRY_VERIFY(clip->height() > 2 * one);
        QCOMPARE(clip->height(), section->content()->heightForWidth(clip->width()));
        QVERIFY(text->geometry().bottom() < clip->height());
        text->setText(QStringLiteral("یک سطر"));
        QTRY_COMPARE(clip->height(), one);
        // Asked directly as well, because a height remembered for this same width would still
        // carry the long text's value.
        QCOMPARE(clip->heightForWidth(clip->width()), one);
    }
};

QTEST_MAIN(TestKitFrames)
#include "tst_kitframes.moc"
