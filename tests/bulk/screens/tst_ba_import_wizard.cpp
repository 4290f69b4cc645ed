// The import wizard of the bulk product entry and the page's ways into it, driven on screen.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BAColumns.h"
#include "bulk/BADraft.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BAImportWizard.h"
#include "bulk/screens/BulkScreens.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridModel.h"
#include "ui/grid/GridView.h"
#include "ui/CommonUi.h"
#include "ui/MyCrop.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

using Table = QList<QStringList>;

// Looks through the open dialogs and not just the topmost one, so the wizard is found even under a
// message. Null means that it has closed, which the tests use as their check for that.
BAImportWizardBody *wizard()
{
    for (MyPopupDialog *d : MyPopup::openDialogs())
        if (auto *b = d->findChild<BAImportWizardBody *>())
            return b;
    return nullptr;
}

// Accepts null and gives an empty title for it.
QString titleOf(MyPopupDialog *d)
{
    auto *title = d ? d->findChild<QLabel *>(QStringLiteral("popupTitle")) : nullptr;
    return title ? title->text() : QString();
}

// The answer of the wizard, held apart from the test object.
struct Answers
{
    // Needed beside last, which is empty both before an answer and after a cancel.
    int count = 0;
    std::optional<BAImportResult> last;
};

} // namespace

