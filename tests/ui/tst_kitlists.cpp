#include "core/G.h"
#include "core/EmojiList.h"
#include "core/KitRules.h"
#include "core/MyColors.h"
#include "core/TextDisplay.h"
#include "ui/DraggableTable.h"
#include "ui/MyGrid.h"
#include "ui/MyGridTitleBar.h"
#include "ui/MyList.h"
#include "ui/MyTableRow.h"
#include "ui/MyTag.h"
#include "ui/MyTagSelector.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/PaintedTable.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QToolButton>
#include <QtTest>

namespace {

// A line of a two-column table, as a view's half of an 800 px window gives it: the table
// laid into that width as the view's column does, whatever the line would rather take.
struct Laid
{
    std::unique_ptr<QWidget> holder;
    QWidget *value = nullptr;
};
Laid layInto(int width, const QString &value)
{
    Laid l{std::make_unique<QWidget>()};
    QWidget *table =
        MyTableRow::myTable({PageLook::tableLine(QStringLiteral("قیمت (هر ساعت)"), value)}, l.holder.get());
    l.holder->resize(width, 300);
    l.holder->show();
    table->setGeometry(0, 0, width, table->heightForWidth(width));
    QCoreApplication::processEvents();
    l.value = table->findChild<QWidget *>(QStringLiteral("value"));
    return l;
}

// A plain line (its value a label of the table's own) laid into that width.
Laid layPlainInto(int width, const QString &value)
{
    Laid l{std::make_unique<QWidget>()};
    auto row = std::make_shared<MyTableRow>();
    row->title = QStringLiteral("مبلغ");
    row->value = value;
    QWidget *table = MyTableRow::myTable({row}, l.holder.get());
    l.holder->resize(width, 300);
    l.holder->show();
    table->setGeometry(0, 0, width, table->heightForWidth(width));
    QCoreApplication::processEvents();
    l.value = table->findChild<QWidget *>(QStringLiteral("value"));
    return l;
}

// The painted table's picture, and the columns of line `index` holding anything but its background.
QImage painted(PaintedTable &t)
{
    QImage image(t.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    t.render(&image);
    return image;
}
QList<int> inkColumns(const QImage &image, const QRect &line, const QColor &background)
{
    QList<int> columns;
    for (int x = line.left(); x <= line.right(); ++x)
        for (int y = line.top(); y <= line.bottom(); ++y)
            if (image.pixel(x, y) != background.rgb()) {
                columns << x;
                break;
            }
    return columns;
}

// A widget's own painting, without any background.
QImage picture(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The columns of a widget's own painting that hold ink (drawn without any background).
QList<int> inkColumns(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0) {
                columns << x;
                break;
            }
    return columns;
}

} // namespace

// The paged list, table rows, the draggable table and the tags.
class TestKitLists : public QObject
{
    Q_OBJECT

    static QStringList rows(int n)
    {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << QStringLiteral("row %1").arg(i);
        return l;
    }

private slots:
    void counterAndMore_data()
    {
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("total"); // -1: none
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("more");
        QTest::newRow("none") << 50 << -1 << "50" << false;
        QTest::newRow("50 of 230") << 50 << 230 << "50 از 230" << true;
        QTest::newRow("all") << 230 << 230 << "230" << false;
        QTest::newRow("total below") << 50 << 20 << "50" << false;
        QTest::newRow("empty") << 0 << -1 << "0" << false;
    }
    void counterAndMore()
    {
        QFETCH(int, loaded);
        QFETCH(int, total);
        QFETCH(QString, counter);
        QFETCH(bool, more);
        QStringListModel model(rows(loaded));
        int asked = 0;
        MyList::Options o;
        if (total >= 0)
            o.totalCount = total;
        o.onLoadMore = [&] { ++asked; };
        MyListTextDelegate delegate(56);
        MyList list(&model, &delegate, o);
        list.resize(400, 600);
        list.show();
        QCOMPARE(list.counter()->text(), counter);
        QCOMPARE(list.moreButton()->isVisible(), more);
        if (more) {
            list.moreButton()->click();
            QCOMPARE(asked, 1);
            model.setStringList(rows(total));
            QCOMPARE(list.counter()->text(), QString::number(total));
            QVERIFY(!list.moreButton()->isVisible());
        }
    }

