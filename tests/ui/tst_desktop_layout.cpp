// The program's screens at a desktop window's size, on the gallery's fixture account: forms keep
// one readable column, and nothing is drawn over anything else.
#include "screens/Gallery.h"

#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/SectionLayout.h"
#include "db/DB.h"
#include "ui/MyEditText.h"
#include "person/screens/ActivityListPerson.h"
#include "product/Product.h"
#include "product/screens/ProductRowDelegate.h"
#include "returns/screens/ActivitySelectProductFromTransactions.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyList.h"
#include "ui/MyGrid.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyScaffold.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

template <typename T>
QList<T *> visibleChildren(QWidget *root)
{
    QList<T *> out;
    for (T *w : root->findChildren<T *>())
        if (w->isVisibleTo(root->window()) && w->isVisible())
            out.append(w);
    return out;
}

QRect rectIn(QWidget *w, QWidget *ref) { return QRect(w->mapTo(ref, QPoint(0, 0)), w->size()); }

// The widget's place in another widget of the same window, neither inside the other.
QRect rectAcross(QWidget *w, QWidget *ref)
{
    return QRect(ref->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->size());
}

// How far a list row's painting reaches along its middle line: the first and last pixel, in
// the view's viewport, that differ from what lies at the row's own edge.
std::pair<int, int> paintedSpan(QListView *view, const QRect &row)
{
    const QImage image = view->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const int y = row.center().y();
    const QColor edge = image.pixelColor(QPoint(row.left() + 1, y) * ratio);
    int first = -1, last = -1;
    for (int x = row.left() + 1; x <= std::min(row.right(), view->viewport()->width() - 1); ++x) {
        const QColor c = image.pixelColor(QPoint(x, y) * ratio);
        if (std::abs(c.red() - edge.red()) + std::abs(c.green() - edge.green()) + std::abs(c.blue() - edge.blue())
            > 12) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

class TestDesktopLayout : public QObject
{
    Q_OBJECT
    std::unique_ptr<GalleryHost> host;

    const Gallery::Entry *entry(const QString &name)
    {
        static QList<Gallery::Entry> all = Gallery::entries();
        for (const Gallery::Entry &e : all)
            if (e.name == name)
                return &e;
        return nullptr;
    }

    // The column of fields of the add/edit form on show.
    QWidget *formColumn() const
    {
        QWidget *column = nullptr;
        for (ScaffoldFrame *f : visibleChildren<ScaffoldFrame>(host->window()))
            if (f->kind() == ScaffoldFrame::Kind::AddEdit)
                column = f->findChild<QWidget *>(QStringLiteral("formColumn"));
        return column;
    }

    bool show(const QString &name, QSize size = QSize(1280, 900))
    {
        const Gallery::Entry *e = entry(name);
        if (!e)
            return false;
        host->setTheme(0);
        host->setSize(size);
        return host->show(*e).isEmpty();
    }

private slots:
    void initTestCase() { host = std::make_unique<GalleryHost>(); }
    void cleanupTestCase() { host.reset(); }

    // Every form: its fields and sections in one centred column of the same width, no wider
    // than a line of fields can be followed, and each field room for a 20-letter text.
    void formsTakeOneReadableColumn_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        for (const char *name :
             {"ActivityAddOrEditPerson", "ActivityAddOrEditProduct_normal", "ActivityAddOrEditProduct_advanced",
              "ActivityAddOrEditProduct_advanced_edit", "ActivityAddOrEditStore",
              "ActivityAddOrEditProductTransfer_new", "ActivityAddOrEditProductTransfer_edit"}) {
            QTest::addRow("%s 1280", name) << QString::fromLatin1(name) << QSize(1280, 900);
            QTest::addRow("%s 800", name) << QString::fromLatin1(name) << QSize(800, 600);
        }
    }
    void formsTakeOneReadableColumn()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QVERIFY2(show(screen, size), qPrintable(screen));
        QList<ScaffoldFrame *> frames;
        for (ScaffoldFrame *f : visibleChildren<ScaffoldFrame>(host->window()))
            if (f->kind() == ScaffoldFrame::Kind::AddEdit)
                frames.append(f);
        QCOMPARE(frames.size(), 1);
        QWidget *column = frames.first()->findChild<QWidget *>(QStringLiteral("formColumn"));
        QVERIFY(column);
        const int expected = SectionLayout::formColumnWidth(size.width());
        QCOMPARE(column->width(), expected);
        QVERIFY(column->width() <= SectionLayout::formMaxWidth);

        // Centred in the page's scrolling area.
        QWidget *viewport = frames.first()->scrollArea()->viewport();
        const QRect inView = rectIn(column, viewport);
        QVERIFY2(
            std::abs(inView.center().x() - viewport->rect().center().x()) <= 1,
            qPrintable(
                QStringLiteral("column %1..%2 in %3").arg(inView.left()).arg(inView.right()).arg(viewport->width())));

        for (MyExpandLayout *s : visibleChildren<MyExpandLayout>(column)) {
            QCOMPARE(s->width(), column->width());
            QCOMPARE(rectIn(s, column).left(), 0);
        }
        // A field alone on its line has room for a 20-letter text; the few that share a line
        // (a price and its sub-unit price, length by width by height) for a 10-digit number.
        const QString twenty(20, QChar(0x0645));
        const QString tenDigits(10, QLatin1Char('8'));
        const QList<MyEditText *> all = visibleChildren<MyEditText>(column);
        int fields = 0;
        for (MyEditText *f : all) {
            const QRect r = rectIn(f, column);
            const bool shared = std::any_of(all.begin(), all.end(), [&](MyEditText *o) {
                const QRect q = rectIn(o, column);
                return o != f && q.top() < r.bottom() && r.top() < q.bottom();
            });
            for (QLineEdit *line : f->findChildren<QLineEdit *>()) {
                ++fields;
                const int needed = line->fontMetrics().horizontalAdvance(shared ? tenDigits : twenty);
                QVERIFY2(line->width() >= needed, qPrintable(QStringLiteral("%1 is %2 wide, %3 needed")
                                                                 .arg(f->objectName())
                                                                 .arg(line->width())
                                                                 .arg(needed)));
            }
        }
        QVERIFY(fields > 0);
    }

    // Tab walks a form's fields in reading order: down the column, and right to left along a
    // line that holds more than one.
    void tabWalksAFormInReadingOrder_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *name : {"ActivityAddOrEditPerson", "ActivityAddOrEditProduct_normal", "ActivityAddOrEditStore",
                                 "ActivityAddOrEditProductTransfer_new"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void tabWalksAFormInReadingOrder()
    {
        QFETCH(QString, screen);
        QVERIFY(show(screen));
        QWidget *column = formColumn();
        QVERIFY(column);
        QList<QWidget *> fields;
        for (QWidget *w : visibleChildren<QWidget>(column))
            if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) && w->isEnabled()
                && w->focusPolicy() & Qt::TabFocus)
                fields.append(w);
        QVERIFY(fields.size() > 1);
        // The focus chain from the first field, keeping only the form's own fields.
        QWidget *first = fields.first();
        for (QWidget *w : fields) {
            const QRect r = rectIn(w, column), f = rectIn(first, column);
            if (r.top() < f.top() || (r.top() == f.top() && r.right() > f.right()))
                first = w;
        }
        QList<QWidget *> walked{first};
        for (QWidget *w = first->nextInFocusChain(); w && w != first && walked.size() < fields.size();
             w = w->nextInFocusChain())
            if (fields.contains(w) && !walked.contains(w))
                walked.append(w);
        QCOMPARE(walked.size(), fields.size());
        for (int i = 1; i < walked.size(); ++i) {
            const QRect a = rectIn(walked[i - 1], column), b = rectIn(walked[i], column);
            const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
            QVERIFY2(sameLine ? b.right() < a.left() + 1 : b.top() >= a.bottom(),
                     qPrintable(QStringLiteral("%1 (%2,%3) after %4 (%5,%6)")
                                    .arg(walked[i]->parentWidget()->objectName())
                                    .arg(b.x())
                                    .arg(b.y())
                                    .arg(walked[i - 1]->parentWidget()->objectName())
                                    .arg(a.x())
                                    .arg(a.y())));
        }
    }

    // The variant form, new and edited: its last field comes into view when the page is
    // scrolled to its end and when Tab reaches it, clear of the save button.
    // A new variant of a product with the colour attribute ends on that attribute's field.
    void lastFieldOfTheVariantFormIsReachable_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("colour"); // the form has the colour attribute's field «رنگ»
        for (const char *name : {"ActivityAddOrEditSKU", "ActivityAddOrEditSKU_edit", "new variant of a product"}) {
            const bool colour = qstrcmp(name, "ActivityAddOrEditSKU") != 0;
            QTest::addRow("%s 1280", name) << QString::fromLatin1(name) << QSize(1280, 900) << colour;
            QTest::addRow("%s 800", name) << QString::fromLatin1(name) << QSize(800, 600) << colour;
        }
    }
    void lastFieldOfTheVariantFormIsReachable()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QFETCH(bool, colour);
        if (entry(screen)) {
            QVERIFY(show(screen, size));
        } else {
            // The gallery's product with variants in the colour attribute.
            SqlStatement st = DB::db().prepareOnce(
                QStringLiteral("SELECT product_id FROM sku WHERE attributes LIKE '%\"a\":1,%' ORDER BY id LIMIT 1"));
            QVERIFY(st.step());
            const qint64 product = st.int64(0);
            QVERIFY(product > 0);
            host->setTheme(0);
            host->setSize(size);
            const QString failed =
                host->show({screen, [product] {
                                ScreenHooks::open(QStringLiteral("ActivityAddOrEditSKU"), {{Product::ID, product}});
                            }});
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        ScaffoldFrame *frame = nullptr;
        for (ScaffoldFrame *f : visibleChildren<ScaffoldFrame>(host->window()))
            if (f->kind() == ScaffoldFrame::Kind::AddEdit)
                frame = f;
        QVERIFY(frame);
        QScrollArea *scroll = frame->scrollArea();
        QWidget *viewport = scroll->viewport();
        QWidget *column = frame->findChild<QWidget *>(QStringLiteral("formColumn"));
        QVERIFY(column);
        QList<MyEditText *> fields = visibleChildren<MyEditText>(column);
        QVERIFY(!fields.isEmpty());
        MyEditText *last = fields.first();
        for (MyEditText *f : fields)
            if (rectIn(f, column).bottom() > rectIn(last, column).bottom())
                last = f;
        auto *save = frame->findChild<QWidget *>(QStringLiteral("saveButton"));
        QVERIFY(save);
        const auto inView = [&](QWidget *w) {
            const QRect r = rectAcross(w, viewport);
            const QRect button = rectAcross(save, viewport);
            return viewport->rect().contains(r) && !r.intersects(button);
        };
        const QString what = last->objectName();

        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        GalleryHost::settle();
        QVERIFY2(inView(last), qPrintable(QStringLiteral("%1 at %2..%3 in a view %4 high")
                                              .arg(what)
                                              .arg(rectIn(last, viewport).top())
                                              .arg(rectIn(last, viewport).bottom())
                                              .arg(viewport->height())));

        // From the top, Tab walks through every field to the last one, and the page follows
        // the focus: each field is in view when it has it.
        scroll->verticalScrollBar()->setValue(0);
        GalleryHost::settle();
        QList<QWidget *> entries;
        for (MyEditText *f : fields)
            for (QWidget *w : f->findChildren<QWidget *>())
                if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) && w->isVisible()
                    && w->focusPolicy() & Qt::TabFocus)
                    entries.append(w);
        QVERIFY(entries.size() >= fields.size());
        // The colour attribute's field is one of the fields Tab reaches (and so is checked in
        // view when it has the focus).
        QWidget *colourField = nullptr;
        for (MyEditText *f : fields)
            if (f->labelText() == QStringLiteral("رنگ"))
                colourField = f->editor();
        if (colour)
            QVERIFY2(colourField && entries.contains(colourField), "no colour field Tab reaches");
        entries.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> reached;
        for (int i = 0; i < 4 * entries.size() && reached.size() < entries.size(); ++i) {
            QWidget *now = QApplication::focusWidget();
            if (entries.contains(now) && !reached.contains(now)) {
                reached.append(now);
                QVERIFY2(inView(now), qPrintable(QStringLiteral("%1 (%2) at %3..%4 when focused, view %5 high at %6")
                                                     .arg(now->parentWidget()->objectName())
                                                     .arg(reached.size())
                                                     .arg(rectAcross(now, viewport).top())
                                                     .arg(rectAcross(now, viewport).bottom())
                                                     .arg(viewport->height())
                                                     .arg(scroll->verticalScrollBar()->value())));
            }
            QTest::keyClick(now, Qt::Key_Tab);
            GalleryHost::settle();
        }
        QCOMPARE(reached.size(), entries.size());
    }

    // A new person and a new normal product show the same two sections as an edited one.
    void aNewRecordsFormShowsBothSections_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *name : {"ActivityAddOrEditPerson", "ActivityAddOrEditProduct_normal"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void aNewRecordsFormShowsBothSections()
    {
        QFETCH(QString, screen);
        QVERIFY(show(screen));
        QWidget *column = formColumn();
        QVERIFY(column);
        QStringList titles;
        for (MyExpandLayout *section : visibleChildren<MyExpandLayout>(column))
            for (QLabel *l : section->header()->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    titles.append(l->text());
        QVERIFY2(titles.contains(QStringLiteral("اطلاعات اولیه")), qPrintable(titles.join(QLatin1Char('|'))));
        QVERIFY2(titles.contains(QStringLiteral("اطلاعات تکمیلی")), qPrintable(titles.join(QLatin1Char('|'))));
    }

    // A dialog over a whole tab: its dim layer lies above every other widget of the window
    // (no widget raised after it, no native child window, which a real window system would
    // show above it), and the bars, tiles and floating button come out dimmed in a grab.
    void theDialogsDimLayerCoversTheWholeWindow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("products") << QStringLiteral("ActivityMain_products")
                                  << QStringLiteral("ActivityMain_products.newProduct");
        QTest::newRow("dashboard") << QStringLiteral("ActivityMain") << QStringLiteral("ActivityMain.dialog");
    }
    void theDialogsDimLayerCoversTheWholeWindow()
    {
        QFETCH(QString, screen);
        QFETCH(QString, dialog);
        QVERIFY(show(screen));
        QWidget *window = host->window();
        const QImage bright = host->grab();
        QVERIFY(show(dialog));
        // The window may be resized and the tab may lay itself out again under the dialog.
        window->resize(1281, 900);
        GalleryHost::settle();
        window->resize(1280, 900);
        GalleryHost::settle();
        MyPopupDialog *open = MyPopup::topmost();
        QVERIFY(open);
        QCOMPARE(open->parentWidget(), window);
        QCOMPARE(open->geometry(), window->rect());
        QList<QWidget *> shown;
        for (QObject *o : window->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible() && !w->isWindow())
                shown.append(w);
        QCOMPARE(shown.last(), open);
        for (QWidget *w : window->findChildren<QWidget *>())
            QVERIFY2(!w->testAttribute(Qt::WA_NativeWindow), qPrintable(w->metaObject()->className()));

        const QImage dim = host->grab();
        const QRect panel = rectIn(open->panel(), window);
        QList<QWidget *> bright_parts;
        if (auto *add = window->findChild<QWidget *>(QStringLiteral("newProduct")))
            bright_parts.append(add);
        for (MyGrid *tile : window->findChildren<MyGrid *>())
            bright_parts.append(tile);
        QVERIFY(!bright_parts.isEmpty());
        int checked = 0;
        for (QWidget *w : bright_parts) {
            if (!w->isVisible())
                continue;
            const QRect r = rectIn(w, window).intersected(window->rect());
            const QPoint at = r.center();
            if (r.isEmpty() || panel.contains(at))
                continue;
            const QColor was = bright.pixelColor(at * bright.devicePixelRatio());
            const QColor now = dim.pixelColor(at * dim.devicePixelRatio());
            // Black at 138 of 255 over the colour that was there.
            const auto dimmed = [](int c) { return c * (255 - 138) / 255; };
            QVERIFY2(std::abs(now.red() - dimmed(was.red())) <= 3 && std::abs(now.green() - dimmed(was.green())) <= 3,
                     qPrintable(QStringLiteral("%1 at %2,%3: %4 under the dialog, %5 without")
                                    .arg(w->objectName())
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(now.name(), was.name())));
            ++checked;
        }
        QVERIFY(checked > 0);
    }

    // A record view's edit button lies whole inside the window, at both sizes.
    void recordViewsEditButtonIsWhole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        for (const Gallery::Entry &e : Gallery::entries()) {
            if (!e.name.startsWith(QLatin1String("ActivityView")) || e.name.contains(QLatin1Char('.')))
                continue;
            QTest::addRow("%s 1280", qPrintable(e.name)) << e.name << QSize(1280, 900);
            QTest::addRow("%s 800", qPrintable(e.name)) << e.name << QSize(800, 600);
        }
    }
    void recordViewsEditButtonIsWhole()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QVERIFY(show(screen, size));
        QWidget *window = host->window();
        for (QWidget *edit : visibleChildren<QWidget>(window)) {
            if (edit->objectName() != QLatin1String("editButton"))
                continue;
            const QRect r = rectIn(edit, window);
            QVERIFY2(window->rect().contains(r), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                                .arg(r.x())
                                                                .arg(r.y())
                                                                .arg(r.width())
                                                                .arg(r.height())
                                                                .arg(window->width())
                                                                .arg(window->height())));
            // Nothing else covers it: what is painted at its centre is the button.
            QCOMPARE(window->childAt(window->mapFromGlobal(edit->mapToGlobal(edit->rect().center()))), edit);
        }
    }

    // A bar's back button focused from the keyboard shows the kit's ring in the attention
    // colour; without the focus there is none.
    void aFocusedBackButtonShowsTheKitsRing()
    {
        QVERIFY(show(QStringLiteral("ActivityAddOrEditPerson"), QSize(800, 600)));
        QWidget *back = nullptr;
        for (QWidget *w : visibleChildren<QWidget>(host->window()))
            if (w->objectName() == QLatin1String("closeArrow"))
                back = w;
        QVERIFY(back);
        const QColor ring = MyColors::color_attention();
        const auto ringPixels = [&] {
            const QImage image = back->grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green())
                             + std::abs(c.blue() - ring.blue())
                         < 40;
                }
            return n;
        };
        back->clearFocus();
        GalleryHost::settle();
        QCOMPARE(ringPixels(), 0);
        host->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host->window()));
        back->setFocus(Qt::TabFocusReason);
        GalleryHost::settle();
        QVERIFY2(back->hasFocus(),
                 QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        // The ring goes round the button: a line at least as long as its height.
        QVERIFY2(ringPixels() >= back->height(), qPrintable(QString::number(ringPixels())));
        // ... and keeps clear of the title beside it.
        auto *title = back->parentWidget()->findChild<QLabel *>(QStringLiteral("appBarTitle"));
        QVERIFY(title);
        const int titleEnd = title->mapTo(back->parentWidget(), QPoint(title->width(), 0)).x();
        QVERIFY2(
            back->geometry().left() - titleEnd >= 4,
            qPrintable(
                QStringLiteral("title ends at %1, button starts at %2").arg(titleEnd).arg(back->geometry().left())));
    }

    // The persons and products tabs: one plain bar whose start button opens the side menu,
    // its buttons together at the bar's end, the new-record button at the same corner of
    // the list, and
    // each row's «⋮» within a readable width of its name's edge.
    void personsAndProductsTabsShareOneLayout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280") << QSize(1280, 900);
        QTest::newRow("800") << QSize(800, 600);
    }
    void personsAndProductsTabsShareOneLayout()
    {
        QFETCH(QSize, size);
        QList<QPoint> fabs; // from the list's left and bottom edges
        for (const auto &[screen, fabName] :
             {std::pair{"ActivityMain_persons", "newPersonButton"}, std::pair{"ActivityMain_products", "newProduct"}}) {
            const QString what = QString::fromLatin1(screen);
            QVERIFY(show(what, size));
            QWidget *window = host->window();
            MyAppBar *bar = nullptr;
            for (MyAppBar *b : visibleChildren<MyAppBar>(window))
                if (!bar || rectIn(b, window).top() < rectIn(bar, window).top())
                    bar = b;
            QVERIFY(bar);
            QVERIFY2(!bar->autoFillBackground(), qPrintable(what));
            QList<QToolButton *> buttons;
            QToolButton *start = nullptr;
            for (QToolButton *b : visibleChildren<QToolButton>(bar)) {
                if (b->parentWidget() != bar && b->parentWidget()->parentWidget() != bar)
                    continue;
                if (!start || rectIn(b, bar).right() > rectIn(start, bar).right())
                    start = b;
                buttons.append(b);
            }
            QVERIFY(start);
            QCOMPARE(start->toolTip(), QStringLiteral("منو"));
            buttons.removeAll(start);
            QVERIFY(buttons.size() >= 3);
            std::sort(buttons.begin(), buttons.end(),
                      [&](QToolButton *a, QToolButton *b) { return rectIn(a, bar).left() < rectIn(b, bar).left(); });
            for (int i = 1; i < buttons.size(); ++i)
                QVERIFY2(rectIn(buttons[i], bar).left() - rectIn(buttons[i - 1], bar).right() <= 8,
                         qPrintable(QStringLiteral("%1: a gap of %2 between the bar's buttons")
                                        .arg(what)
                                        .arg(rectIn(buttons[i], bar).left() - rectIn(buttons[i - 1], bar).right())));
            QVERIFY2(rectIn(buttons.first(), bar).left() <= 16, qPrintable(what));

            auto *view = window->findChild<QListView *>();
            QVERIFY(view && view->isVisible() && view->model()->rowCount() > 0);
            auto *fab = window->findChild<QWidget *>(QString::fromLatin1(fabName));
            QVERIFY(fab && fab->isVisible());
            // Its place at the list's corner (the list lies beside a side panel).
            const QRect inList = rectAcross(fab, view->parentWidget());
            fabs.append({inList.left(), view->parentWidget()->height() - 1 - inList.bottom()});
            const QRect row = view->visualRect(view->model()->index(0, 0));
            const QRect more = screen == QLatin1String("ActivityMain_persons") ? PersonRowDelegate::moreRect(row)
                                                                               : ProductRowDelegate::more(row);
            // A row wider than the column keeps its card centred in it.
            const int side = std::max(0, (row.width() - SectionLayout::formMaxWidth) / 2);
            QVERIFY2(more.left() >= row.left() + side
                         && row.right() - side - more.left() <= SectionLayout::formMaxWidth,
                     qPrintable(QStringLiteral("%1: «⋮» at %2 in a row %3..%4")
                                    .arg(what)
                                    .arg(more.left())
                                    .arg(row.left())
                                    .arg(row.right())));
        }
        QVERIFY2(fabs[0] == QPoint(16, 16) && fabs[1] == QPoint(16, 16),
                 qPrintable(QStringLiteral("new-record buttons at %1,%2 and %3,%4 from the list's corner")
                                .arg(fabs[0].x())
                                .arg(fabs[0].y())
                                .arg(fabs[1].x())
                                .arg(fabs[1].y())));
    }

    // The pickers lay their cards in the same readable column as the persons and products
    // tabs: on a wide window a row's card (its picture, texts and buttons) keeps within 720
    // pixels, centred.
    void cardListsKeepTheReadableColumn_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        for (const char *name : {"ActivitySelect_person", "ActivitySelectProduct_multi",
                                 "ActivitySelectProductFromTransactions_sale", "ActivityMain_persons"}) {
            QTest::addRow("%s 1280", name) << QString::fromLatin1(name) << QSize(1280, 900);
            QTest::addRow("%s 800", name) << QString::fromLatin1(name) << QSize(800, 600);
        }
    }
    void cardListsKeepTheReadableColumn()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QVERIFY2(show(screen, size), qPrintable(screen));
        QListView *view = nullptr;
        for (QListView *v : visibleChildren<QListView>(host->window()))
            if (v->model() && v->model()->rowCount() > 0)
                view = v;
        QVERIFY2(view, "no list with rows");
        // On a loaded machine the list may still hold the rows of its last width for a moment.
        QTRY_VERIFY(view->visualRect(view->model()->index(0, 0)).left() >= 0
                    && view->visualRect(view->model()->index(0, 0)).right() < view->viewport()->width());
        const QRect row = view->visualRect(view->model()->index(0, 0));
        QVERIFY(row.width() > 0);
        const auto [first, last] = paintedSpan(view, row);
        QVERIFY2(first >= 0, "nothing painted in the row");
        const int side = std::max(0, (row.width() - SectionLayout::formMaxWidth) / 2);
        QVERIFY2(first >= row.left() + side && last <= row.right() - side,
                 qPrintable(QStringLiteral("painted %1..%2 in a row %3..%4 (column %5..%6)")
                                .arg(first)
                                .arg(last)
                                .arg(row.left())
                                .arg(row.right())
                                .arg(row.left() + side)
                                .arg(row.right() - side)));
    }

    // The new-record button of the persons and products tabs floats over the list's own
    // corner, 16 pixels from its bottom and left edges, never over the side panel beside it;
    // scrolled to its end, the list shows its last row's «⋮» clear of the button.
    void theNewRecordButtonFloatsOverItsList_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        for (const char *name : {"ActivityMain_persons", "ActivityMain_products"}) {
            QTest::addRow("%s 1280", name) << QString::fromLatin1(name) << QSize(1280, 900);
            QTest::addRow("%s 800", name) << QString::fromLatin1(name) << QSize(800, 600);
            QTest::addRow("%s 800 low", name) << QString::fromLatin1(name) << QSize(800, 330);
        }
    }
    void theNewRecordButtonFloatsOverItsList()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QVERIFY(show(screen, size));
        QWidget *window = host->window();
        const bool persons = screen == QLatin1String("ActivityMain_persons");
        auto *fab =
            window->findChild<QWidget *>(persons ? QStringLiteral("newPersonButton") : QStringLiteral("newProduct"));
        QVERIFY(fab && fab->isVisible());
        auto *view = window->findChild<QListView *>();
        QVERIFY(view && view->isVisible() && view->model()->rowCount() > 0);
        MyList *list = qobject_cast<MyList *>(view->parentWidget());
        QVERIFY(list);
        const QRect button = rectIn(fab, window), area = rectIn(list, window);
        QCOMPARE(button.left(), area.left() + 16);
        QCOMPARE(button.bottom(), area.bottom() - 16);

        // The side panel shows at these widths (the fixture's user is an admin) and lies
        // beside the list, clear of the button.
        QWidget *panel =
            window->findChild<QWidget *>(persons ? QStringLiteral("sidePanel") : QStringLiteral("sidePanelHost"));
        QVERIFY(panel && panel->isVisible());
        QVERIFY2(!rectIn(panel, window).intersects(button), qPrintable(QStringLiteral("button %1..%2, panel %3..%4")
                                                                           .arg(button.left())
                                                                           .arg(button.right())
                                                                           .arg(rectIn(panel, window).left())
                                                                           .arg(rectIn(panel, window).right())));

        view->scrollToBottom();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        GalleryHost::settle();
        const QModelIndex lastIndex = view->model()->index(view->model()->rowCount() - 1, 0);
        const QRect row = view->visualRect(lastIndex);
        const QRect more = persons ? PersonRowDelegate::moreRect(row) : ProductRowDelegate::more(row);
        const QRect moreIn(view->viewport()->mapTo(window, more.topLeft()), more.size());
        QVERIFY2(!moreIn.intersects(button),
                 qPrintable(QStringLiteral("«⋮» at %1,%2, button from %3,%4 max %5 vp %6 row %7")
                                .arg(moreIn.left())
                                .arg(moreIn.bottom())
                                .arg(button.left())
                                .arg(button.top())
                                .arg(view->verticalScrollBar()->maximum())
                                .arg(view->viewport()->height())
                                .arg(row.bottom())));
    }

    // A notice shown while a dialog is open joins the dialog's layer: the dim layer stays the
    // window's top child and covers everything below the dialog, the notice is painted
    // undimmed above it, and it stays in the window when the dialog closes.
    void aNoticeOverADialogJoinsTheDialogsLayer()
    {
        QVERIFY(show(QStringLiteral("ActivityMain.dialog")));
        QWidget *window = host->window();
        MyPopupDialog *open = MyPopup::topmost();
        QVERIFY(open);
        Common::showSnackBar(QStringLiteral("متن مورد نظر کپی شد."), MyIcons::Kind::Copy);
        GalleryHost::settle();
        QWidget *snack = Common::currentSnackBar();
        QVERIFY(snack && snack->isVisible());
        QList<QWidget *> shown;
        for (QObject *o : window->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible() && !w->isWindow())
                shown.append(w);
        QCOMPARE(shown.last(), open);
        QVERIFY(open->isAncestorOf(snack));
        const QRect at = rectIn(snack, window);
        QVERIFY(window->rect().contains(at));
        // At the bottom, above the main screen's tab bar (dimmed, its labels still there).
        auto *tabs = window->findChild<QWidget *>(QStringLiteral("mainTabBar"));
        QVERIFY(tabs);
        const int tabsTop = rectIn(tabs, window).top();
        QVERIFY2(std::abs(at.bottom() - (tabsTop - 9)) <= 1,
                 qPrintable(QStringLiteral("%1, tabs from %2").arg(at.bottom()).arg(tabsTop)));
        // Its own colour, not darkened by the dim layer; and it is what is there to click.
        const QImage image = host->grab();
        const QPoint inside(at.left() + 4, at.center().y());
        QCOMPARE(image.pixelColor(inside * image.devicePixelRatio()).name(), MyColors::color_primary().name());
        QCOMPARE(window->childAt(inside), snack);

        // A click on the notice leaves the dialog open.
        QTest::mouseClick(snack, Qt::LeftButton, {}, QPoint(4, snack->height() / 2));
        GalleryHost::settle();
        QCOMPARE(MyPopup::topmost(), open);

        MyPopup::closeTopmost();
        GalleryHost::settle();
        QVERIFY(snack && Common::currentSnackBar() == snack);
        QVERIFY(snack->isVisible());
        QCOMPARE(snack->parentWidget(), window);
        QCOMPARE(rectIn(snack, window), at);
    }

    // The fiscal-year screen: its cards hold their rows, and the button below them covers none.
    void theYearScreensButtonClearsItsCards_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280") << QSize(1280, 900);
        QTest::newRow("800") << QSize(800, 600);
    }
    void theYearScreensButtonClearsItsCards()
    {
        QFETCH(QSize, size);
        QVERIFY(show(QStringLiteral("ActivityYear"), size));
        QWidget *window = host->window();
        auto *button = window->findChild<QWidget *>(QStringLiteral("closeYear"));
        QVERIFY(button && button->isVisible());
        const QRect b = rectIn(button, window);
        for (const char *name : {"currentYear", "otherYearsSection"}) {
            auto *card = window->findChild<MyExpandLayout *>(QString::fromLatin1(name));
            QVERIFY(card && card->isVisible());
            const QRect c = rectIn(card, window);
            QVERIFY2(!c.intersects(b), qPrintable(QStringLiteral("%1 %2,%3 %4x%5 under the button at %6")
                                                      .arg(QString::fromLatin1(name))
                                                      .arg(c.x())
                                                      .arg(c.y())
                                                      .arg(c.width())
                                                      .arg(c.height())
                                                      .arg(b.y())));
            // Every line of the card lies inside it.
            for (QWidget *w : visibleChildren<QWidget>(card))
                QVERIFY2(rectIn(w, window).bottom() <= c.bottom(), qPrintable(w->metaObject()->className()));
        }
    }

    // The dashboard's quick tiles: a title that wraps pushes its description down, and the
    // tile grows to hold both.
    void quickTilesKeepTitleOffTheirText_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280") << QSize(1280, 900);
        QTest::newRow("800") << QSize(800, 600);
    }
    void quickTilesKeepTitleOffTheirText()
    {
        QFETCH(QSize, size);
        QVERIFY(show(QStringLiteral("ActivityMain"), size));
        const QList<MyGrid *> tiles = host->window()->findChildren<MyGrid *>();
        QVERIFY(!tiles.isEmpty());
        bool sawBackFromSell = false;
        for (MyGrid *tile : tiles) {
            MyText *desc = tile->descriptionLabel();
            MyText *title = nullptr;
            for (MyText *t : tile->findChildren<MyText *>())
                if (t != desc && !(tile->shortcutBadge() && tile->shortcutBadge()->isAncestorOf(t)))
                    title = t;
            QVERIFY(title && desc);
            sawBackFromSell = sawBackFromSell || title->text().contains(QStringLiteral("برگشت از فروش"));
            const QRect t = rectIn(title, tile), d = rectIn(desc, tile);
            // The title's lines as they are drawn at its width.
            const int needed = title->heightForWidth(title->width());
            const QString what = tile->objectName();
            QVERIFY2(t.height() >= needed,
                     qPrintable(QStringLiteral("%1: title %2 high, %3 needed").arg(what).arg(t.height()).arg(needed)));
            QVERIFY2(!t.intersects(d), qPrintable(what));
            QVERIFY2(d.height() >= desc->heightForWidth(desc->width()), qPrintable(what));
            QVERIFY2(d.bottom() < tile->height(), qPrintable(what));
        }
        QVERIFY(sawBackFromSell);
    }

    // A multi-select picker's apply button floats over its list's corner, 16 pixels from its
    // bottom and left edges, and the list leaves room under its last row: on a short window,
    // scrolled to its end, the last row and its tick lie clear of the button. Over the empty
    // view the button keeps the page's corner, also when the window is resized.
    void aPickersApplyButtonLeavesTheLastRowClear_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *name : {"ActivitySelect_person_multi", "ActivitySelectProduct_multi",
                                 "ActivitySelectProductFromTransactions_sale"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void aPickersApplyButtonLeavesTheLastRowClear()
    {
        QFETCH(QString, screen);
        // More rows than a short window's list holds, removed again afterwards.
        QList<std::pair<QString, qint64>> added;
        const auto removeAdded = qScopeGuard([&] {
            for (const auto &[table, id] : added)
                DB::softDelete(table, {{table + QStringLiteral("_id"), id}}, true);
        });
        if (screen == QLatin1String("ActivitySelect_person_multi")) {
            for (int i = 1; i <= 8; ++i)
                added.append(
                    {QStringLiteral("person"),
                     DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("مشتری %1").arg(i)}}, true)});
        } else if (screen == QLatin1String("ActivitySelectProduct_multi")) {
            for (int i = 1; i <= 8; ++i)
                added.append({Product::TABLE, DB::insert(Product::TABLE,
                                                         {{Product::NAME, QStringLiteral("کالای %1").arg(i)},
                                                          {Product::SELL_PRICE, QStringLiteral("1000")}},
                                                         true)});
        } else {
            // The picker opens the newest sale: more lines on it.
            QVERIFY(show(screen, QSize(800, 600)));
            auto *page = host->window()->findChild<ActivitySelectProductFromTransactions *>();
            QVERIFY(page && !page->state().rows().isEmpty());
            const SelectFromTransactionsState::Row first = page->state().rows().first();
            const qint64 sale = page->state().allInvoices.at(first.invoice).buy_sell_id;
            const qint64 product = DB::insert(
                Product::TABLE,
                {{Product::NAME, QStringLiteral("دستکش")}, {Product::SELL_PRICE, QStringLiteral("1000")}}, true);
            added.append({Product::TABLE, product});
            for (int i = 1; i <= 8; ++i)
                added.append({QStringLiteral("in_out"), DB::insert(QStringLiteral("in_out"),
                                                                   {{"buy_sell_id", sale},
                                                                    {"product_id", product},
                                                                    {"output", "1"},
                                                                    {"fee", "1000"},
                                                                    {"price", "1000"},
                                                                    {"invoice_row_id", 10 + i}},
                                                                   true)});
        }
        QVERIFY(show(screen, QSize(800, 600)));
        QWidget *window = host->window();
        auto *button = window->findChild<QWidget *>(QStringLiteral("applyButton"));
        QVERIFY(button && button->isVisible());
        QListView *view = nullptr;
        for (QListView *v : visibleChildren<QListView>(window))
            if (v->model() && v->model()->rowCount() > 0)
                view = v;
        QVERIFY2(view, "no list with rows");
        MyList *list = qobject_cast<MyList *>(view->parentWidget());
        QVERIFY(list);
        const auto atCorner = [&](QWidget *area) {
            const QRect b = rectIn(button, window), a = rectIn(area, window);
            return b.left() == a.left() + 16 && b.bottom() == a.bottom() - 16;
        };
        QVERIFY(atCorner(list));

        QScrollBar *bar = view->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the rows fit the window");
        bar->setValue(bar->maximum());
        GalleryHost::settle();
        const QRect last = view->visualRect(view->model()->index(view->model()->rowCount() - 1, 0));
        const QRect lastIn(view->viewport()->mapTo(window, last.topLeft()), last.size());
        const QRect b = rectIn(button, window);
        QVERIFY2(
            lastIn.bottom() < b.top(),
            qPrintable(
                QStringLiteral("last row %1..%2, button from %3").arg(lastIn.top()).arg(lastIn.bottom()).arg(b.top())));

        // Nothing found: the empty view in the list's place, the button at its corner.
        QWidget *page = list->parentWidget();
        auto *appBar = page->findChild<MyAppBar *>();
        QVERIFY(appBar);
        appBar->setText(QStringLiteral("ژژژژ"));
        GalleryHost::settle();
        QVERIFY(!list->isVisible());
        QVERIFY(button->isVisible());
        QVERIFY(atCorner(page));
        host->setSize(QSize(800, 420));
        GalleryHost::settle();
        QVERIFY(atCorner(page));
        appBar->setText(QString());
        host->setSize(QSize(800, 600));
    }
};

QTEST_MAIN(TestDesktopLayout)
#include "tst_desktop_layout.moc"