// Tests that call open() show the wizard alone over a given table; the others open the bulk entry
// page and come in through its paste, drop or menu. Clicks and keys are sent as events, while
// choices in a combo box are made by hand, with its activated signal emitted afterwards.
class tst_BAImportWizard : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1000, 800)};
    // Made anew for each test and released last in cleanup, after the dialogs and the host have
    // closed, so no screen outlives its account.
    std::unique_ptr<TestAccount> m_account;

    // Returns once the wizard is on screen, usually with a count of still zero. The callback holds
    // its own share of the answers, so a late call writes to a living object even if the test has
    // ended.
    std::shared_ptr<Answers> open(const Table &table)
    {
        auto answers = std::make_shared<Answers>();
        BAImport::showWizardDialog(host.window(), table, 0, [answers](const std::optional<BAImportResult> &r) {
            ++answers->count;
            answers->last = r;
        });
        ScreenHost::settle();
        return answers;
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("ba_import_wizard"));
        QVERIFY(host.open(1000, 800));
        BulkScreens::install();
        // The draft and the remembered mapping are cleared together, so that nothing stored by one
        // test fills the grid or steers the proposals of the next.
        BADraft::remove();
        MyPreferences::setString(BADraft::_mapKey(), QString());
        BAColumns::setMultiStore(false);
        // Comes after the store setting, so that what is cached from here on is worked out with
        // it.
        BAColumns::resetCaches();
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        // Drops the opener that importMenu installs.
        Common::setUrlOpener({});
        m_account.reset();
    }

    void proposalAndChoices()
    {
        // The third title is one the wizard knows no field for, which shows how a column without a
        // proposal looks.
        const auto answers = open({{"نام کالا", "قیمت فروش", "رنگ"}, {"چای", "10", "سبز"}, {"قهوه", "20", ""}});
        BAImportWizardBody *w = wizard();
        QVERIFY(w);
        QCOMPARE(titleOf(MyPopup::dialogOf(w)), QStringLiteral("ورود اطلاعات از اکسل"));
        // The title line is not counted: three lines of input give two rows.
        QCOMPARE(w->findChild<QLabel *>("baImportSize")->text(), QStringLiteral("2 ردیف × 3 ستون"));
        QVERIFY(w->hasHeader());
        QCOMPARE(w->mapping(), BAImportMapping({{0, "name"}, {1, "sell_price"}}));
        QCOMPARE(w->comboOf(0)->currentData().toString(), QStringLiteral("name"));
        QCOMPARE(w->comboOf(2)->currentText(), QStringLiteral("نادیده بگیر"));
        QCOMPARE(w->width(), 520);
        // The group option shows only while a column holds the main group.
        QVERIFY(!w->checkLine("createGroups")->isVisibleTo(w));
        const auto pick = [w](int column, const QString &key) {
            QComboBox *c = w->comboOf(column);
            // Qt emits activated only for a choice made by the user and not for setCurrentIndex,
            // so the signal is sent by hand. An unknown key would make findData give -1 and leave
            // the box without a choice.
            c->setCurrentIndex(c->findData(key));
            emit c->activated(c->currentIndex());
        };
        pick(2, "main_group");
        QVERIFY(w->checkLine("createGroups")->isVisibleTo(w));
        // A field chosen twice leaves the first column.
        pick(2, "name");
        // Column 2 gives up the main group for the name, and column 0 loses the name in the same
        // step, as a field belongs to one column at most.
        QCOMPARE(w->mapping(), BAImportMapping({{1, "sell_price"}, {2, "name"}}));
        QCOMPARE(w->comboOf(0)->currentText(), QStringLiteral("نادیده بگیر"));
        // The title option throws hand-made choices away and proposes again.
        QTest::mouseClick(w->checkLine("hasHeader"), Qt::LeftButton);
        QVERIFY(!w->hasHeader());
        QCOMPARE(w->findChild<QLabel *>("baImportSize")->text(), QStringLiteral("3 ردیف × 3 ستون"));
        // With titles off the first line is data, so there are three rows, and the third column
        // gets a field as well. The name chosen for it by hand is gone.
        QCOMPARE(w->mapping(), BAImportMapping({{0, "name"}, {1, "sell_price"}, {2, "__inventory"}}));
        QTest::mouseClick(w->checkLine("hasHeader"), Qt::LeftButton);
        QCOMPARE(w->mapping(), BAImportMapping({{0, "name"}, {1, "sell_price"}}));
        // Choices and options do not answer; that is left to applying or closing.
        QCOMPARE(answers->count, 0);
    }

    // A wrapped warning line inside the body leaves the dialog as tall as the body: nothing
    // empty under the buttons, whether the warning shows or not.
    void warningLineKeepsTheDialogTight()
    {
        const Table table{{"نام کالا", "قیمت فروش"}, {"چای", "10"}};
        // Opens a wizard with the given warning, measures the pixels between the lower edge of the
        // apply button and that of the panel, and closes it again. With a panel 400 high and the
        // button ending at 380 it gives 20; without a wizard it gives -1.
        const auto gapUnderButtons = [&](const QString &capped) {
            BAImportWizardKind kind = BAImportWizardKind::product(0);
            kind.capped = capped;
            BAImport::showWizardDialog(host.window(), table, kind, [](const std::optional<BAImportResult> &) {});
            ScreenHost::settle();
            BAImportWizardBody *w = wizard();
            if (!w)
                return -1;
            QWidget *panel = MyPopup::dialogOf(w)->findChild<QWidget *>(QStringLiteral("popupPanel"));
            auto *apply = w->findChild<QWidget *>(QStringLiteral("baImportApply"));
            // The point at the button's own height is its lower edge, carried into the panel's
            // coordinates so that it can be taken from the panel's height.
            const int gap = panel->height() - apply->mapTo(panel, QPoint(0, apply->height())).y();
            ScreenHost::closeDialogs();
            return gap;
        };
        const int plain = gapUnderButtons(QString());
        // Without this check two wizards that failed to open would both give -1 and compare as
        // equal.
        QVERIFY(plain >= 0);
        // Long enough to wrap into several lines. A height computed for one line would leave a
        // different gap here.
        QCOMPARE(gapUnderButtons(QStringLiteral(
                     "داده بیشتر از سقف بود و بریده شد ( حداکثر 5000 ردیف و 64 ستون )."
                     " این خط آن‌قدر بلند است که در چند سطر شکسته می‌شود.")),
                 plain);
    }

    void applyNeedsName()
    {
        // The second row has a price and no name, which gives the skip option below something to
        // drop.
        const auto answers = open({{"نام", "قیمت فروش"}, {"چای", "۱٬۲۵۰"}, {"", "5"}});
        BAImportWizardBody *w = wizard();
        QVERIFY(w);
        QComboBox *c = w->comboOf(0);
        // The first entry leaves the column without a field, so no column holds the name any more.
        c->setCurrentIndex(0);
        emit c->activated(0);
        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("حداقل یک ستون باید به فیلد «نام کالا» متصل شود."));
        // The refusal is a message over the wizard and not an answer: the user can correct the
        // choice and apply again.
        QCOMPARE(answers->count, 0);
        ScreenHost::pressYes();
        QVERIFY(wizard());
        c->setCurrentIndex(c->findData("name"));
        emit c->activated(c->currentIndex());
        // Turned on by this click, the option leaves the nameless row out of the result and counts
        // it in skipped.
        QTest::mouseClick(w->checkLine("skipNameless"), Qt::LeftButton);
        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(answers->count, 1);
        QVERIFY(answers->last);
        QCOMPARE(answers->last->rows.size(), 1);
        QCOMPARE(answers->last->skipped, 1);
        // Persian digits and the thousands separator are turned into plain digits: ۱٬۲۵۰ is handed
        // over as 1250.
        QCOMPARE(answers->last->rows[0].value("sell_price"), QStringLiteral("1250"));
        QVERIFY(!wizard());
        // Remembered for the next import of this shop.
        QCOMPARE(BADraft::loadMapping(), (QMap<QString, QString>{{"نام", "name"}, {"قیمت فروش", "sell_price"}}));
    }

    void escapeCancels()
    {
        const auto answers = open({{"نام"}, {"چای"}});
        BAImportWizardBody *w = wizard();
        QVERIFY(w);
        // A tap outside does not close it.
        QTest::mouseClick(MyPopup::dialogOf(w), Qt::LeftButton, {}, QPoint(3, 3));
        ScreenHost::settle();
        QVERIFY(wizard());
        w->comboOf(0)->setFocus();
        // Sent to the combo box and not to the dialog: Escape must close the wizard even while a
        // field has the focus.
        QTest::keyClick(w->comboOf(0), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!wizard());
        QCOMPARE(answers->count, 1);
        // One answer without a value, so a cancel is told apart from an import of no rows.
        QVERIFY(!answers->last);
    }

    void wideTable()
    {
        // Thousands of columns: one line each, one drop-down on the current line, which Tab
        // and Shift+Tab move along the lines and out of them at their ends.
        Table t{{}, {}};
        // Titles count from 1 and values from 0, so column 7 has the title number 8 and the value
        // 7; the samples below rely on this.
        for (int c = 0; c < 3000; ++c) {
            t[0] << QStringLiteral("ستون %1").arg(c + 1);
            t[1] << QString::number(c);
        }
        // The only title that names a field stands in the very last column, which proves that the
        // proposal covers the whole table and not just the visible lines.
        t[0][2999] = QStringLiteral("نام کالا");
        const auto answers = open(t);
        BAImportWizardBody *w = wizard();
        QVERIFY(w);
        QCOMPARE(w->lines()->model()->rowCount(), 3000);
        // Combo boxes are found by the beginning of their object name. A single one for 3000 lines
        // shows that the rest are only drawn.
        QCOMPARE(w->findChildren<QComboBox *>(QRegularExpression(QStringLiteral("^field"))).size(), 1);
        QCOMPARE(w->mapping(), BAImportMapping({{2999, "name"}}));
        QCOMPARE(w->fieldTitle(2999), BAColumns::name().title);
        QCOMPARE(w->samples(7), QStringLiteral("7"));
        // A click on a line's drawn drop-down opens the real one there.
        QListView *lines = w->lines();
        const QRect third = lines->visualRect(lines->model()->index(2, 0));
        // The 90 pixels from the left edge bring the click onto the drawn drop-down, within the
        // line's height.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, QPoint(third.left() + 90, third.center().y()));
        QCOMPARE(lines->currentIndex().row(), 2);
        QVERIFY(w->lines()->editor() && w->lines()->editor()->view()->isVisible());
        // An open popup would take the keys that are sent next.
        w->lines()->editor()->hidePopup();
        QComboBox *first = w->comboOf(0);
        QVERIFY(first);
        first->setFocus();
        // Moving to another line brings another combo box, so the editor is fetched again after
        // each key and the pointer to the previous one is not used further.
        QTest::keyClick(first, Qt::Key_Tab);
        QComboBox *second = w->lines()->editor();
        QVERIFY(second && second != first);
        QCOMPARE(w->lines()->currentIndex().row(), 1);
        QVERIFY(second->hasFocus());
        QTest::keyClick(second, Qt::Key_Backtab);
        QCOMPARE(w->lines()->currentIndex().row(), 0);
        // On the first line there is nothing further up, so Shift+Tab leaves the list for the
        // option above it; Tab on the last line leaves it for the option below.
        QTest::keyClick(w->lines()->editor(), Qt::Key_Backtab);
        QVERIFY(w->checkLine("hasHeader")->hasFocus());
        QComboBox *last = w->comboOf(2999);
        QCOMPARE(last->currentData().toString(), QStringLiteral("name"));
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Tab);
        QVERIFY(w->checkLine("skipNameless")->hasFocus());
        // Replaced editors wait for a deferred delete. Running those events now makes the count
        // below see only what is really kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the lines left
        QCOMPARE(w->findChildren<QComboBox *>(QRegularExpression(QStringLiteral("^field"))).size(), 1);
        // A choice on one line moves the field from another, as on a short table.
        QComboBox *c = w->comboOf(2500);
        c->setCurrentIndex(c->findData("name"));
        emit c->activated(c->currentIndex());
        QCOMPARE(w->mapping(), BAImportMapping({{2500, "name"}}));
        QCOMPARE(w->fieldTitle(2999), QStringLiteral("نادیده بگیر"));
        QCOMPARE(w->comboOf(2999)->currentText(), QStringLiteral("نادیده بگیر"));
        // The title option reaches every line.
        QTest::mouseClick(w->checkLine("hasHeader"), Qt::LeftButton);
        QVERIFY(!w->hasHeader());
        // The title line now belongs to the data, so the sample lists its text ahead of the value.
        QCOMPARE(w->samples(7), QStringLiteral("ستون 8 ، 7"));
        QCOMPARE(w->comboOf(1)->currentData().toString(), QStringLiteral("product_code"));
        // The choice made by hand on this line is dropped here too, even though the line was not
        // touched again.
        QCOMPARE(w->comboOf(2500)->currentText(), QStringLiteral("نادیده بگیر"));
        QCOMPARE(answers->count, 0);
    }

    void longBuildShowsProgress()
    {
        // Rows built in slices behind the overlay with its progress line; its cancel leaves the
        // wizard open, a second apply ends with every row.
        Table t{{"نام کالا", "قیمت فروش"}};
        for (int r = 0; r < 3000; ++r)
            t.append({QStringLiteral("کالای %1").arg(r), QString::number(r)});
        const auto answers = open(t);
        BAImportWizardBody *w = wizard();
        QVERIFY(w);
        // With both at zero the build has not finished when the click returns, and the checks that
        // follow depend on catching it half way.
        w->setBuildSlices(0, 0);
        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        QVERIFY(w->building());
        QVERIFY(Waiting::_shared().isShown());
        // Disabled while the rows are built, so the mapping cannot change under the build and
        // apply cannot be pressed twice.
        QVERIFY(!w->isEnabled());
        QCOMPARE(answers->count, 0);
        auto *stop = Waiting::_shared().overlay()->findChild<QPushButton *>(QStringLiteral("waitCancel"));
        QVERIFY(stop);
        QTest::mouseClick(stop, Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(!w->building());
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(w->isEnabled());
        QVERIFY(wizard());
        // Cancelling the build is not cancelling the wizard: no answer goes out, and the choices
        // remain for another try.
        QCOMPARE(answers->count, 0);

        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        QVERIFY(w->building());
        // Waiting runs the event loop, which the slices need to go on.
        QTRY_COMPARE(answers->count, 1);
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(answers->last);
        QCOMPARE(answers->last->rows.size(), 3000);
        // The row at index 2999 carries the value 2999, so the aborted first build left neither a
        // gap nor repeated rows behind.
        QCOMPARE(answers->last->rows[2999].value("sell_price"), QStringLiteral("2999"));
        QVERIFY(!wizard());
    }

    void unkeptRowsReachTheResult()
    {
        // Rows a reader counted past its cell bound travel with the grid's wizard's result.
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        auto answers = std::make_shared<Answers>();
        // The 5 stands for rows that are not in the table. It must come out unchanged in notRead,
        // apart from the single data row, which is counted in rows.
        BAImport::showWizard(page, {{"نام کالا"}, {"چای"}}, 5, [answers](const std::optional<BAImportResult> &r) {
            ++answers->count;
            answers->last = r;
        });
        ScreenHost::settle();
        QVERIFY(wizard());
        QTest::mouseClick(wizard()->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(answers->count, 1);
        QVERIFY(answers->last);
        QCOMPARE(answers->last->notRead, 5);
        QCOMPARE(answers->last->rows.size(), 1);
    }

    void pasteIntoGrid()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        // Three columns with plain line feeds; the last cell is empty, and the final line feed
        // must not make a third row.
        QApplication::clipboard()->setText("نام کالا\tقیمت فروش\tوزن\nچای\t10\t2\nقهوه\t20\t\n");
        // The shortcut is sent to the grid's body, which therefore needs the focus, and not to the
        // page.
        page->gridView()->body()->setFocus();
        QTest::keyClick(page->gridView()->body(), Qt::Key_V, Qt::ControlModifier);
        ScreenHost::settle();
        BAImportWizardBody *w = wizard();
        QVERIFY(w);
        QCOMPARE(w->mapping().value(2), QStringLiteral("weight"));
        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("2 ردیف اضافه شد"));
        _ActivityBulkAddState *s = page->state();
        // Two imported rows and one more after them. The second product sits at index 1, so the
        // import began at the first row of the empty grid.
        QCOMPARE(s->rowCount(), 3);
        QCOMPARE(s->_raw(*s->row(1), s->_nameColumn), QStringLiteral("قهوه"));
        // The imported field has to be among the grid's columns, or its values could not be seen
        // or edited.
        QVERIFY(page->gridModel()->columnKeys().contains("weight"));
        // The model must count the same rows as the state, or the view would miss what the import
        // added.
        QCOMPARE(page->gridModel()->rowCount(), 3);
    }

    void preview()
    {
        const Table t{{"نام", "قیمت فروش", "رنگ"}, {"a", "1", "x"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};
        // With no column mapped the preview is a single label. It comes without a parent, so the
        // test deletes it itself.
        QWidget *none = BAImport::_preview(t, {}, true, BAImport::_offeredFields());
        QCOMPARE(qobject_cast<QLabel *>(none)->text(), QStringLiteral("نادیده بگیر"));
        delete none;
        std::unique_ptr<QWidget> block(
            BAImport::_preview(t, {{0, "name"}, {1, "sell_price"}}, true, BAImport::_offeredFields()));
        // One fixed width for titles and values keeps the columns of the preview in line.
        for (QLabel *l : block->findChildren<QLabel *>())
            QCOMPARE(l->width(), 110);
        // The titles of the fields, then three data rows of the mapped columns.
        QCOMPARE(block->findChildren<QLabel *>().size(), 8);
    }

    void droppedPictureOpensCrop()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        QTemporaryDir dir;
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString file = dir.filePath("tea.png");
        QVERIFY(img.save(file));
        QTableView *names = page->gridView()->names();
        // visualRect speaks in the coordinates of the table's viewport, while the events below are
        // sent to the page, so the centre of the second row is translated first.
        const QPoint at = names->viewport()->mapTo(page, names->visualRect(names->model()->index(1, 0)).center());
        // Makes sure the point really hits that row before the drop relies on it.
        QVERIFY(page->_rowAt(at) == page->state()->row(1));
        // Drag events only point to their data and do not own it, so it must outlive both events
        // and is deleted by the test afterwards.
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &enter);
        QVERIFY(enter.isAccepted());
        // While the drag is over the page, the row under it is remembered by its key; the drop has
        // to clear the mark again.
        QCOMPARE(page->dragRowKey(), page->state()->row(1)->key());
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &drop);
        QVERIFY(page->dragRowKey().isEmpty());
        ScreenHost::settle();
        auto *crop = host.top<MyCrop>();
        QVERIFY(crop);
        delete mime;
        // Its result reaches the row; the crop file it went through does not stay.
        QTRY_VERIFY(crop->pictureLoaded() && !crop->preparing());
        crop->confirm();
        ScreenHost::settle();
        BARow *row = page->state()->row(1);
        QVERIFY(row->hasImage);
        // Decoded again, to show that the row holds a complete picture and not merely a set flag.
        QVERIFY(!QImage::fromData(row->image).isNull());
        QVERIFY(!QFile::exists(G::imgDir() + "crop.jpg"));
        QVERIFY(!QFile::exists(page->state()->_imgAddress(*row)));
    }

    void pictureBatchCropsOneAfterAnother()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        // The first name matches neither file and the second matches milk.png, so both ways of
        // finding a row are used once.
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("Tea"));
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("Milk"));
        QTemporaryDir dir;
        QStringList files;
        for (const char *name : {"milk.png", "other.png"}) {
            QImage img(16, 16, QImage::Format_RGB32);
            img.fill(Qt::blue);
            files << dir.filePath(QString::fromLatin1(name));
            QVERIFY(img.save(files.last()));
        }
        // No row is given, as for pictures dropped beside the rows, so each file has to find its
        // own.
        s->_onDropFiles(files, nullptr);
        ScreenHost::settle();
        QVERIFY(ScreenHost::dialogText().startsWith(QStringLiteral("2 تصویر\n")));
        ScreenHost::pressYes(); // "شروع"
        // The second crop opens only after the first is confirmed, so the topmost screen is
        // fetched anew in each round.
        for (int i = 0; i < 2; ++i) {
            auto *crop = host.top<MyCrop>();
            QVERIFY(crop);
            QTRY_VERIFY(crop->pictureLoaded() && !crop->preparing());
            crop->confirm();
            ScreenHost::settle();
        }
        // After the last picture no crop screen may be left above the page.
        QCOMPARE(host.top<ActivityBulkAdd>(), page);
        QVERIFY(s->row(1)->hasImage); // milk.png by name
        QVERIFY(s->row(0)->hasImage); // the first filled row without a picture
    }

    void importMenu()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        // The workbook, the sample and the pictures are entries of the menu "بیشتر".
        QStringList texts;
        // Entries are picked by their data and not by their text, so other entries of the menu do
        // not matter, while the order of these three does.
        for (QAction *a : page->moreMenu()->actions())
            if (QStringList{"file", "sample", "images"}.contains(a->data().toString()))
                texts << a->text();
        QCOMPARE(texts, QStringList({"وارد کردن فایل اکسل", "دریافت فایل نمونه", "افزودن گروهی تصاویر"}));
        // The sample's address is built from the server that is set, so a local one gives a known
        // result and the host and port can be checked.
        Login::setServer(QStringLiteral("127.0.0.1:8443"));
        auto opened = std::make_shared<QList<QUrl>>();
        // Only records the address, so no browser starts. The list is shared because the opener
        // stays installed until cleanup, after this function's own variables are gone.
        Common::setUrlOpener([opened](const QUrl &u) {
            opened->append(u);
            return true;
        });
        QVERIFY(page->triggerMenuEntry(QStringLiteral("sample")));
        ScreenHost::settle();
        QCOMPARE(opened->size(), 1);
        QCOMPARE(opened->at(0).toString(), QStringLiteral("https://127.0.0.1:8443/app/zolvani/assets/product.xlsx"));
    }
};

QTEST_MAIN(tst_BAImportWizard)
#include "tst_ba_import_wizard.moc"
