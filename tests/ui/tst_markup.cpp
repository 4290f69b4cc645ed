/*
 * Checks how tagged text is split into pieces, how those pieces become fonts and colours, and how
 * a text widget and a row painter then measure and draw them. The early tests compare strings and
 * lists of pieces; the later ones build widgets or paint into images and look at sizes and pixels.
 * Heights are worked out by hand as lines × line factor × font size, while widths and drawings are
 * mostly compared with a second text built another way, so few numbers depend on the font in use.
 * The last tests cover what is rewritten before showing: minus signs, digits and overlong texts.
 */
#include "core/G.h"
#include "core/Markup.h"
#include "core/TextDisplay.h"
#include "ui/MarkupPainter.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QPainter>
#include <QGlyphRun>
#include <QTextLayout>
#include <QtTest>

#include <cmath>

using Markup::Struct;
using Segs = QList<Struct>;
// Makes the list of pieces a type QVariant can hold, so that it can be a column of test data and
// be fetched again in split().
Q_DECLARE_METATYPE(Segs)

static Struct seg(const QString &t, const QStringList &tags = {}) { return Struct{t, tags}; }
// Tags are kept in a piece's list with their angle brackets. The closing form has two slashes,
// <//bold>, so ordinary HTML such as </a> closes nothing here.
static const QString B = QStringLiteral("<bold>");
static const QString R = QStringLiteral("<red>");