    void moreNeedsLoader()
    {
        QStringListModel model(rows(10));
        MyList::Options o;
        o.totalCount = 100;
        MyList list(&model, nullptr, o);
        list.show();
        QVERIFY(!list.moreButton()->isVisible());
        QCOMPARE(list.counter()->text(), QStringLiteral("10 از 100"));
    }

    void toTopButton()
    {
        QVERIFY(!KitRules::showToTop(100));
        QVERIFY(KitRules::showToTop(100.5));
        QStringListModel model(rows(500));
        MyListTextDelegate delegate(56);
        MyList list(&model, &delegate, {});
        list.resize(400, 600);
        list.show();
        QScrollBar *bar = list.view()->verticalScrollBar();
        bar->setValue(100);
        QVERIFY(!list.toTopShown());
        bar->setValue(101);
        QVERIFY(list.toTopShown());
        list.toTopButton()->click();
        QTRY_COMPARE(bar->value(), 0);
        QVERIFY(!list.toTopShown());
    }

    void tableRowBackgrounds()
    {
        auto a = std::make_shared<MyTableRow>();
        a->title = QStringLiteral("a");
        a->value = QStringLiteral("1");
        auto b = std::make_shared<MyTableRow>(*a);
        auto c = std::make_shared<MyTableRow>(*a);
        QWidget *table = MyTableRow::myTable({a, b, MyTableRow::divider(), c, a});
        const QList<MyTableLine *> lines = table->findChildren<MyTableLine *>();
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0]->background(), MyColors::bg_light());
        QCOMPARE(lines[1]->background(), MyColors::bg_gray());
        QCOMPARE(lines[3]->background(), MyColors::bg_gray()); // position 3, after the separator at 2
        QCOMPARE(lines[4]->background(), MyColors::bg_light()); // a again: its first position
        delete table;
        auto d = std::make_shared<MyTableRow>(*a);
        QWidget *t2 = MyTableRow::myTable({a, MyTableRow::divider(), d});
        QCOMPARE(t2->findChildren<MyTableLine *>()[2]->background(), MyColors::bg_light());
        delete t2;
    }

    void doubleTapCopiesWithoutMarkup()
    {
        auto r = std::make_shared<MyTableRow>();
        r->title = QStringLiteral("مبلغ");
        r->value = QStringLiteral("<bold>1,200<//bold> تومان");
        r->valueWidget = new QLabel(QStringLiteral("shown"));
        int taps = 0;
        r->onClick = [&] { ++taps; };
        QWidget *table = MyTableRow::myTable({r});
        table->show();
        MyTableLine *line = table->findChild<MyTableLine *>();
        QApplication::clipboard()->clear();
        QTest::mouseDClick(line, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1,200 تومان"));
        QTest::mouseClick(line, Qt::LeftButton);
        QCOMPARE(taps, 1);
        delete table;

        auto w = std::make_shared<MyTableRow>();
        w->valueWidget = new QLabel(QStringLiteral("only a control"));
        QWidget *t2 = MyTableRow::myTable({w});
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseDClick(t2->findChild<MyTableLine *>(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        delete t2;
    }

    void longAmountShownWhole_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("23 digits") << QStringLiteral("99,999,999,999,999,999,999,999");
        QTest::newRow("18 digits") << QStringLiteral("999,999,999,999,999,999");
        QTest::newRow("Persian digits") << QStringLiteral("۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹");
    }
    void longAmountShownWhole()
    {
        QFETCH(QString, amount);
        const QString shown = QStringLiteral("<bold>") + amount + QStringLiteral("<//bold> تومان ");
        const Laid l = layInto(384, shown);
        QVERIFY(l.value);
        auto *text = qobject_cast<MyText *>(l.value);
        QVERIFY(text);
        // The lines it needs fit in the height the line gave it.
        QVERIFY2(text->heightForWidth(text->width()) <= text->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(text->heightForWidth(text->width())).arg(text->height())));
        // Every glyph inside its margins: nothing runs past either edge.
        const QList<int> ink = inkColumns(text);
        QVERIFY(!ink.isEmpty());
        const QMargins m = text->contentsMargins();
        QVERIFY2(
            ink.first() >= m.left() - 1 && ink.last() <= text->width() - m.right(),
            qPrintable(QStringLiteral("ink from %1 to %2 in %3").arg(ink.first()).arg(ink.last()).arg(text->width())));
        // It broke after a group separator, into more lines than the amount and its unit take.
        const Laid wide = layInto(1400, shown);
        QVERIFY(text->height() > wide.value->height());

        // Given room, the amount stays on one line with its unit, as any short value does.
        auto *alone = new MyText(shown, MyText::Options{});
        alone->setWordWrap(true);
        alone->setContentsMargins(8, 2, 8, 2);
        QCOMPARE(wide.value->height(), alone->heightForWidth(wide.value->width()));
        delete alone;
    }

    void shortAmountKeepsItsLine()
    {
        const QString shown = QStringLiteral("<bold>1,200<//bold> تومان ");
        const Laid l = layInto(384, shown);
        auto *plain = new MyText(shown, MyText::Options{});
        plain->setWordWrap(true);
        plain->setContentsMargins(8, 2, 8, 2);
        QCOMPARE(l.value->height(), plain->heightForWidth(l.value->width()));
        QCOMPARE(l.value->sizeHint(), plain->sizeHint());
        QCOMPARE(l.value->minimumSizeHint(), plain->minimumSizeHint());
        QCOMPARE(inkColumns(l.value), [&] {
            plain->resize(l.value->size());
            return inkColumns(plain);
        }());
        delete plain;
    }

    void longPlainValueShownWhole_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("latin");
        QTest::newRow("23 digits") << QStringLiteral("99,999,999,999,999,999,999,999 تومان") << true;
        QTest::newRow("Persian digits") << QStringLiteral("۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹ تومان") << false;
        QTest::newRow("number alone") << QStringLiteral("99,999,999,999,999,999,999,999") << true;
        QTest::newRow("marked up") << QStringLiteral("<b>99,999,999,999,999,999,999,999</b> تومان") << true;
        QTest::newRow("marked up, joined to its unit")
            << QStringLiteral("<font color=\"#c00\">99,999,999,999,999,999,999,999</font>&nbsp;تومان") << true;
    }
    // A value of the table's own label, plain or marked up: its label breaks a long amount
    // between digit groups and grows, as a text control's value does.
    void longPlainValueShownWhole()
    {
        QFETCH(QString, amount);
        const Laid l = layPlainInto(220, amount);
        QVERIFY(l.value);
        QVERIFY2(l.value->heightForWidth(l.value->width()) <= l.value->height(),
                 qPrintable(
                     QStringLiteral("%1 > %2").arg(l.value->heightForWidth(l.value->width())).arg(l.value->height())));
        const QList<int> ink = inkColumns(l.value);
        QVERIFY(!ink.isEmpty());
        const QMargins m = l.value->contentsMargins();
        QVERIFY2(ink.first() >= m.left() - 1 && ink.last() <= l.value->width() - m.right(),
                 qPrintable(
                     QStringLiteral("ink from %1 to %2 in %3").arg(ink.first()).arg(ink.last()).arg(l.value->width())));
        const Laid wide = layPlainInto(1400, amount);
        QVERIFY(l.value->height() > wide.value->height());
        // Drawn as the label draws the text free to break only after its group separators (with
        // Persian digits such a label wants more lines than that height: only the lines and
        // the ink above are compared).
        QFETCH(bool, latin);
        if (!latin)
            return;
        static const QRegularExpression group(QStringLiteral("(\\d[,\\x{066C}])(?=\\d)"));
        QLabel broken(QString(amount).replace(group, QStringLiteral("\\1\u200B")));
        broken.setTextFormat(amount.contains(u'<') || amount.contains(u'&') ? Qt::RichText : Qt::PlainText);
        broken.setWordWrap(true);
        broken.setContentsMargins(8, 2, 8, 2);
        broken.setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        broken.setLayoutDirection(Qt::RightToLeft);
        broken.setPalette(l.value->palette());
        broken.setFont(l.value->font());
        broken.resize(l.value->size());
        QCOMPARE(picture(l.value), picture(&broken));
    }

    void shortPlainValueKeepsItsLine_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("width");
        QTest::newRow("plain") << QStringLiteral("1,200 تومان") << 300;
        QTest::newRow("marked up") << QStringLiteral("<b>1,200</b> تومان") << 300;
        // A number that fits a line of its own goes to the next line whole.
        QTest::newRow("marked up, on two lines")
            << QStringLiteral("<b>مانده حساب این شخص</b> 999,999,999,999 تومان") << 220;
    }
    // A short value, plain or marked up, is drawn by the label as before.
    void shortPlainValueKeepsItsLine()
    {
        QFETCH(QString, shown);
        QFETCH(int, width);
        const Laid l = layPlainInto(width, shown);
        QLabel plain(shown);
        plain.setTextFormat(shown.contains(u'<') ? Qt::RichText : Qt::PlainText);
        plain.setWordWrap(true);
        plain.setContentsMargins(8, 2, 8, 2);
        plain.setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        plain.setLayoutDirection(Qt::RightToLeft);
        plain.setPalette(l.value->palette());
        plain.setFont(l.value->font());
        plain.resize(l.value->size());
        QCOMPARE(l.value->height(), plain.heightForWidth(l.value->width()));
        QCOMPARE(inkColumns(l.value), inkColumns(&plain));
    }

    // A value written left to right (a phone number, a date) starts at the right of its column
    // as a Persian one does, beside its title.
    void leftToRightValueStartsAtTheRight_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::newRow("phone") << QStringLiteral("09121234567");
        QTest::newRow("date") << QStringLiteral("1405/09/21 - 18:10:00");
        QTest::newRow("Persian") << QStringLiteral("مریم کاظمی");
    }
    void leftToRightValueStartsAtTheRight()
    {
        QFETCH(QString, shown);
        const Laid l = layPlainInto(600, shown);
        const QList<int> ink = inkColumns(l.value);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.last() >= l.value->width() - l.value->contentsMargins().right() - 4,
                 qPrintable(QStringLiteral("ink ends at %1 of %2").arg(ink.last()).arg(l.value->width())));
    }

    void paintedTableLongValue_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("23 digits") << QStringLiteral("<bold>99,999,999,999,999,999,999,999<//bold> تومان");
        QTest::newRow("Persian digits") << QStringLiteral("<bold>۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹<//bold> ریال");
    }
    // A painted line whose value is a long amount grows by the lines it breaks into between
    // its digit groups, every letter inside the value's place; the short lines around it keep
    // their one line and their look.
    void paintedTableLongValue()
    {
        QFETCH(QString, amount);
        const auto row = [](const QString &title, const QString &value) {
            auto r = std::make_shared<MyTableRow>();
            r->title = title;
            r->value = value;
            return r;
        };
        const MyTableRow::Ptr shortRow = row(QStringLiteral("تعداد"), QStringLiteral("<bold>1,200<//bold> عدد"));
        PaintedTable table({shortRow, row(QStringLiteral("مبلغ"), amount), row(QStringLiteral("تاریخ"), "1405/09/24")});
        const int width = 260;
        table.resize(width, table.heightForWidth(width));
        const int one = table.lineHeight();
        QCOMPARE(table.lineRect(0), QRect(0, 0, width, one));
        const QRect tall = table.lineRect(1);
        QVERIFY2(tall.height() >= 2 * one - 4, qPrintable(QString::number(tall.height())));
        QCOMPARE(table.lineRect(2), QRect(0, tall.bottom() + 1, width, one));
        QCOMPARE(table.heightForWidth(width), 2 * one + tall.height());
        QCOMPARE(table.lineAt(QPoint(10, tall.bottom())), 1);
        QCOMPARE(table.lineAt(QPoint(10, tall.bottom() + 1)), 2);

        const QImage image = painted(table);
        // The value's half: every letter between its padding, on its first line and its last.
        const QRect value(0, tall.top(), width / 2, tall.height());
        const QList<int> ink = inkColumns(image, value, table.lineBackground(1));
        QVERIFY(!ink.isEmpty());
        // Inside its padding and short of it: a line cut at the value's edge would reach it.
        QVERIFY2(ink.first() > 9 && ink.last() < width / 2 - 8,
                 qPrintable(QStringLiteral("ink from %1 to %2").arg(ink.first()).arg(ink.last())));
        QVERIFY(!inkColumns(image, QRect(0, tall.top(), width / 2, one - 2), table.lineBackground(1)).isEmpty());
        QVERIFY(!inkColumns(image, QRect(0, tall.bottom() - one + 3, width / 2, one - 4), table.lineBackground(1))
                     .isEmpty());
        // Wide enough, it is one line again.
        QCOMPARE(table.heightForWidth(1400), 3 * one);

        // The short line is drawn as in a table of short lines alone.
        PaintedTable alone({shortRow});
        alone.resize(width, alone.heightForWidth(width));
        QCOMPARE(alone.height(), one);
        QCOMPARE(painted(alone), painted(table).copy(0, 0, width, one));
    }

    void titleWidth()
    {
        auto r = std::make_shared<MyTableRow>();
        r->title = QStringLiteral("a");
        r->value = QStringLiteral("b");
        r->titleWidth = 120;
        QWidget *t = MyTableRow::myTable({r});
        t->resize(600, 40);
        t->show();
        QCOMPARE(t->findChild<QLabel *>(QStringLiteral("title"))->width(), 120);
        delete t;
    }

    void reorderRule()
    {
        QCOMPARE(KitRules::reorderOnDrop(2, 4), std::make_optional(std::make_pair(1, 3)));
        QVERIFY(!KitRules::reorderOnDrop(1, 1));
        QVERIFY(!KitRules::reorderOnDrop(3, std::nullopt));
    }

    void draggableTable()
    {
        QList<std::pair<int, int>> calls;
        QList<DraggableTableRow> lines;
        for (int i = 0; i < 7; ++i) {
            DraggableTableRow r;
            r.cells = {new QLabel(QStringLiteral("c%1").arg(i)), new QLabel(QStringLiteral("d%1").arg(i))};
            r.draggable = i > 0 && i < 6; // header and a total line stay
            r.label = QStringLiteral("line %1").arg(i);
            lines << r;
        }
        DraggableTable table(lines, {}, [&](int from, int to) { calls << std::make_pair(from, to); });
        table.resize(400, 400);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));

        // Drive it with the pointer: a long press on line 2, then release over line 4.
        QWidget *cell = lines[2].cells[0];
        QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_COMPARE(table.draggedIndex(), std::optional<int>(2));
        QWidget *target = lines[4].cells[0];
        const QPoint over = cell->mapFromGlobal(target->mapToGlobal(QPoint(3, 3)));
        QMouseEvent move(QEvent::MouseMove, over, cell->mapToGlobal(over), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(cell, &move);
        QCOMPARE(table.hoveredIndex(), std::optional<int>(4));
        QVERIFY(table.placeholderShownBefore(4));
        QTest::mouseRelease(cell, Qt::LeftButton, {}, over);
        QCOMPARE(calls, (QList<std::pair<int, int>>{{1, 3}}));
        QVERIFY(!table.draggedIndex() && !table.hoveredIndex());

        // Over itself, over the header or outside: nothing.
        for (std::optional<int> where : {std::optional<int>(3), std::optional<int>(0), std::optional<int>()}) {
            table.startDrag(3);
            table.hover(where);
            QVERIFY(!table.placeholderShownBefore(0) && !table.placeholderShownBefore(3));
            table.endDrag();
        }
        QCOMPARE(calls.size(), 1);
        table.startDrag(0); // the header cannot be picked up
        QVERIFY(!table.draggedIndex());

        // A short press is a tap.
        QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::qWait(100);
        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::qWait(450);
        QVERIFY(!table.draggedIndex());
    }

    void gridTile_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line, no shortcut") << "بدون خط تیره"
                                               << "" << 1;
        QTest::newRow("two dashes, F5") << "یک-دو-سه"
                                        << "F5" << 3;
    }
    void gridTile()
    {
        QFETCH(QString, description);
        QFETCH(QString, shortcut);
        QFETCH(int, lines);
        int taps = 0;
        MyGrid tile(QStringLiteral("خرید جدید"), description, QStringLiteral("buy"), shortcut, MyColors::green(),
                    [&] { ++taps; });
        tile.resize(260, 90);
        tile.show();
        QCOMPARE(tile.descriptionLabel()->text().split(QLatin1Char('\n')).size(), lines);
        QCOMPARE(bool(tile.shortcutBadge()), !shortcut.isEmpty());
        if (tile.shortcutBadge()) {
            QWidget *badge = tile.shortcutBadge();
            QVERIFY(badge->isVisible());
            const auto texts = badge->findChildren<QLabel *>();
            QVERIFY(std::any_of(texts.begin(), texts.end(), [&](QLabel *l) { return l->text() == shortcut; }));
            QCOMPARE(texts.size(), 2); // the key and the keyboard glyph
            // Top-left corner of the card, whatever the direction.
            QVERIFY(badge->geometry().left() < 10 && badge->geometry().top() < 10);
        }
        QTest::mouseClick(&tile, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void gridTileFollowsTheDisplayChoices()
    {
        TextDisplay::setFontSizeStep(10);
        TextDisplay::setPersianDigits(true);
        MyGrid tile(QStringLiteral("خرید 2"), QStringLiteral("ثبت 3"), QStringLiteral("buy"), QStringLiteral("F4"),
                    MyColors::green(), [] {});
        TextDisplay::setFontSizeStep(5);
        TextDisplay::setPersianDigits(false);
        const QList<MyText *> texts = tile.findChildren<MyText *>();
        auto find = [&texts](const QString &shown) -> MyText * {
            for (MyText *t : texts)
                if (t->text() == shown)
                    return t;
            return nullptr;
        };
        QVERIFY(find(QStringLiteral("خرید ۲")));
        QCOMPARE(find(QStringLiteral("خرید ۲"))->font().pixelSize(), 19); // 16 at the largest step
        QVERIFY(find(QStringLiteral("ثبت ۳")));
        QVERIFY(find(QStringLiteral("F4"))); // the key keeps its Latin digit
    }

    void gridTitleBarStartsAtTheRight()
    {
        QWidget page;
        page.setLayoutDirection(Qt::RightToLeft);
        auto *picture = new QLabel(QStringLiteral("pic"));
        picture->setFixedSize(56, 56);
        auto *body = new QLabel(QStringLiteral("نام کالا"));
        auto *trailing = new QToolButton;
        trailing->setFixedSize(24, 24);
        auto *bar = new MyGridTitleBar(MyColors::bg_gray(), picture, body, trailing, &page);
        bar->resize(400, 68);
        page.resize(400, 68);
        page.show();
        QCOMPARE(bar->height(), 68);
        QVERIFY(picture->geometry().left() > body->geometry().left());
        QVERIFY(body->geometry().left() > trailing->geometry().left());
        QCOMPARE(picture->geometry().right(), 400 - 1 - 6);
    }

    void tags()
    {
        // A compact chip is only tinted with its colour, so its text follows the page under the
        // tint: dark text on the light theme's page, light text on the dark one.
        MyTag::Options compact;
        compact.type = 2;
        for (int theme : {0, 1})
            for (const char *colour : {"#000000", "#FFFFFF"}) {
                G::selected_theme_id = theme;
                compact.bg_color = QColor(QString::fromLatin1(colour));
                QCOMPARE(MyTag(QStringLiteral("x"), compact).textColor(),
                         theme == 0 ? MyColors::text_always_black() : MyColors::text_always_white());
            }
        G::selected_theme_id = 0;
        MyTag::Options none;
        none.type = 3;
        QCOMPARE(MyTag(QStringLiteral("x"), none).sizeHint(), QSize(0, 0));
        MyTag plain(QStringLiteral("x"));
        QVERIFY(plain.closeButton());
        plain.closeButton()->click(); // does nothing without a handler

        QList<Tags> list{{1, QStringLiteral("a"), false, QString()},
                         {2, QStringLiteral("b"), true, QStringLiteral("🍎")}};
        MyTagSelector sel(&list, {}, false, false);
        sel.show();
        QCOMPARE(sel.chips().size(), 2);
        QVERIFY(!sel.chips()[0]->emojiBox());
        QVERIFY(sel.chips()[1]->emojiBox());
        QTest::mouseClick(sel.chips()[0], Qt::LeftButton);
        QVERIFY(list[0].isSelected);
        QTRY_COMPARE(sel.chips().size(), 2);
        QTest::mouseClick(sel.chips()[0], Qt::LeftButton);
        QVERIFY(!list[0].isSelected);

        QList<Tags> empty;
        MyTagSelector searching(&empty, {}, true, true);
        searching.show();
        QVERIFY(searching.notFoundLine()->isVisible());
        QVERIFY(!searching.addButton());
    }

    // The chip's long press (the tag's own menu) is also reached by a right click and by the
    // menu key; none of them is taken for a tap.
    void tagMenuWithoutALongPress_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("long press") << QStringLiteral("long press");
        QTest::newRow("right click") << QStringLiteral("right click");
        QTest::newRow("menu key") << QStringLiteral("menu key");
    }
    void tagMenuWithoutALongPress()
    {
        QFETCH(QString, how);
        int taps = 0, menus = 0;
        MyTag::Options o;
        o.showCloseIcon = false;
        o.onTagPressed = [&taps] { ++taps; };
        o.onTagLongPressed = [&menus] { ++menus; };
        QWidget window;
        window.resize(200, 80);
        auto *chip = new MyTag(QStringLiteral("برچسب"), o, &window);
        chip->move(20, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint at = chip->rect().center();
        if (how == QStringLiteral("long press")) {
            QTest::mousePress(chip, Qt::LeftButton, {}, at);
            QTRY_COMPARE(menus, 1);
            QTest::mouseRelease(chip, Qt::LeftButton, {}, at);
        } else if (how == QStringLiteral("right click")) {
            // Through the window, as the system's click comes: Qt makes the context menu event.
            QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, chip->mapTo(&window, at));
        } else {
            chip->setFocus();
            QContextMenuEvent key(QContextMenuEvent::Keyboard, at, chip->mapToGlobal(at));
            QApplication::sendEvent(chip, &key);
            QVERIFY(key.isAccepted());
        }
        QCOMPARE(menus, 1);
        QCOMPARE(taps, 0);
        // A chip with no menu leaves the event to what holds it.
        MyTag plain(QStringLiteral("x"), MyTag::Options{.showCloseIcon = false});
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
        key.accept();
        QApplication::sendEvent(&plain, &key);
        QVERIFY(!key.isAccepted());
    }

    // A chip whose name carries the program's markup (the cheque chip's bold amount) shows
    // the styled text, never a tag; a plain name from the data is shown as it stands.
    void tagShowsMarkupWithoutItsTags_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const QString amount = QStringLiteral("<bold>1,000,000<//bold> تومان");
        QTest::newRow("selection chip, bold amount") << 1 << false << amount << QStringLiteral("1,000,000 تومان");
        QTest::newRow("selected chip, bold amount") << 1 << true << amount << QStringLiteral("1,000,000 تومان");
        QTest::newRow("compact chip, bold amount") << 2 << false << amount << QStringLiteral("1,000,000 تومان");
        QTest::newRow("compact chip, nested tags")
            << 2 << false << QStringLiteral("<red><bold>بدهکار<//bold><//red> <small>(۲)<//small>")
            << QStringLiteral("بدهکار (۲)");
        QTest::newRow("plain name from data")
            << 1 << false << QStringLiteral("<b>چای</b>") << QStringLiteral("<b>چای</b>");
    }
    void tagShowsMarkupWithoutItsTags()
    {
        QFETCH(int, type);
        QFETCH(bool, selected);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QWidget window;
        window.resize(400, 80);
        auto *chip = new MyTag(name, MyTag::Options{.type = type, .isSelected = selected}, &window);
        chip->move(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *label = chip->findChild<QLabel *>(QStringLiteral("name"));
        QVERIFY(label);
        QCOMPARE(label->text(), shown);
        if (auto *styled = qobject_cast<MyText *>(label)) {
            QVERIFY(styled->isMarkup());
            QVERIFY(!label->text().contains(u'<'));
        } else {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        // The text fits inside the pill.
        QVERIFY(chip->rect().contains(label->geometry()));
        QVERIFY(label->width() >= label->sizeHint().width());
    }
    void emojiList()
    {
        const QByteArray sample =
            "# group: Smileys & Emotion\n"
            "1F600 ; fully-qualified # \xF0\x9F\x98\x80 E1.0 grinning face\n"
            "263A ; unqualified # \xE2\x98\xBA E0.6 smiling face\n"
            "# group: People & Body\n"
            "1F44D 1F3FB ; fully-qualified # \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBB E1.0 thumbs up: light skin tone\n";
        const QList<EmojiEntry> e = EmojiList::parse(sample);
        QCOMPARE(e.size(), 2);
        QCOMPARE(e[0].name, QStringLiteral("grinning face"));
        QCOMPARE(e[0].group, QStringLiteral("Smileys & Emotion"));
        QVERIFY(e[1].skinTone);
        QVERIFY(!EmojiList::load(QStringLiteral("/nonexistent")).isEmpty());
        if (!EmojiList::systemFile().isEmpty())
            QVERIFY(EmojiList::load().size() > 1000);
    }
};

QTEST_MAIN(TestKitLists)
#include "tst_kitlists.moc"
