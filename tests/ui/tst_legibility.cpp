// Every text of every screen in the gallery, in both themes, stands out from what is painted
// behind it: each text widget is rendered in the program's window with its text and without
// it, the pixels that change are the text, and the strongest of them reaches a contrast of
// 4.5 : 1 against the pixel behind it; every icon, 3 : 1; every chip's outline or fill, 3 : 1
// against what lies just outside it. No label cuts its letters: each is rendered again with
// room above and below it, and no ink of its text falls outside its own height.
#include "TestPart.h"
#include "screens/Gallery.h"
#include "ui/MyTag.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

double luminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Measure
{
    double ratio = 1.0;
    int changed = 0;
    QRgb text = 0, behind = 0;
};

// The strongest text pixel against the same pixel without the text.
Measure measure(const QImage &with, const QImage &without)
{
    Measure m;
    const QImage a = with.convertToFormat(QImage::Format_RGB32);
    const QImage b = without.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (ra[x] == rb[x])
                continue;
            ++m.changed;
            const double r = contrast(ra[x], rb[x]);
            if (r > m.ratio) {
                m.ratio = r;
                m.text = ra[x];
                m.behind = rb[x];
            }
        }
    }
    return m;
}

// How a widget's text is taken away for a moment and put back; nothing when it shows none.
struct TextSwap
{
    std::function<void()> hide, restore;
    QString text;
};

// Emoji are pictures in their own colours, not text drawn in a text colour.
bool onlyEmoji(const QString &text)
{
    bool any = false;
    for (const char32_t c : text.toUcs4()) {
        if (c == U' ' || c == 0x200D || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF))
            continue;
        if (!(c >= 0x1F000 || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF)))
            return false;
        any = true;
    }
    return any;
}

std::optional<TextSwap> swapFor(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w)) {
        const QString t = l->text();
        if (t.trimmed().isEmpty() || onlyEmoji(t))
            return std::nullopt;
        return TextSwap{[l] { l->QLabel::setText(QString()); }, [l, t] { l->QLabel::setText(t); }, t};
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        const QString t = b->text();
        if (t.trimmed().isEmpty())
            return std::nullopt;
        return TextSwap{[b] {
                            QSignalBlocker s(b);
                            b->setText(QString());
                        },
                        [b, t] {
                            QSignalBlocker s(b);
                            b->setText(t);
                        },
                        t};
    }
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (e->echoMode() != QLineEdit::Normal)
            return std::nullopt;
        const QString t = e->text();
        if (!t.isEmpty())
            return TextSwap{[e] {
                                QSignalBlocker s(e);
                                e->setText(QString());
                            },
                            [e, t] {
                                QSignalBlocker s(e);
                                e->setText(t);
                            },
                            t};
        const QString p = e->placeholderText();
        if (p.trimmed().isEmpty())
            return std::nullopt;
        return TextSwap{[e] { e->setPlaceholderText(QString()); }, [e, p] { e->setPlaceholderText(p); }, p};
    }
    return std::nullopt;
}

// How a button's icon or a label's picture is taken away for a moment; nothing without one.
// Colour pictures (photos, emoji, the program's logo) keep their own colours and are left out.
std::optional<TextSwap> iconSwapFor(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        const QIcon icon = b->icon();
        if (icon.isNull())
            return std::nullopt;
        return TextSwap{[b] {
                            QSignalBlocker s(b);
                            b->setIcon(QIcon());
                        },
                        [b, icon] {
                            QSignalBlocker s(b);
                            b->setIcon(icon);
                        },
                        QStringLiteral("icon")};
    }
    if (auto *l = qobject_cast<QLabel *>(w)) {
        const QPixmap pixmap = l->pixmap();
        if (pixmap.isNull() || !l->text().isEmpty())
            return std::nullopt;
        return TextSwap{[l] { l->setPixmap(QPixmap()); }, [l, pixmap] { l->setPixmap(pixmap); },
                        QStringLiteral("picture")};
    }
    return std::nullopt;
}

