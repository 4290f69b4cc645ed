// The person grid's pictures and phone-book import on screen: files dropped on the page, the
// crop pages one after another, and the contacts picker over a scripted phone book.
#include "ScriptedPhoneBook.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "bulk/BPDraft.h"
#include "bulk/BPContacts.h"
#include "bulk/BPIndex.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "bulk/screens/BulkScreens.h"
#include "core/G.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "db/Sqlite.h"
#include "ui/MyCheckBox.h"
#include "ui/MyCrop.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/grid/GridView.h"

#include <QBuffer>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// The pictures are one flat colour, so the tests tell them apart by their size. The buffer must be
// open before the image is saved into it, and PNG keeps the size exact.
QByteArray png(int w, int h)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(Qt::darkGreen);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    i.save(&b, "PNG");
    return out;
}

// The contacts cover one case each: card 2 has a phone in Persian digits with separators, card 3
// has no phone, card 4 has an address and a note with an escaped line break, and card 6 has a
// blank name, which keeps it out of the picker. Sorted by name the picker shows Ali New, Known
// Person, Mahsa, Mina, Zahra.
const char *const kBpMediaCards = "BEGIN:VCARD\nUID:1\nFN:Zahra\nTEL:0912 111 2233\nEND:VCARD\n"
                                  "BEGIN:VCARD\nUID:2\nFN:Ali New\nTEL;TYPE=CELL:۰۹۱۲-۱۲۳ ۴۵ ۶۷\nEND:VCARD\n"
                                  "BEGIN:VCARD\nUID:3\nFN:Known Person\nEND:VCARD\n"
                                  "BEGIN:VCARD\nUID:4\nFN:Mina\nTEL:0935\nADR;TYPE=HOME:;;Azadi St;Tehran;;;\n"
                                  "NOTE:friend\\nfrom school\nEND:VCARD\n"
                                  "BEGIN:VCARD\nUID:5\nFN:Mahsa\nTEL:0936\nEND:VCARD\n"
                                  "BEGIN:VCARD\nUID:6\nFN:   \nTEL:0999\nEND:VCARD\n";

// Answers null unless the topmost popup holds the contacts list, so a notice or question on top is
// not mistaken for the picker. Tests poll it until the listing has arrived.
MyPopupDialog *picker()
{
    MyPopupDialog *d = MyPopup::topmost();
    return d && d->findChild<QListView *>(QStringLiteral("contactsList")) ? d : nullptr;
}