// What a text shows on a white background at its current size.
static QImage grabOnWhite(MyText &t)
{
    // Without this the widget leaves its background unpainted and the white set below would not be
    // used. The grab is in device pixels, so the tests that count rows in it rely on one device
    // pixel per widget pixel.
    t.setAutoFillBackground(true);
    QPalette pal = t.palette();
    pal.setColor(QPalette::Window, Qt::white);
    t.setPalette(pal);
    return t.grab().toImage();
}

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. All
// tests share one process, so those that change the font step, the theme id, the application's
// font or the Persian digits setting put it back for the tests after them.
class TestMarkup : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Segs>("expected");
        QTest::newRow("plain around bold") << "a<bold>b<//bold>c" << Segs{seg("a"), seg("b", {B}), seg("c")};
        // A piece lists its tags from the outermost to the innermost, so y has bold before red.
        // The order matters, since the lists are compared element by element.
        QTest::newRow("nesting") << "<bold>x <red>y<//red> z<//bold>"
                                 << Segs{seg("x ", {B}), seg("y", {B, R}), seg(" z", {B})};
        // The outer closing tag comes before any for red, so red is no pair: its opening tag stays
        // in the text, in a piece of its own that is still bold.
        QTest::newRow("early close keeps inner tag literal")
            << "<bold>a <red>b<//bold>" << Segs{seg("a ", {B}), seg("<red>b", {B})};
        QTest::newRow("no end") << "<red>no end" << Segs{seg("<red>no end")};
        // The first closing tag ends the outer bold. The inner opening tag, already in force,
        // disappears from the text, giving "a b", and the second closing tag has nothing left to
        // close and is shown as typed.
        QTest::newRow("same tag nested closes early")
            << "<bold>a <bold>b<//bold> c<//bold>" << Segs{seg("a b", {B}), seg(" c"), seg("<//bold>")};
        // Two closing tags in a row leave no empty piece between them: after b the next piece is
        // c, with only bold still open.
        QTest::newRow("pairs ending together") << "<bold><red>a<green>b<//green><//red>c<//bold>"
                                               << Segs{seg("a", {B, R}), seg("b", {B, R, "<green>"}), seg("c", {B})};
        QTest::newRow("pairs ending together, then outer text")
            << "<bold><red>a<//red><//bold>z<red>y<//red>" << Segs{seg("a", {B, R}), seg("z"), seg("y", {R})};
        // Splitting does not ask whether a tag has a style. Any name with its closing tag makes a
        // pair, and the name is handed on in the piece's list.
        QTest::newRow("unknown tag") << "<note>q<//note> <bold>r<//bold>"
                                     << Segs{seg("q", {"<note>"}), seg(" "), seg("r", {B})};
        // Once a "<" finds no closing partner, everything from it to the end is one plain piece,
        // so even the well-formed bold pair after it stays literal.
        QTest::newRow("less-than in text") << "x < y <bold>z<//bold>" << Segs{seg("x "), seg("< y <bold>z<//bold>")};
        QTest::newRow("empty") << "" << Segs{};
        // A pair with nothing inside still gives a piece with empty text, whereas an empty string,
        // in the row above, gives no piece at all.
        QTest::newRow("empty pair") << "<bold><//bold>x" << Segs{seg("", {B}), seg("x")};
        QTest::newRow("no closing bracket") << "a <bold" << Segs{seg("a "), seg("<bold")};
        QTest::newRow("empty tag pair") << "<bold>a<//bold><x<//>" << Segs{seg("a", {B}), seg("<x<//>")};
        // 255 letters and two brackets make 257 characters, which is too long for a tag even
        // though its closing partner is there. The bold pair before it keeps its style.
        QTest::newRow("tag of 257 characters is text")
            << "<bold>a<//bold><" + QString(255, 'n') + "><//" + QString(255, 'n') + ">"
            << Segs{seg("a", {B}), seg("<" + QString(255, 'n') + "><//" + QString(255, 'n') + ">")};
    }

    void deepNestingIsBounded()
    {
        // Forty pairs, one inside the other: the 32 outer ones are styled, the rest is text.
        QString open, close;
        // The tags are collected from the outside in, t1 first, while the closing tags are
        // prepended so that t40 closes first. That makes every pair properly nested, and only the
        // depth limit can leave one unstyled.
        QStringList tags;
        for (int i = 1; i <= 40; ++i) {
            open += QStringLiteral("<t%1>").arg(i);
            close.prepend(QStringLiteral("<//t%1>").arg(i));
            tags << QStringLiteral("<t%1>").arg(i);
        }
        const Segs got = Markup::split_text(open + B + "x<//bold>" + close);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].tags, tags.mid(0, 32));
        // Pairs t33 to t40 and the bold one inside them are past the limit, so their opening and
        // closing tags appear as typed around the x. Only t1 to t32 vanish from the text and move
        // into the tag list.
        QCOMPARE(got[0].text, open.mid(open.indexOf("<t33>")) + B + "x<//bold>" + close.left(close.indexOf("<//t32>")));
    }

    void manyPairsAndDeepTextsFinish()
    {
        // What once took seconds to minutes on the window's thread: every piece still comes out.
        QString pairs;
        // Even numbers are bold and odd ones red, so neighbours never share a tag and cannot be
        // merged. 32000 pairs must therefore give 32000 pieces, the last being 31999 in red.
        for (int i = 0; i < 32000; ++i)
            pairs += (i % 2 ? R : B) + QString::number(i) + (i % 2 ? "<//red>" : "<//bold>");
        const Segs got = Markup::split_text(pairs);
        QCOMPARE(got.size(), 32000);
        QCOMPARE(got.last(), seg("31999", {R}));

        // The opposite shape: 20000 pairs inside one another instead of side by side. It must come
        // back as one piece holding 32 tags, without running out of stack or slowing down with the
        // depth.
        QString deep;
        for (int i = 0; i < 20000; ++i)
            deep += QStringLiteral("<n%1>").arg(i);
        deep += B + "x<//bold>";
        for (int i = 19999; i >= 0; --i)
            deep += QStringLiteral("<//n%1>").arg(i);
        const Segs nested = Markup::split_text(deep);
        QCOMPARE(nested.size(), 1);
        QCOMPARE(nested[0].tags.size(), 32);
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(Segs, expected);
        QCOMPARE(Markup::split_text(text), expected);
    }

    void helpers()
    {
        // Only a complete opening tag counts: an unfinished "<b" and a lone closing tag do not,
        // while <green> does even though nothing closes it.
        QVERIFY(!Markup::haveTag(""));
        QVERIFY(!Markup::haveTag("a<b"));
        QVERIFY(!Markup::haveTag("x<//bold>"));
        QVERIFY(Markup::haveTag("x<green>"));
        QCOMPARE(Markup::getEndTag(""), QStringLiteral("<//>"));
        QCOMPARE(Markup::getFirstTag("abc"), QString());
    }

    void fontSizes_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("small");
        // The sizes follow a factor on 15: step 3 gives 0.8 × 15 = 12, step 10 gives 1.2 × 15 =
        // 18. Step 7 gives the same as 5. The small size is two thirds of the base, so 12 becomes
        // 8 and 13.5 becomes 9.
        QTest::newRow("3") << 3 << 12.0 << 8.0;
        QTest::newRow("4") << 4 << 13.5 << 9.0;
        QTest::newRow("5") << 5 << 15.0 << 10.0;
        QTest::newRow("7 like 5") << 7 << 15.0 << 10.0;
        QTest::newRow("10") << 10 << 18.0 << 12.0;
    }
    void fontSizes()
    {
        QFETCH(int, step);
        QFETCH(double, base);
        QFETCH(double, small);
        TextDisplay::setFontSizeStep(step);
        MyText t(QStringLiteral("<small>s<//small><larg>L<//larg>"));
        QCOMPARE(t.baseStyle().size, base);
        QCOMPARE(Markup::styleFor(t.baseStyle(), {"<small>"}).size, small);
        // The same 22.5 is expected in every row: unlike the small size, the large one does not
        // move with the step.
        QCOMPARE(Markup::styleFor(t.baseStyle(), {"<larg>"}).size, 22.5);
        // Rebuilding applies the factor to the given size again, never to the last result.
        t.rebuild();
        t.rebuild();
        QCOMPARE(t.baseStyle().size, base);
        // The step is shared by the whole program, and later tests count on a size of 20 giving
        // lines of exactly 30 pixels.
        TextDisplay::setFontSizeStep(5);
    }

    void styles()
    {
        MyText::Options o;
        o.bold = true;
        o.very_bold = true;
        MyText t(QStringLiteral("x"), o);
        // With both options set the heavier one wins. The tag below then replaces this weight with
        // 600, although that is lighter than the base, so a tag sets a weight and does not add to
        // it.
        QCOMPARE(t.baseStyle().weight, 900);
        const auto s = Markup::styleFor(t.baseStyle(), {"<bold>", "<gold>"});
        QCOMPARE(s.color, QColor(205, 127, 50));
        QCOMPARE(s.weight, 600);
    }

    void dataIsPlainText()
    {
        // A name from data with HTML in it is shown as its characters, also inside markup.
        MyText plain(QStringLiteral("<img src=x> <a href='y'>l</a>"));
        // Nothing in this text is closed with two slashes, so it is not markup. The plain format
        // keeps QLabel from detecting and rendering the HTML itself.
        QCOMPARE(plain.textFormat(), Qt::PlainText);
        MyText marked(QStringLiteral("<bold><img src=x><//bold>"));
        QVERIFY(marked.isMarkup());
        QCOMPARE(marked.textFormat(), Qt::PlainText);
        QCOMPARE(marked.text(), QStringLiteral("<img src=x>"));
        // A selectable one is a document, with the piece's text escaped in it.
        MyText::Options selectable;
        selectable.selectable = true;
        MyText chosen(QStringLiteral("<bold><img src=x><//bold>"), selectable);
        QCOMPARE(chosen.textFormat(), Qt::RichText);
        QVERIFY(!chosen.text().contains(QStringLiteral("<img")));
        QVERIFY(chosen.text().contains(QStringLiteral("&lt;img src=x&gt;")));
    }

    // A marked-up text is laid out as its pieces' fonts make it: a bold, larger piece is wider
    // than the same characters in the base font, and its line is taller in proportion.
    void markedPiecesTakeTheirOwnRoom()
    {
        MyText::Options o;
        o.size = 20;
        o.maxLines = 1;
        MyText plain(QStringLiteral("۱۲۳۴۵ تومان"), o);
        MyText marked(QStringLiteral("<bold><larg>۱۲۳۴۵<//larg><//bold> تومان"), o);
        // Both show the same characters, so any difference in width below comes from the fonts of
        // the pieces alone.
        QCOMPARE(marked.text(), plain.text());
        QVERIFY(marked.sizeHint().width() > plain.sizeHint().width());
        QVERIFY(marked.sizeHint().height() >= plain.sizeHint().height());
        o.maxLines = 0;
        MyText wrapped(QStringLiteral("<bold>یک<//bold>\nدو"), o);
        // Each line takes 30 pixels at size 20, whether a piece in it is bold or not, so two lines
        // take 60.
        QCOMPARE(wrapped.heightForWidth(300), 2 * 30);
    }

    // Wrapped, a text is at least as wide as its widest word, in plain text and in pieces; kept
    // on one line, at least as wide as that line.
    void narrowestIsTheWidestWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widestWord");
        QTest::newRow("plain") << "یک بلندترین دو"
                               << "بلندترین";
        QTest::newRow("marked") << "یک <bold>بلندترین<//bold> دو"
                                << "<bold>بلندترین<//bold>";
        QTest::newRow("lines") << "یک\nبلندترین دو"
                               << "بلندترین";
    }
    void narrowestIsTheWidestWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, widestWord);
        MyText::Options o;
        o.size = 20;
        MyText whole(text, o), word(widestWord, o);
        QVERIFY(whole.wordWrap());
        // The word is measured by a widget of its own with the same options, so margins count on
        // both sides. One pixel is allowed for rounding.
        QVERIFY(qAbs(whole.minimumSizeHint().width() - word.minimumSizeHint().width()) <= 1);
        if (text.contains(QLatin1Char('\n')))
            return;
        o.maxLines = 1;
        MyText one(text, o);
        QVERIFY(!one.wordWrap());
        QCOMPARE(one.minimumSizeHint().width(), one.sizeHint().width());
        // The 20 pixels show that the whole line sets the limit here: a widget still answering
        // with its widest word would match the word within about a pixel.
        QVERIFY(one.minimumSizeHint().width() > word.minimumSizeHint().width() + 20);
    }

    // Past its last allowed line a text is cut: nothing of the rest is drawn over the lines
    // shown, with or without the mark that more follows.
    void cutLinesDrawOnlyTheirOwn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("overflow");
        QTest::newRow("plain, cut") << "اول\nدوم\nسوم سوم سوم\nچهارم" << int(Qt::ElideNone);
        QTest::newRow("plain, marked cut") << "اول\nدوم\nسوم سوم سوم\nچهارم" << int(Qt::ElideLeft);
        QTest::newRow("marked-up, cut") << "<bold>اول<//bold>\nدوم\nسوم سوم سوم\nچهارم" << int(Qt::ElideNone);
    }
    void cutLinesDrawOnlyTheirOwn()
    {
        QFETCH(QString, text);
        QFETCH(int, overflow);
        MyText::Options o;
        o.size = 20;
        o.maxLines = 2;
        o.color = QColor(Qt::black);
        o.overflow = Qt::TextElideMode(overflow);
        const auto draw = [&o](const QString &t) {
            MyText label(t, o);
            // Two lines of 30 pixels fill this height exactly, so anything drawn from the third
            // line on would have to land on the first two.
            label.resize(300, 60);
            return grabOnWhite(label);
        };
        const QImage cut = draw(text);
        // The text's own first two lines, drawn with the same options, serve as the model. They
        // fit the limit, so no mark is added to them.
        const QImage firstTwo = draw(text.section(QLatin1Char('\n'), 0, 1));
        // The first line's box is the same; without the mark so is the second's.
        QCOMPARE(cut.copy(0, 0, 300, 30), firstTwo.copy(0, 0, 300, 30));
        // With no mark the whole picture must equal the model, pixel for pixel. With one, the
        // second line must differ, or the reader would not learn that text is missing.
        if (overflow == int(Qt::ElideNone))
            QCOMPARE(cut, firstTwo);
        else
            QVERIFY(cut != firstTwo);
    }

    void plainLineHeight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << "سلام" << 1.5 << 0 << 1;
        QTest::newRow("two lines, 1.5") << "اول\nدوم" << 1.5 << 0 << 2;
        QTest::newRow("two lines, 3") << "اول\nدوم" << 3.0 << 0 << 2;
        // Four lines cut to two give 2 × 1.5 × 20 = 60 pixels. A maxLines of 0, as in the other
        // rows, cuts nothing.
        QTest::newRow("four lines, at most two") << "۱\n۲\n۳\n۴" << 1.5 << 2 << 2;
        QTest::newRow("empty takes a line") << "" << 1.5 << 0 << 1;
    }
    void plainLineHeight()
    {
        QFETCH(QString, text);
        QFETCH(double, height);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        MyText::Options o;
        o.size = 20;
        o.height = height;
        o.maxLines = maxLines;
        MyText t(text, o);
        QCOMPARE(t.font().wordSpacing(), height); // a plain text sets its words apart
        QVERIFY(t.hasHeightForWidth());
        // The width of 400 leaves room for each line unwrapped, so only the line breaks in the
        // text count. The preferred height must agree with it, or a layout would get two different
        // answers.
        QCOMPARE(t.heightForWidth(400), int(std::ceil(lines * height * 20)));
        QCOMPARE(t.sizeHint().height(), int(std::ceil(lines * height * 20)));
    }

    // A row painter lays each text out once and paints it again from there: what it paints must
    // still follow the colour, the rectangle and the application's font of every call.
    void rowTextsFollowTheirStyleAndPlace()
    {
        struct Ink
        {
            QRect box;
            QRgb darkest = qRgb(255, 255, 255);
        };
        const auto paintInk = [](const QRect &rect, const QColor &color,
                                 const QString &text = QStringLiteral("Kestrova <bold>42<//bold>")) {
            // The image is larger than the rectangles painted in it, so ink that strays outside is
            // seen and not lost: even the one moved by 20, 10 ends at 220 × 40.
            QImage img(240, 80, QImage::Format_RGB32);
            img.fill(Qt::white);
            {
                // The painter lives in a block of its own so that painting has ended before the
                // pixels are read.
                QPainter p(&img);
                Markup::Style st;
                st.size = 16;
                st.weight = 400;
                st.color = color;
                MarkupPainter::paint(&p, rect, text, st);
            }
            Ink ink;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 200) {
                        // Uniting with the still empty box gives just this pixel, so the first hit
                        // needs no special case. Pixels of grey 200 and above, the faint edges of
                        // letters, are left out.
                        ink.box |= QRect(x, y, 1, 1);
                        if (qGray(img.pixel(x, y)) < qGray(ink.darkest))
                            ink.darkest = img.pixel(x, y);
                    }
            return ink;
        };
        const QRect wide(0, 0, 200, 30);
        const Ink red = paintInk(wide, Qt::red);
        QVERIFY(!red.box.isEmpty());
        QVERIFY(wide.contains(red.box));
        QVERIFY(qRed(red.darkest) > 150 && qBlue(red.darkest) < 100);
        QCOMPARE(paintInk(wide, Qt::red).box, red.box); // painted again alike

        // Same text and place, other colour: a layout kept from the red call must not bring its
        // colour along, and must not move.
        const Ink blue = paintInk(wide, Qt::blue);
        QVERIFY(qBlue(blue.darkest) > 150 && qRed(blue.darkest) < 100);
        QCOMPARE(blue.box, red.box);

        // Right to left: the text starts at the rectangle's right edge, beside a row's picture,
        // also in a rectangle much wider than the text; a Persian text alike.
        QVERIFY(red.box.right() >= wide.right() - 3);
        // The ink has to begin past a third of the width, at more than 66 of 200. This rules out
        // text stretched or spread across the rectangle, which would reach the right edge as well.
        QVERIFY(red.box.left() > wide.width() / 3);
        const Ink persian = paintInk(wide, Qt::red, QStringLiteral("مریم کاظمی"));
        QVERIFY(persian.box.right() >= wide.right() - 3);
        QVERIFY(persian.box.left() > wide.width() / 3);

        // Cut at the rectangle's edge, in the middle of its height.
        QVERIFY(red.box.right() > 40);
        const Ink narrow = paintInk(QRect(0, 0, 40, 30), Qt::red);
        QVERIFY(!narrow.box.isEmpty());
        QVERIFY(narrow.box.right() < 40);
        const Ink tall = paintInk(QRect(0, 0, 200, 70), Qt::red);
        QVERIFY(std::abs(tall.box.center().y() - 35) <= 2);
        QVERIFY(std::abs(red.box.center().y() - 15) <= 2);
        const Ink moved = paintInk(QRect(20, 10, 200, 30), Qt::red);
        // Moving the rectangle must move the ink by just as much, so a kept layout may not hold
        // the place it was first painted at.
        QCOMPARE(moved.box, red.box.translated(20, 10));

        // A marked piece takes the colour of the theme it is painted in.
        const QString marked = QStringLiteral("<red>Kestrova<//red>");
        // The theme id is global. It is put back before the checks, since a failing QVERIFY leaves
        // the function at once and would leave the other theme behind.
        const int theme = G::selected_theme_id;
        G::selected_theme_id = 0;
        const QRgb lightRed = paintInk(wide, Qt::black, marked).darkest;
        G::selected_theme_id = 1;
        const QRgb darkRed = paintInk(wide, Qt::black, marked).darkest;
        G::selected_theme_id = theme;
        QVERIFY(qRed(lightRed) > qGreen(lightRed) + 60);
        QVERIFY(qRed(darkRed) > qGreen(darkRed) + 60);
        // Both are clearly red, but the one of theme 1 holds at least 40 more green, a paler red.
        // Equal values would mean that the colour of the first theme had been kept with the
        // layout.
        QVERIFY(qGreen(darkRed) > qGreen(lightRed) + 40);

        // A larger application font lays the text out anew.
        const QFont before = QApplication::font();
        QFont larger = before;
        // pointSizeF() is -1 for a font whose size was set in pixels, so doubling it would give an
        // invalid size; 20 is used then.
        larger.setPointSizeF(before.pointSizeF() > 0 ? before.pointSizeF() * 2 : 20);
        larger.setFamily(QStringLiteral("DejaVu Sans Mono"));
        QApplication::setFont(larger);
        const Ink mono = paintInk(wide, Qt::red);
        QApplication::setFont(before);
        QVERIFY(mono.box.width() != red.box.width());
        // Back under the first font the text must return to its first box, so the layout made for
        // the other font must not be used either.
        QCOMPARE(paintInk(wide, Qt::red).box, red.box);
    }

    void plainLinesArePaintedAtTheirHeight()
    {
        MyText::Options o;
        o.size = 20;
        o.height = 3;
        o.color = QColor(Qt::black);
        MyText t(QStringLiteral("اول\nدوم"), o);
        // The height is asked from the widget itself: two lines × 3 × 20 = 120, so the first line
        // owns rows 0 to 59 and the second 60 to 119.
        t.resize(200, t.heightForWidth(200));
        QCOMPARE(t.height(), 120);
        const QImage img = grabOnWhite(t);
        // Each line's ink stands in the middle of its own 60 pixels.
        auto inked = [&img](int from, int to) {
            for (int y = from; y < to; ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        // The line centres are at rows 30 and 90, and each must have ink within 20 rows of its
        // centre. The strips checked below, at the top, around the border at 60 and at the bottom,
        // must stay empty, which text set at the top or bottom of its line would break.
        QVERIFY(inked(10, 50));
        QVERIFY(inked(70, 110));
        QVERIFY(!inked(0, 8));
        QVERIFY(!inked(54, 66));
        QVERIFY(!inked(112, 120));

        MyText marked(QStringLiteral("<bold>x y<//bold>"), o);
        QCOMPARE(marked.font().wordSpacing(), 0.0); // marked-up pieces keep the font's own
    }

    // A height asked for once is remembered, and asked again after anything that shapes the
    // text changed it is that of a text built that way from the start.
    void heightFollowsChanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("change");
        // Two texts, one plain and one marked, times five changes make ten rows; the row's name is
        // taken from whether the text starts with a tag.
        for (const QString &text :
             {QStringLiteral("یک دو سه چهار پنج شش هفت هشت"), QStringLiteral("<bold>۱۲۳<//bold> تومان یک دو سه چهار")})
            for (const QString &change : {QStringLiteral("text"), QStringLiteral("margins"), QStringLiteral("wrap"),
                                          QStringLiteral("font"), QStringLiteral("line height")})
                QTest::newRow(qPrintable(
                    (text.startsWith(QLatin1Char('<')) ? QStringLiteral("marked, ") : QStringLiteral("plain, "))
                    + change))
                    << text << change;
    }
    void heightFollowsChanges()
    {
        QFETCH(QString, text);
        QFETCH(QString, change);
        MyText::Options o;
        o.size = 16;
        const QString longer = text + QStringLiteral(" نه ده یازده دوازده سیزده چهارده پانزده شانزده");
        const auto apply = [&](MyText &t) {
            if (change == QLatin1String("text"))
                t.setText(longer);
            else if (change == QLatin1String("margins"))
                t.setContentsMargins(30, 20, 30, 20);
            else if (change == QLatin1String("wrap"))
                t.setWordWrap(false);
            else if (change == QLatin1String("font")) {
                QFont f = t.font();
                f.setPixelSize(30);
                t.setFont(f);
            } else {
                MyText::Options taller = o;
                taller.height = 3;
                t.setOptions(taller);
            }
        };
        MyText t(text, o);
        t.setWordWrap(true);
        // Asked before the change, so that there is an old answer that could wrongly be given
        // again. The narrow width makes the text wrap, so each change has a height to alter.
        const int before = t.heightForWidth(120);
        QCOMPARE(t.heightForWidth(120), before);
        apply(t);
        // This one is changed before its height is ever asked, so it cannot hold an old answer and
        // shows what the first must now give.
        MyText fresh(text, o);
        fresh.setWordWrap(true);
        apply(fresh);
        QCOMPARE(t.heightForWidth(120), fresh.heightForWidth(120));
        // Equal heights alone would also pass if the change did nothing to either widget, so the
        // direction is checked too: one line is lower, the other changes make the text taller.
        if (change == QLatin1String("wrap"))
            QVERIFY(t.heightForWidth(120) < before); // on one line
        else if (change != QLatin1String("font") || !t.isMarkup()) // marked pieces carry their own size
            QVERIFY(t.heightForWidth(120) > before);
    }

    void signedNumbersKeepTheirMinus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // U+2066 and U+2069 open and close a left-to-right isolate: what is between them is laid
        // out on its own, whatever the direction around it.
        const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
        QTest::newRow("amount") << "-235,000 تومان" << lri + "-235,000" + pdi + " تومان";
        QTest::newRow("persian digits") << "مانده: -۱٬۵۰۰"
                                        << "مانده: " + lri + "-۱٬۵۰۰" + pdi;
        QTest::newRow("decimal, in brackets") << "(-0.5)"
                                              << "(" + lri + "-0.5" + pdi + ")";
        // A comma belongs to the number only when a digit follows it, as in -235,000. Here a space
        // follows, so the isolate closes after -12.
        QTest::newRow("separator at the end stays out") << "-12, 3" << lri + "-12" + pdi + ", 3";
        QTest::newRow("two") << "-1 و -2" << lri + "-1" + pdi + " و " + lri + "-2" + pdi;
        // A minus right after a digit or a letter joins two parts and is no sign, so this row and
        // AB-12 stay as they are. So does a minus with a space after it, as in the date row.
        QTest::newRow("range") << "10-20"
                               << "10-20";
        QTest::newRow("date and time") << "1405/09/25 - 10:00"
                                       << "1405/09/25 - 10:00";
        QTest::newRow("code") << "AB-12"
                              << "AB-12";
        QTest::newRow("lone minus") << "- تومان"
                                    << "- تومان";
        // A number already wrapped is not wrapped twice, so a text may pass through this step
        // again unchanged.
        QTest::newRow("already isolated") << lri + "-5" + pdi << lri + "-5" + pdi;
        QTest::newRow("none") << "235,000"
                              << "235,000";
    }
    void signedNumbersKeepTheirMinus()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TextDisplay::isolateSignedNumbers(text), shown);
        QCOMPARE(MyText(text).shownPlainText(), shown);
        // Laid out right to left, the minus stands left of the digits it belongs to.
        const qsizetype minus = shown.indexOf(QLatin1Char('-'));
        // Only rows whose first minus was isolated go on to the layout: a digit follows it and the
        // opening mark stands right before it. The others have no sign whose place could be
        // checked.
        if (minus < 0 || !shown.at(minus + 1).isDigit() || minus == 0 || shown.at(minus - 1) != QChar(0x2066))
            return;
        QTextLayout layout(shown, QApplication::font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough to keep the whole text on one line, since only a single line is created and
        // measured.
        line.setLineWidth(1000);
        layout.endLayout();
        const auto box = [&line](qsizetype from, qsizetype length) {
            QRectF r;
            for (const QGlyphRun &run : line.glyphRuns(int(from), int(length)))
                r |= run.boundingRect();
            return r;
        };
        const QRectF sign = box(minus, 1), digits = box(minus + 1, 1);
        // An empty box lies at 0, so without this check missing glyphs could pass the comparison
        // below.
        QVERIFY(!sign.isEmpty() && !digits.isEmpty());
        QVERIFY2(sign.right() <= digits.left() + 0.5,
                 qPrintable(QStringLiteral("%1 %2").arg(sign.right()).arg(digits.left())));
    }

    void cutAndDigits()
    {
        MyText::Options o;
        // Seven letters are cut to five and three dots are added, so the result may be longer than
        // the limit. Exactly five stay whole, and a marked-up text is not cut at all.
        o.max_lenght = 5;
        QCOMPARE(MyText("abcdefg", o).shownPlainText(), QStringLiteral("abcde..."));
        QCOMPARE(MyText("abcde", o).shownPlainText(), QStringLiteral("abcde"));
        MyText marked("<bold>abcdefg<//bold>", o);
        QCOMPARE(marked.segments().first().text, QStringLiteral("abcdefg"));

        // The switch also turns the comma in the number into the Persian thousands separator. The
        // showOnlyEng option overrules it for one text, and even turns a Persian 3 into a Latin
        // one.
        TextDisplay::setPersianDigits(true);
        QCOMPARE(MyText("12,5").shownPlainText(), QStringLiteral("۱۲٬۵"));
        MyText::Options en;
        en.showOnlyEng = true;
        QCOMPARE(MyText(QStringLiteral("12,5 ۳"), en).shownPlainText(), QStringLiteral("12,5 3"));
        TextDisplay::setPersianDigits(false);
        QCOMPARE(MyText("12,5").shownPlainText(), QStringLiteral("12,5"));
    }
};

QTEST_MAIN(TestMarkup)
#include "tst_markup.moc"