// Whether the picture is drawn in one colour (an icon glyph), not a photo or an emoji.
bool oneColour(const QImage &with, const QImage &without)
{
    const QImage a = with.convertToFormat(QImage::Format_RGB32);
    const QImage b = without.convertToFormat(QImage::Format_RGB32);
    double strongest = 0;
    QRgb ink = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && contrast(a.pixel(x, y), b.pixel(x, y)) > strongest) {
                strongest = contrast(a.pixel(x, y), b.pixel(x, y));
                ink = a.pixel(x, y);
            }
    // The glyph's full-strength pixels share one hue; a photo's do not.
    int off = 0, on = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            ++on;
            const QRgb c = a.pixel(x, y);
            if (std::abs(qRed(c) - qRed(ink)) + std::abs(qGreen(c) - qGreen(ink)) + std::abs(qBlue(c) - qBlue(ink)) > 90
                && contrast(c, b.pixel(x, y)) > strongest * 0.8)
                ++off;
        }
    return on > 0 && off * 10 < on;
}

QString describe(QWidget *w, const QString &text)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            name += QStringLiteral(" in ") + p->objectName();
            break;
        }
    return name + QStringLiteral(" «") + text.left(40) + QStringLiteral("»");
}

QString hex(QRgb c) { return QColor(c).name(); }

// Whether something else (the side menu, a dim layer) lies over the middle of the widget.
bool covered(QWidget *window, QWidget *w, const QRect &inWindow)
{
    QWidget *top = window->childAt(inWindow.center());
    return top && top != w && !w->isAncestorOf(top) && !top->isAncestorOf(w);
}

// How many rows outside [from, to) hold ink: pixels that the text changes
// (faint edge pixels aside), the label rendered with its text and without.
int inkOutside(const QImage &with, const QImage &without, int from, int to)
{
    int rows = 0;
    const QImage a = with.convertToFormat(QImage::Format_ARGB32);
    const QImage b = without.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        if (y >= from && y < to)
            continue;
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x]
                && std::abs(qAlpha(ra[x]) - qAlpha(rb[x])) + std::abs(qGray(ra[x]) - qGray(rb[x])) > 24) {
                ++rows;
                break;
            }
    }
    return rows;
}

// Renders the label `pad` pixels taller at each end, as it would paint with the room, with its
// text and without; gives the rows of its text's ink that its own height cuts off.
int cutRows(QLabel *label, const TextSwap &swap, int pad)
{
    const QRect was = label->geometry();
    const QSize least = label->minimumSize(), most = label->maximumSize();
    label->setMinimumSize(0, 0);
    label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    label->setGeometry(was.adjusted(0, -pad, 0, pad));
    const int grown = label->height() - was.height();
    // Where the label's own rows lie in the taller one: its text moves with its alignment.
    const Qt::Alignment v = label->alignment() & Qt::AlignVertical_Mask;
    const int from = (v & Qt::AlignTop) ? 0 : (v & Qt::AlignBottom) ? grown : grown / 2;
    QImage with(label->size(), QImage::Format_ARGB32_Premultiplied);
    with.fill(Qt::transparent);
    QImage without = with;
    label->render(&with);
    swap.hide();
    label->render(&without);
    swap.restore();
    label->setGeometry(was);
    label->setMinimumSize(least);
    label->setMaximumSize(most);
    label->setGeometry(was);
    return grown > 0 ? inkOutside(with, without, from, from + was.height()) : 0;
}

// Screens with texts still too faint, as "<screen> <theme>"; each goes when it is mended.
const QSet<QString> kKnownFaults = {};
// Screens with icons still too faint, and with letters still cut, the same way.
const QSet<QString> kKnownFaintIcons = {};
const QSet<QString> kKnownCutLetters = {};
const QSet<QString> kKnownFaintChips = {};

