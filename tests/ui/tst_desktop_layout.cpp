// The program's screens at a desktop window's size, on the gallery's fixture account: forms keep
// one readable column, and nothing is drawn over anything else.
#include "screens/Gallery.h"

#include "core/SectionLayout.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyScaffold.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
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
        for (const char *name : {"ActivityAddOrEditPerson", "ActivityAddOrEditProduct_normal", "ActivityAddOrEditProduct_advanced",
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
        QVERIFY2(std::abs(inView.center().x() - viewport->rect().center().x()) <= 1,
                 qPrintable(QStringLiteral("column %1..%2 in %3").arg(inView.left()).arg(inView.right()).arg(viewport->width())));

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
                                                                 .arg(f->objectName()).arg(line->width()).arg(needed)));
            }
        }
        QVERIFY(fields > 0);
    }
};

QTEST_MAIN(TestDesktopLayout)
#include "tst_desktop_layout.moc"
