// A box opened by the kit is the box the bare Qt calls give: its margins as asked, and the
// style's spacing wherever none is asked (not 0), on its host or on none.
#include "ui/Boxes.h"

#include <QFrame>
#include <QtTest>

class TestBoxes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there.
    void opened_data();
    void opened();
    void named_data();
    void named();
};

void TestBoxes::opened_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<int>("spacing"); // -1: none asked
    // A negative number stands for no request because 0 is a spacing that can really be asked for.
    QTest::newRow("column, style's spacing") << true << true << -1;
    QTest::newRow("column, spacing 0") << true << true << 0;
    QTest::newRow("column without host") << true << false << 4;
    QTest::newRow("row, style's spacing") << false << true << -1;
    QTest::newRow("row without host, style's spacing") << false << false << -1;
    QTest::newRow("row, spacing 10") << false << true << 10;
}

void TestBoxes::opened()
{
    QFETCH(bool, vertical);
    QFETCH(bool, hosted);
    QFETCH(int, spacing);
    const QMargins margins(1, 2, 3, 4);
    // For example -1 becomes an empty optional, while 0 becomes an optional holding 0, which
    // counts as asked in the tests below.
    const std::optional<int> asked = spacing < 0 ? std::nullopt : std::optional<int>(spacing);
    // A widget holds one layout at a time, so the box under test and the bare one need a host
    // each.
    QWidget host, bareHost;
    QWidget *on = hosted ? &host : nullptr;
    QBoxLayout *box = vertical ? static_cast<QBoxLayout *>(Boxes::column(on, margins, asked))
                               : static_cast<QBoxLayout *>(Boxes::row(on, margins, asked));
    // The casts give both branches one type; a conditional cannot join a pointer to QVBoxLayout
    // with one to QHBoxLayout.
    QBoxLayout *bare = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(hosted ? &bareHost : nullptr))
                                : static_cast<QBoxLayout *>(new QHBoxLayout(hosted ? &bareHost : nullptr));
    QCOMPARE(box->direction(), bare->direction());
    QCOMPARE(box->contentsMargins(), margins);
    // Without a host this expects null: the box must not attach itself to anything.
    QCOMPARE(box->parentWidget(), on);
    if (hosted)
        QCOMPARE(host.layout(), box);
    if (asked) {
        QCOMPARE(box->spacing(), spacing);
    } else {
        // The style's spacing differs between platforms, so it is compared with the bare layout's
        // and not with a fixed number.
        QCOMPARE(box->spacing(), bare->spacing());
        QVERIFY(bare->spacing() != 0); // else the case could not tell a spacing of 0 from the style's
    }
    // A hosted layout is deleted along with its widget. One without a host has no owner, so it is
    // deleted here.
    if (!hosted) {
        delete box;
        delete bare;
    }
}

void TestBoxes::named_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("spacing");
    QTest::newRow("column, style's spacing") << true << -1;
    QTest::newRow("column, spacing 6") << true << 6;
    QTest::newRow("row, style's spacing") << false << -1;
    QTest::newRow("row, spacing 0") << false << 0;
}

void TestBoxes::named()
{
    QFETCH(bool, vertical);
    QFETCH(int, spacing);
    const QMargins margins(8, 0, 8, 8);
    const std::optional<int> asked = spacing < 0 ? std::nullopt : std::optional<int>(spacing);
    // Gives the bare layout a parent of the same type as the made widget, so that both take their
    // spacing from the style in the same way.
    QFrame bareFrame;
    QBoxLayout *bare = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(&bareFrame))
                                : static_cast<QBoxLayout *>(new QHBoxLayout(&bareFrame));
    QFrame *frame = nullptr;
    QBoxLayout *box = nullptr;
    if (vertical) {
        // Each branch has its own result, so the widget and box pointers are copied out before it
        // goes out of scope.
        auto made = Boxes::namedColumn<QFrame>(QStringLiteral("speedPanel"), margins, asked);
        frame = made.widget;
        box = made.box;
    } else {
        auto made = Boxes::namedRow<QFrame>(QStringLiteral("speedPanel"), margins, asked);
        frame = made.widget;
        box = made.box;
    }
    QCOMPARE(frame->objectName(), QStringLiteral("speedPanel"));
    // No parent means that the caller owns the widget.
    QCOMPARE(frame->parentWidget(), nullptr);
    QCOMPARE(frame->layout(), box);
    QCOMPARE(box->direction(), vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    QCOMPARE(box->contentsMargins(), margins);
    // With -1 the expected value is the bare layout's spacing; with 0 or 6 it is that number.
    QCOMPARE(box->spacing(), asked ? spacing : bare->spacing());
    // Deletes the box too, since it is the frame's layout. The bare layout goes with its own frame
    // on the stack.
    delete frame;
}

QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