// A widget's visible part as shown and without its text (or icon), when it has one to take
// away and is on show, enabled, at least 2 × 2 pixels and not covered. Both are grabs of that
// part of the whole window, parents, neighbours and layers above included, since a widget
// rendered alone can take other colours. Only the part is painted (a grab of the whole window
// for each widget painted every other widget again, half of this test's processor time). The
// two halves come from the same kind of grab: a gradient behind the text can differ by one level
// between a grab of a part and the same pixels cut from a grab of the whole.
struct Seen
{
    QImage with, without;
    QString text;
    bool whole = false; // the widget is seen whole, not cut by the edge of a scroll area
};
std::optional<Seen> seenWithAndWithout(QWidget *window, QWidget *w, std::optional<TextSwap> (*swapOf)(QWidget *))
{
    if (!w->isVisible() || !w->isEnabled() || w->visibleRegion().isEmpty())
        return std::nullopt;
    const std::optional<TextSwap> swap = swapOf(w);
    if (!swap)
        return std::nullopt;
    const QRect seen = w->visibleRegion().boundingRect();
    const QRect r = QRect(w->mapTo(window, seen.topLeft()), seen.size()).intersected(window->rect());
    if (r.width() < 2 || r.height() < 2 || covered(window, w, r))
        return std::nullopt;
    Seen out{window->grab(r).toImage(), {}, swap->text, seen.size() == w->size()};
    swap->hide();
    out.without = window->grab(r).toImage();
    swap->restore();
    return out;
}

// The texts of the entry in front that do not stand out.
QStringList faintTexts(QWidget *window, QWidget *front)
{
    QList<QWidget *> widgets = front->findChildren<QWidget *>();
    widgets.prepend(front);
    QStringList faults;
    for (QWidget *w : widgets) {
        const std::optional<Seen> seen = seenWithAndWithout(window, w, swapFor);
        if (!seen)
            continue;
        const Measure m = measure(seen->with, seen->without);
        // A widget cut by the edge of its scroll area may show only its margin.
        if (m.changed == 0 && seen->whole)
            faults << describe(w, seen->text) + QStringLiteral(": the text is not seen at all");
        else if (m.changed == 0)
            continue;
        else if (m.ratio < 4.5)
            faults
                << describe(w, seen->text)
                       + QStringLiteral(": %1 : 1 (%2 on %3)").arg(m.ratio, 0, 'f', 2).arg(hex(m.text), hex(m.behind));
    }
    return faults;
}

// Icons are read as shapes: their strongest pixel reaches 3 : 1 against what is behind it.
QStringList faintIcons(QWidget *window, QWidget *front)
{
    QStringList faults;
    for (QWidget *w : front->findChildren<QWidget *>()) {
        const std::optional<Seen> seen = seenWithAndWithout(window, w, iconSwapFor);
        if (!seen)
            continue;
        // An icon cut by the edge of its scroll area shows only a sliver of its edge pixels.
        if (!seen->whole)
            continue;
        const Measure m = measure(seen->with, seen->without);
        if (m.changed == 0 || !oneColour(seen->with, seen->without))
            continue;
        if (m.ratio < 3.0)
            faults
                << describe(w, seen->text)
                       + QStringLiteral(": %1 : 1 (%2 on %3)").arg(m.ratio, 0, 'f', 2).arg(hex(m.text), hex(m.behind));
    }
    return faults;
}