// The line counts within the list as currently sorted and filtered, not by contact id, and it must
// be scrolled into view to have a rectangle to click.
void tapLine(MyPopupDialog *d, int line)
{
    auto *list = d->findChild<QListView *>(QStringLiteral("contactsList"));
    const QRect r = list->visualRect(list->model()->index(line, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// The scripted phone book replaces the platform's service for every test here. A test changes its
// permission, contacts or failures before the import starts, and afterwards reads from it which
// requests were made.
class tst_BulkPersonMedia : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1000, 700)};
    std::unique_ptr<TestAccount> m_account;
    std::shared_ptr<ScriptedPhoneBook> m_book;

    ActivityBulkPerson *openAdd()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.add"));
        ScreenHost::settle();
        return host.top<ActivityBulkPerson>();
    }
    // The centre of the row's name cell in page coordinates, since the drag events below are sent
    // to the page itself.
    QPoint rowPoint(ActivityBulkPerson *page, int row)
    {
        QTableView *names = page->gridView()->names();
        return names->viewport()->mapTo(page, names->visualRect(names->model()->index(row, 0)).center());
    }
    // Sends the enter event and the drop as a real drag would. A web address is added to the local
    // files each time; it must be ignored, so two files still give a question about two pictures.
    // The mime data can be a local variable because sendEvent returns after the event has been
    // handled.
    void drop(ActivityBulkPerson *page, const QStringList &files, const QPoint &at)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        urls << QUrl(QStringLiteral("https://example.invalid/picture.jpg"));
        mime.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &dropped);
        // The row marked during the drag must be released by the drop, or it would stay
        // highlighted.
        QVERIFY(page->state()->_dragRowKey.isEmpty());
        ScreenHost::settle();
    }
    // Confirms the given number of crop pages, each of which opens after the one before it. Too
    // few fail here, with the index as the message; one too many is noticed by a caller that
    // checks which page is on top afterwards.
    void cropAll(int expected)
    {
        for (int i = 0; i < expected; ++i) {
            auto *crop = host.top<MyCrop>();
            QVERIFY2(crop, qPrintable(QString::number(i)));
            // The picture is loaded and prepared in the background, so confirming waits until both
            // are finished.
            QTRY_VERIFY(crop->pictureLoaded() && !crop->preparing());
            crop->confirm();
            ScreenHost::settle();
        }
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_person_media"));
        QVERIFY(host.open(1000, 700));
        BulkScreens::install();
        // The index of registered persons is cached outside the account, so one built for the
        // previous test's persons must not serve the new user.
        BPIndex::invalidate();
        // A page closed by the test before keeps its rows as a draft, which the next would offer.
        BPDraft::remove();
        m_book = ScriptedPhoneBook::install();
        m_book->addVCards(QString::fromUtf8(kBpMediaCards));
        // Mina's photo comes in her card, folded over lines as phone books write it.
        const QByteArray photo = png(2400, 1200).toBase64();
        QString card = QStringLiteral("BEGIN:VCARD\nPHOTO;ENCODING=b;TYPE=PNG:");
        // Cuts the base64 text into pieces of 74 characters. Each piece after the first starts on
        // a new line with a space, which is how vCard marks a continued line.
        for (qsizetype at = 0; at < photo.size(); at += 74)
            card += (at ? QStringLiteral("\n ") : QString()) + QString::fromLatin1(photo.mid(at, 74));
        card += QStringLiteral("\nUID:4\nEND:VCARD\n");
        // A second phone book parses the photo card and just its photos are taken over. Adding the
        // card to m_book would bring in another contact with the id 4.
        ScriptedPhoneBook photos;
        photos.addVCards(card);
        m_book->photos = photos.photos;
        m_book->photoFails.insert("5");
        // The option outlives the picker and would otherwise carry over from a test that switched
        // it on.
        BPContacts::setPhotoOption(false);
    }
    // The service is reset before the book is released, so nothing asks a phone book that is being
    // torn down.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        PhoneBook::setService(nullptr);
        m_book.reset();
        m_account.reset();
    }

    // A folder's pictures named after the persons, dropped outside the rows, confirmed, cropped
    // in turn and saved: each person shows the right picture.
    void droppedPicturesReachTheirPersons()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        // Sara is in row 0 and Reza in row 1, while the files come in the opposite order. Matching
        // by order alone would swap the two pictures.
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("Sara"));
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("Reza"));
        s->_set(*s->row(1), *BPColumns::byKey("phone"), QStringLiteral("09121234567"));
        QTemporaryDir dir;
        QStringList files;
        // The first file matches Reza's phone and is 40 pixels wide, the second matches Sara's
        // name in another case and is 50 wide: 30 plus 10 for each file listed so far. Both hold
        // PNG data, so the .jpg one must be read by its content.
        for (const char *name : {"09121234567.png", "SARA.jpg"}) {
            files << dir.filePath(QString::fromLatin1(name));
            QFile f(files.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(png(30 + int(files.size()) * 10, 20));
        }
        // The lower left corner lies outside the rows, so no single person is meant and the page
        // asks before it assigns the pictures.
        drop(page, files, QPoint(5, page->height() - 5));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("افزودن گروهی تصویر"));
        QCOMPARE(drive::dialogText(),
                 QStringLiteral("2 تصویر\nاگر نام فایل با نام شخص یا شماره تلفن یکی باشد ، خودکار به همان ردیف "
                                "وصل می‌شود ؛ بقیه به ترتیب."));
        QVERIFY(drive::answer(QStringLiteral("شروع")));
        cropAll(2);
        // Being back on the grid shows that no third crop page was opened for the web address.
        QCOMPARE(host.top<ActivityBulkPerson>(), page);
        QVERIFY(s->row(0)->hasImage && s->row(1)->hasImage);
        QCOMPARE(QImage::fromData(s->row(1)->image).width(), 40);
        // The new row already carries an id while it is unsaved. Storing another person under it
        // forces the save to choose a different one.
        QCOMPARE(QImage::fromData(s->row(0)->image).width(), 50);
        // Saved, Reza's id taken by a person stored meanwhile: his picture follows his new id.
        const qint64 taken = s->row(1)->id;
        DB::insert(
            QStringLiteral("person"),
            {KeyValue(QStringLiteral("person_id"), taken), KeyValue(QStringLiteral("name"), QStringLiteral("Other"))},
            false, false);
        QVERIFY(s->_writeAll(s->_rowsToSave()).result.ok);
        // Looks the id up by name, as the save may have changed it; 0 means that no such person
        // was stored.
        const auto idOf = [](const QString &name) {
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT person_id FROM person WHERE name = ?"));
            st.bind(1, name);
            return st.step() ? st.int64(0) : qint64(0);
        };
        const qint64 reza = idOf(QStringLiteral("Reza"));
        QVERIFY(reza > 0 && reza != taken);
        QCOMPARE(QImage(G::imgDir() + QStringLiteral("person_%1.jpg").arg(reza)).width(), 40);
        QCOMPARE(QImage(G::imgDir() + QStringLiteral("person_%1.jpg").arg(idOf(QStringLiteral("Sara")))).width(), 50);
        // Nothing may remain under the old id, or the other person would appear with Reza's
        // picture.
        QVERIFY(!QFile::exists(G::imgDir() + QStringLiteral("person_%1.jpg").arg(taken)));
    }

    // A single picture dropped on a name needs neither matching nor a question: the file name fits
    // nobody, so the row under the pointer alone decides.
    void oneImageOverARowCropsAtOnce()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        QTemporaryDir dir;
        const QString file = dir.filePath("anyone.png");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png(25, 25));
        // Closed by hand because the file object is still in scope during the drop, and unwritten
        // bytes would leave the page with a broken picture.
        f.close();
        drop(page, {file}, rowPoint(page, 2));
        QVERIFY(!MyPopup::topmost());
        cropAll(1);
        QVERIFY(page->state()->row(2)->hasImage);
    }

    // A refusal and a failed request show the same text: the user is told that access was not
    // given, not the service's own error.
    void desktopAndRefusal_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("the desktop's service")
            << 0
            << QStringLiteral("ورود از دفترچه تلفن فقط روی موبایل کار می‌کند.");
        QTest::newRow("permission refused") << 1 << QStringLiteral("دسترسی به مخاطبین داده نشد.");
        QTest::newRow("the request failed") << 2 << QStringLiteral("دسترسی به مخاطبین داده نشد.");
        QTest::newRow("an empty phone book") << 3 << QStringLiteral("مخاطبی پیدا نشد.");
    }
    void desktopAndRefusal()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Kind 0 takes the scripted book away again, which leaves the desktop's own service in
        // charge.
        if (kind == 0)
            PhoneBook::setService(nullptr);
        else if (kind == 1)
            m_book->permission = {false, {}};
        else if (kind == 2)
            m_book->permission = {false, QStringLiteral("service crashed")};
        else
            m_book->contacts.clear();
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        page->state()->_importContacts();
        ScreenHost::settle();
        QTRY_COMPARE(drive::dialogText(), text);
        QCOMPARE(drive::dialogTitle(), QStringLiteral("انتخاب از مخاطبین"));
        // Contacts are listed only once permission is given, so the empty phone book is the single
        // case with a request.
        QCOMPARE(m_book->listRequests, kind == 3 ? 1 : 0);
    }

    // Select all under a search, the search changed, confirmed: the matching contacts come, with
    // their photos as JPEGs within 1000 pixels, one refused photo leaving its contact without.
    void pickerSelectsUnderSearch()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        // Phone and address hidden first: the import shows them.
        page->_applyColumns({QStringLiteral("person_group")});
        page->state()->_importContacts();
        QTRY_VERIFY(picker());
        MyPopupDialog *d = picker();
        auto *list = d->findChild<QListView *>(QStringLiteral("contactsList"));
        // Six cards, five lines: the contact whose name is just spaces is not offered.
        QCOMPARE(list->model()->rowCount(), 5);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("Ali New"));
        // The number was written with Persian digits, a dash and spaces; the list holds it in
        // plain form, the form in which it is compared with stored phones.
        QCOMPARE(list->model()->index(0, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("09121234567"));
        // Nothing selected: "تایید" leaves the picker open.
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("dialogConfirm")), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(picker(), d);
        auto *search = d->findChild<QLineEdit *>(QStringLiteral("contactsSearch"));
        // The spaces are trimmed and case is ignored, so this finds the names containing an m.
        search->setText(QStringLiteral(" M "));
        QCOMPARE(list->model()->rowCount(), 2); // Mahsa, Mina
        auto *all = d->findChild<MyCheckBox *>(QStringLiteral("contactsSelectAll"));
        // Under a search, select all covers the lines shown and not the whole phone book.
        QTest::mouseClick(all, Qt::LeftButton);
        QVERIFY(all->value());
        QCOMPARE(d->findChild<MyText *>(QStringLiteral("dialogSubtitle"))->sourceText(),
                 QStringLiteral("5 مخاطب  •  2 انتخاب‌شده"));
        search->setText(QStringLiteral("zahra"));
        // The box describes the visible lines, and Zahra is not selected. The two contacts chosen
        // before are hidden now but stay selected, as the import below shows.
        QVERIFY(!all->value());
        QTest::mouseClick(d->findChild<MyCheckBox *>(QStringLiteral("contactsPhotos")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("dialogConfirm")), Qt::LeftButton);
        ScreenHost::settle();
        QTRY_COMPARE(drive::dialogText(), QStringLiteral("2 ردیف اضافه شد"));
        // Photos are fetched for the chosen contacts only, in the order of the list: Mahsa, then
        // Mina.
        QCOMPARE(m_book->photoRequests, QStringList({"5", "4"}));
        _ActivityBulkPersonState *s = page->state();
        const BPColumn name = s->_nameColumn;
        QCOMPARE(s->_typed(*s->row(0), name), QStringLiteral("Mahsa"));
        // Her photo request fails, yet the contact itself is still imported.
        QVERIFY(!s->row(0)->hasImage);
        QCOMPARE(s->_typed(*s->row(1), name), QStringLiteral("Mina"));
        QCOMPARE(s->_typed(*s->row(1), *BPColumns::byKey("address")), QStringLiteral("Azadi St، Tehran"));
        QCOMPARE(s->_typed(*s->row(1), *BPColumns::byKey("info")), QStringLiteral("friend\nfrom school"));
        QVERIFY(s->row(1)->hasImage);
        QByteArray photo = s->row(1)->image;
        QBuffer b(&photo);
        QImageReader reader(&b);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The longer side goes from 2400 to 1000 and the other follows in proportion, 1200 to 500.
        QCOMPARE(reader.size(), QSize(1000, 500));
        // The import adds the phone and address columns to the one already shown. The info column
        // stays hidden although Mina's row has a note in it.
        QCOMPARE(page->gridModel()->columnKeys(), QStringList({"person_group", "phone", "address"}));
        // The photo option stays for the next picker of this run.
        QVERIFY(BPContacts::photoOption());
    }

    // The skip option (on): a known phone under a new name and a phoneless contact with a known
    // name are left out, and the notice says how many.
    void pickerSkipsRegistered()
    {
        DB::insert(QStringLiteral("person"),
                   {KeyValue(QStringLiteral("person_id"), 9101),
                    KeyValue(QStringLiteral("name"), QStringLiteral("Known Person")),
                    KeyValue(QStringLiteral("phone"), QStringLiteral("09121234567"))},
                   false, false);
        // The index has to be dropped after the insert, otherwise the picker could compare against
        // a list without this person.
        BPIndex::invalidate();
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        page->state()->_importContacts();
        QTRY_VERIFY(picker());
        MyPopupDialog *d = picker();
        QTest::mouseClick(d->findChild<MyCheckBox *>(QStringLiteral("contactsSelectAll")), Qt::LeftButton);
        // Zahra is the last of the five sorted lines, which leaves four contacts chosen. Ali New
        // is then skipped for his phone and Known Person for the name, so two rows come in.
        tapLine(d, 4); // Zahra off again
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("dialogConfirm")), Qt::LeftButton);
        ScreenHost::settle();
        QTRY_COMPARE(drive::dialogText(), QStringLiteral("2 ردیف اضافه شد  ( 2 مخاطب تکراری رد شد )"));
        _ActivityBulkPersonState *s = page->state();
        QCOMPARE(s->_typed(*s->row(0), s->_nameColumn), QStringLiteral("Mahsa"));
        QCOMPARE(s->_typed(*s->row(1), s->_nameColumn), QStringLiteral("Mina"));
        // The two imported rows and one empty row after them; the blank rows of the fresh page do
        // not pile up behind the import.
        QCOMPARE(s->rowCount(), 3);
        QVERIFY(m_book->photoRequests.isEmpty());
    }

    // A listing that fails part-way offers what it read.
    void listingFailsPartWay()
    {
        // The book stops with an error after two contacts, and those two must still be offered.
        m_book->failAfter = 2;
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        page->state()->_importContacts();
        QTRY_VERIFY(picker());
        QCOMPARE(picker()->findChild<QListView *>(QStringLiteral("contactsList"))->model()->rowCount(), 2);
        QVERIFY(drive::answer(QStringLiteral("انصراف")));
        QVERIFY(!picker());
        // Cancelling leaves the five blank rows of a fresh page as they were.
        QCOMPARE(page->state()->rowCount(), 5);
    }
};

QTEST_MAIN(tst_BulkPersonMedia)
#include "tst_bulk_person_media.moc"