// The colour most pixels of `img` have, within `keep`.
QRgb commonest(const QImage &img, const std::function<bool(int, int)> &keep)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (keep(x, y))
                ++counts[img.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// A chip is seen as a control: its edge (the outline's pixels where the pill meets its box, in
// the middle of each side) or its fill (the colour most of its inside has) reaches 3 : 1 against
// the colour just outside its box. One grab of the window, one pixel wider than the chip.
QStringList faintChips(QWidget *window, QWidget *front)
{
    QStringList faults;
    for (MyTag *chip : front->findChildren<MyTag *>()) {
        if (!chip->isVisible() || chip->width() < 8 || chip->height() < 8
            || chip->visibleRegion() != QRegion(chip->rect()))
            continue;
        const QRect r(chip->mapTo(window, QPoint()), chip->size());
        const QRect around = r.adjusted(-1, -1, 1, 1);
        if (!window->rect().contains(around) || covered(window, chip, r))
            continue;
        const QImage img = window->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
        if (img.size() != around.size())
            continue;
        const int w = img.width(), h = img.height();
        const QRgb outside =
            commonest(img, [w, h](int x, int y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; });
        const QRgb fill = commonest(img, [w, h](int x, int y) { return x > 3 && y > 3 && x < w - 4 && y < h - 4; });
        double edge = 1.0;
        QRgb edgeColour = outside;
        for (const QPoint p : {QPoint(1, h / 2), QPoint(2, h / 2), QPoint(w - 2, h / 2), QPoint(w - 3, h / 2),
                               QPoint(w / 2, 1), QPoint(w / 2, 2), QPoint(w / 2, h - 2), QPoint(w / 2, h - 3)})
            if (const double c = contrast(img.pixel(p), outside); c > edge) {
                edge = c;
                edgeColour = img.pixel(p);
            }
        const double filled = contrast(fill, outside);
        if (edge < 3.0 && filled < 3.0)
            faults << describe(chip, chip->findChild<QLabel *>() ? chip->findChild<QLabel *>()->text() : QString())
                          + QStringLiteral(": its edge %1 : 1 (%2), its fill %3 : 1 (%4), on %5")
                                .arg(edge, 0, 'f', 2)
                                .arg(hex(edgeColour))
                                .arg(filled, 0, 'f', 2)
                                .arg(hex(fill), hex(outside));
    }
    return faults;
}

QStringList cutLetters(QWidget *window, QWidget *front)
{
    QStringList faults;
    for (QLabel *label : front->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->visibleRegion().isEmpty() || label->height() < 2)
            continue;
        const QRect r(label->mapTo(window, QPoint()), label->size());
        if (covered(window, label, r.intersected(window->rect())))
            continue;
        const std::optional<TextSwap> swap = swapFor(label);
        if (!swap)
            continue;
        if (const int rows = cutRows(label, *swap, 16); rows > 0)
            faults << describe(label, swap->text) + QStringLiteral(": %1 rows of its letters are cut off").arg(rows);
    }
    return faults;
}

// A known fault must still be there, or it has been mended and leaves its list: the faults of
// a screen on the list go to `known`, any other fault, or a mended one, to `errors`.
void sortFaults(const QString &what, const QStringList &faults, const QSet<QString> &list, QStringList &known,
                QStringList &errors)
{
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    if (!list.contains(row)) {
        errors << faults;
    } else if (faults.isEmpty()) {
        errors << what + QStringLiteral(" mended: take it off the list of known faults");
    } else {
        known << faults;
    }
}

} // namespace

class TestLegibility : public QObject
{
    Q_OBJECT
    std::unique_ptr<GalleryHost> host;
    QList<Gallery::Entry> entries;

private slots:
    void initTestCase()
    {
        host = std::make_unique<GalleryHost>();
        entries = Gallery::entries();
        QVERIFY(!entries.isEmpty());
    }

    void cleanupTestCase() { host.reset(); }

    void everyScreenReads_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("theme");
        int row = 0;
        for (int i = 0; i < entries.size(); ++i)
            for (int theme : {0, 1})
                if (TestPart::mine(row++))
                    QTest::addRow("%s %s", qPrintable(entries[i].name), theme == 0 ? "light" : "dark") << i << theme;
    }

    // Each screen is shown once and looked at four ways: its texts, its icons, its labels'
    // letters and its chips. Each widget is grabbed afresh with and without its text, so what one widget's
    // check takes away and puts back cannot colour the next.
    void everyScreenReads()
    {
        QFETCH(int, entry);
        QFETCH(int, theme);
        host->setTheme(theme);
        host->setSize(Gallery::sizes().first());
        const QString error = host->show(entries[entry]);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QWidget *window = host->window();
        QWidget *front = host->front();
        QStringList known, errors;
        sortFaults(QStringLiteral("texts"), faintTexts(window, front), kKnownFaults, known, errors);
        sortFaults(QStringLiteral("icons"), faintIcons(window, front), kKnownFaintIcons, known, errors);
        sortFaults(QStringLiteral("letters"), cutLetters(window, host->front()), kKnownCutLetters, known, errors);
        sortFaults(QStringLiteral("chips"), faintChips(window, front), kKnownFaintChips, known, errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QStringLiteral("\n    "))));
        if (!known.isEmpty())
            QSKIP(qPrintable(QStringLiteral("known faults: ") + known.join(QStringLiteral("\n    "))));
    }
};

QTEST_MAIN(TestLegibility)
#include "tst_legibility.moc"
