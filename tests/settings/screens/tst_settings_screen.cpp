// The settings screen driven headless: its list, leaving it, and the backup, security, display,
// currency and date, and alerts sections.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/AppEvents.h"
#include "core/DashboardBackground.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextDisplay.h"
#include "db/Settings.h"
#include "settings/AutoBackup.h"
#include "settings/screens/ActivitySettings.h"
#include "settings/screens/ActivitySettingsState.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"
#include "ui/SegmentedControl.h"
#include "ui/Waiting.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

using Section = ActivitySettingsState::Section;

// Each test has its own account, window and reset preferences. It opens the screen with
// openScreen(), jumps to a section with show(), finds widgets by object name or card title, and
// checks three places: the widget, the stored value and the dialog on top. File choosers are
// replaced by lambdas, so no native dialog appears.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Raised before each use, which gives every test function and every data row an account name
    // of its own: set_1, set_2 and so on.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    QTemporaryDir files;
    QStringList opened; // names the screen registry was asked for

    // The pointer is only good while the screen is open. A test that closes the screen has to
    // watch it through a QPointer.
    ActivitySettings *openScreen()
    {
        auto *screen = new ActivitySettings;
        Common::openActivity(screen);
        ScreenHost::settle();
        return screen;
    }
    // Returns the cards in child order, which listInOrder() relies on when it compares the titles
    // as a sequence.
    static QList<SettingsRowCard *> cards(QWidget *in)
    {
        return in->findChildren<SettingsRowCard *>(QStringLiteral("settingsRow"));
    }
    // Hidden cards are passed over, so a card with the same title on a page that is not showing is
    // not returned. Gives null when nothing matches.
    static SettingsRowCard *card(QWidget *in, const QString &title)
    {
        for (SettingsRowCard *c : cards(in))
            if (c->title() == title && c->isVisible())
                return c;
        return nullptr;
    }
    // Goes straight to a section without the list. The bar title is whatever the caller passes in,
    // so only sectionsAndLeaving() checks that an entry brings its own title.
    static void show(ActivitySettings *s, Section section, const QString &title)
    {
        s->state()->open(section, title);
        ScreenHost::settle();
    }
    static QString barTitle(ActivitySettings *s) { return s->state()->appBar()->desc(); }
    // The key goes to the focused widget, as it would from a keyboard, and reaches the screen only
    // if that widget lets it through. Without focus inside the screen it is sent to the screen
    // itself.
    static void escape(ActivitySettings *s)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || !s->isAncestorOf(target))
            target = s;
        QTest::keyClick(target, Qt::Key_Escape);
        ScreenHost::settle();
    }
    // Finds the card by the settingKey property and not by its title. An empty answer means that
    // no visible card with a badge has that key.
    static QString badgeOf(ActivitySettings *s, const QString &key)
    {
        for (SettingsRowCard *c : cards(s))
            if (c->isVisible() && c->property("settingKey").toString() == key)
                if (auto *b = c->findChild<MyText *>(QStringLiteral("alertBadge")))
                    return b->sourceText();
        return {};
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Different colours give different bytes, so a plain comparison tells the old picture from the
    // new one.
    static QByteArray jpeg(const QColor &color, int w = 64, int h = 32)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(color);
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG");
        return out;
    }
    // Makes each later insert or update on the setting table fail with the text "setting refused",
    // which the tests then look for in the error dialog. Both triggers are needed because a store
    // may add a row or change an existing one. They live in the account's own database, so the
    // next test, with its new account, is not affected. Settings a test needs must be written
    // before this call.
    static void refuseSettingWrites()
    {
        DB::db().exec(QStringLiteral("CREATE TRIGGER refuse_ins BEFORE INSERT ON setting BEGIN "
                                     "SELECT RAISE(ABORT, 'setting refused'); END;"));
        DB::db().exec(QStringLiteral("CREATE TRIGGER refuse_upd BEFORE UPDATE ON setting BEGIN "
                                     "SELECT RAISE(ABORT, 'setting refused'); END;"));
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("set_%1").arg(++serial));
        // Leaves exactly one saved account. backupEntry() depends on it, since the number of
        // accounts decides whether the user is asked which data to back up.
        Login::setAccountsArray({});
        Login::addAccountToArray(acc->user, {}, {}, {}, {}, {}, false);
        host = std::make_unique<ScreenHost>(QSize(1280, 800));
        // Texts are stored sealed under sealed names: an empty text is what "unset" reads as.
        for (const char *key :
             {"app_font", "showFaNum", "request_intro_pass", "intro_pass", "selected_lang", "auto_backup_enable"})
            MyPreferences::setString(QString::fromLatin1(key), QString());
        // The size is kept as an integer and read with getInt(), so it is removed instead of being
        // set to an empty text like the keys above.
        MyPreferences::getPrefrences().remove(QStringLiteral("app_font_size"));
        // A closed database yields no value, which the reader keeps apart from a currency that is
        // stored as an empty text.
        G::setCurrencyReader([]() -> std::optional<QString> {
            if (!DB::isOpen())
                return std::nullopt;
            return Settings::getString(QStringLiteral("currency"));
        });
        // The font family, the digits and the size step are held in the process and not in the
        // account, so a value set by one test would reach the next.
        AppFonts::setInterfaceFamily(AppFonts::defaultFamily());
        TextDisplay::setPersianDigits(false);
        TextDisplay::setFontSizeStep(5);
        opened.clear();
        // The lambda copies the pointer. It points to a string literal, which lives for the whole
        // program, so the hook may be called long after this loop has ended.
        for (const char *name : {"ActivityInvoiceSettings", "ActivityEditDraftMessages"})
            ScreenHooks::set(QString::fromLatin1(name), [this, name](const ScreenHooks::Args &, std::function<void()>) {
                opened << QString::fromLatin1(name);
            });
    }
    void cleanup()
    {
        drive::closeDialogs();
        // Several tests install choosers that capture their locals by reference. They are dropped
        // here, since a later call would reach variables that no longer exist.
        ActivitySettings::setSavePathChooser({});
        ActivitySettings::setRestoreFileChooser({});
        ActivitySettingsState::setImageFileChooser({});
        // The window goes before the account, so that no screen is left standing when the account
        // is taken away.
        host.reset();
        ScreenHost::settle();
        Login::setLogAsMarketer(false);
        Access::setValue("admin", std::nullopt);
        TextDisplay::setPersianDigits(false);
        TextDisplay::setFontSizeStep(5);
        acc.reset();
    }

    // The four groups and nine entries in order, centred at most 780 wide on a wide screen and
    // 560 on a narrow one.
    void listInOrder_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("content");
        QTest::newRow("wide") << 1280 << 780;
        QTest::newRow("narrow") << 600 << 560;
    }
    void listInOrder()
    {
        QFETCH(int, width);
        QFETCH(int, content);
        QVERIFY(host->open(width, 800));
        ActivitySettings *s = openScreen();
        QCOMPARE(barTitle(s), QStringLiteral("تنظیمات"));
        QStringList groups;
        for (QWidget *g : s->findChildren<QWidget *>(QStringLiteral("settingsGroup")))
            groups << g->property("groupTitle").toString();
        QCOMPARE(groups, (QStringList{QStringLiteral("امنیت و اطلاعات"), QStringLiteral("ظاهر و اسناد"),
                                      QStringLiteral("یادآوری و ارتباط"), QStringLiteral("عملیات حساس")}));
        QStringList titles;
        for (SettingsRowCard *c : cards(s))
            titles << c->title();
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("فایل پشتیبان"), QStringLiteral("امنیت"),
                              QStringLiteral("همگام‌سازی"), QStringLiteral("نمایش"),
                              QStringLiteral("فاکتور"), QStringLiteral("واحد پول و تاریخ"), QStringLiteral("هشدارها"),
                              QStringLiteral("مرکز پیام"), QStringLiteral("حذف اطلاعات")}));
        // Centred, as wide as the screen allows up to the limit.
        auto *scroll = s->findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
        // The 24 is the room kept free beside the content. A viewport of 1280 leaves 1256, so the
        // limit of 780 applies; one of 600 leaves 576, so 560 applies. Working from the viewport
        // keeps the check right if a scroll bar takes some of the width.
        QCOMPARE(s->state()->content()->width(), std::min(content, scroll->viewport()->width() - 24));
        // Only the wide case must reach its limit exactly; the narrow one may fall below 560.
        QVERIFY(width < 700 || s->state()->content()->width() == content);
        // The keyboard walks the list: the first entry holds the focus, Down moves on.
        QCOMPARE(QApplication::focusWidget(), cards(s).first());
        QTest::keyClick(cards(s).first(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), cards(s).at(1));
    }

    // Each entry shows its section under its title; back and Esc return to the list, and from
    // the list they close the screen. The two screens of other parts open by name.
    void sectionsAndLeaving_data()
    {
        QTest::addColumn<QString>("entry");
        // The section is carried as a plain int, and the test casts the screen's value to int to
        // match.
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("backup, back button") << "فایل پشتیبان" << int(Section::Backup) << false;
        QTest::newRow("security, Esc") << "امنیت" << int(Section::Security) << true;
        QTest::newRow("synchronisation") << "همگام‌سازی" << int(Section::Sync) << true;
        QTest::newRow("display") << "نمایش" << int(Section::View) << false;
        QTest::newRow("currency and date") << "واحد پول و تاریخ" << int(Section::Currency) << true;
        QTest::newRow("alerts") << "هشدارها" << int(Section::Alerts) << true;
        QTest::newRow("removal") << "حذف اطلاعات" << int(Section::Removal) << false;
    }
    void sectionsAndLeaving()
    {
        QFETCH(QString, entry);
        QFETCH(int, section);
        QFETCH(bool, byEsc);
        ActivitySettings *s = openScreen();
        // Becomes null when the screen is deleted, which the test needs because s itself would
        // keep its old value.
        QPointer<ActivitySettings> alive(s);
        SettingsRowCard *c = card(s, entry);
        QVERIFY(c);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(int(s->state()->section()), section);
        QCOMPARE(barTitle(s), entry);
        if (byEsc) {
            escape(s);
        } else {
            auto *close = s->state()->appBar()->findChild<QWidget *>(QStringLiteral("closeArrow"));
            QVERIFY(close);
            QCOMPARE(close->toolTip(), QStringLiteral("بستن"));
            QTest::mouseClick(close, Qt::LeftButton);
            ScreenHost::settle();
        }
        // The first step back may only leave the section. Here the screen must still exist, and it
        // is the second Esc, sent from the list, that closes it.
        QVERIFY(alive);
        QCOMPARE(int(s->state()->section()), int(Section::List));
        QCOMPARE(barTitle(s), QStringLiteral("تنظیمات"));
        escape(s);
        // Polled because the screen may be deleted only on a later turn of the event loop.
        QTRY_VERIFY(!alive);
    }
    void otherScreensOpenByName()
    {
        ActivitySettings *s = openScreen();
        // The hooks set in init() note these names instead of opening anything, so the list stays
        // in front and both cards can be activated one after the other.
        card(s, QStringLiteral("فاکتور"))->activate();
        card(s, QStringLiteral("مرکز پیام"))->activate();
        ScreenHost::settle();
        QCOMPARE(opened,
                 (QStringList{QStringLiteral("ActivityInvoiceSettings"), QStringLiteral("ActivityEditDraftMessages")}));
        QCOMPARE(int(s->state()->section()), int(Section::List));
    }

    void display_data()
    {
        QTest::addColumn<QString>("control");
        // The position within the control, which need not equal what is stored: position 3 of the
        // sizes is stored as 4.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("font 3") << "fontChoice" << 2 << "app_font"
                                << "IRANSansX";
        QTest::newRow("size small") << "fontSizeChoice" << 3 << "app_font_size"
                                    << "4";
        QTest::newRow("Persian digits") << "digitsChoice" << 1 << "showFaNum"
                                        << "1";
    }
    void display()
    {
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        ActivitySettings *s = openScreen();
        show(s, Section::View, QStringLiteral("نمایش"));
        auto *font = s->findChild<QComboBox *>(QStringLiteral("fontChoice"));
        QVERIFY(font);
        // Nothing stored: the section shows the first font while the program draws its own default.
        QCOMPARE(font->currentText(), QStringLiteral("فونت ۱"));
        QCOMPARE(AppFonts::interfaceFamily(), QStringLiteral("IRANSansX"));
        QCOMPARE(s->findChild<QComboBox *>(QStringLiteral("fontSizeChoice"))->currentText(), QStringLiteral("متوسط"));
        int rebuilds = 0;
        auto conn = connect(&AppEvents::instance(), &AppEvents::isLightTheme, this, [&] { ++rebuilds; });
        // findChild() checks the type as well as the name, so the segmented control gives null
        // here and is handled in the other branch.
        if (auto *combo = s->findChild<QComboBox *>(control)) {
            combo->setCurrentIndex(index);
            // QComboBox emits activated() only when the user makes a choice. setCurrentIndex()
            // alone does not, so the signal is sent by hand.
            emit combo->activated(index);
        } else {
            auto *seg = s->findChild<SegmentedControl *>(control);
            QVERIFY(seg);
            seg->button(index)->click();
        }
        ScreenHost::settle();
        // The lambda refers to the local counter and has to be cut off before that goes out of
        // scope.
        disconnect(conn);
        if (key == QLatin1String("app_font_size"))
            QCOMPARE(QString::number(MyPreferences::getPrefrences().getInt(key).value_or(-1)), stored);
        else
            QCOMPARE(MyPreferences::getString(key), stored);
        if (key == QLatin1String("app_font")) {
            QCOMPARE(AppFonts::interfaceFamily(), stored);
            // The chosen family equals the one already in use, as checked above, and the signal is
            // still expected exactly once. The size and the digits must take effect without it.
            QCOMPARE(rebuilds, 1);
        } else {
            QCOMPARE(rebuilds, 0);
        }
        if (key == QLatin1String("app_font_size"))
            QCOMPARE(TextDisplay::fontSizeStep(), 4);
        auto *sample = s->findChild<MyText *>(QStringLiteral("digitsSample"));
        QVERIFY(sample);
        // Reads the text as drawn. The sample may show Persian digits only in the row that
        // switched them on, so the font and size rows also prove that they leave the digits alone.
        QCOMPARE(sample->shownPlainText().contains(QStringLiteral("۱۲۳۴۵۶۷۸۹۰")), key == QLatin1String("showFaNum"));
        QCOMPARE(TextDisplay::persianDigits(), key == QLatin1String("showFaNum"));
    }

    // The calendar is stored at once, without the save button.
    void calendarAtOnce()
    {
        ActivitySettings *s = openScreen();
        show(s, Section::Currency, QStringLiteral("واحد پول و تاریخ"));
        auto *seg = s->findChild<SegmentedControl *>(QStringLiteral("calendarChoice"));
        QCOMPARE(seg->chosen(), 0);
        // No settle() follows, so the value has to be stored within the click itself.
        seg->button(1)->click();
        QCOMPARE(MyPreferences::getString(QStringLiteral("selected_lang")), QStringLiteral("1"));
        seg->button(0)->click();
        QCOMPARE(MyPreferences::getString(QStringLiteral("selected_lang")), QStringLiteral("0"));
    }

    void currency_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ""
                               << "3" << false << "توجه"
                               << "واحد پولی نمی‌تواند خالی باشد.";
        QTest::newRow("stored, non-digit decimals") << "ريال"
                                                    << "a" << false << "توجه"
                                                    << "اطلاعات با موفقیت ذخیره شد.";
        QTest::newRow("write refused") << "ريال"
                                       << "3" << true << "خطا"
                                       << "setting refused";
    }
    void currency()
    {
        QFETCH(QString, currency);
        QFETCH(QString, decimals);
        QFETCH(bool, refused);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The decimals are a preference whose key begins with the user name, for instance
        // set_7minDecimal, while the currency is a row in the account's setting table. The two are
        // stored in different places, so each is checked on its own.
        const QString decimalsKey = acc->user + QStringLiteral("minDecimal");
        MyPreferences::getPrefrences().setInt(decimalsKey, 2);
        // Drops the currency held by G, so that the value noted below is read for this account and
        // not left over from an earlier row.
        G::clearCurrency();
        const QString storedBefore = Settings::getString(QStringLiteral("currency"));
        const QString shownBefore = G::currency();
        // Installed after the starting values are in place, so only the save under test runs into
        // it.
        if (refused)
            refuseSettingWrites();
        ActivitySettings *s = openScreen();
        show(s, Section::Currency, QStringLiteral("واحد پول و تاریخ"));
        auto *cur = s->findChild<MyEditText *>(QStringLiteral("edtCurency"));
        auto *dec = s->findChild<MyEditText *>(QStringLiteral("edtMinDecimal"));
        QVERIFY(cur && dec);
        QCOMPARE(cur->text(), shownBefore);
        QCOMPARE(dec->text(), QStringLiteral("2"));
        QCOMPARE(dec->maxLength(), 1);
        cur->setText(currency);
        dec->setText(decimals);
        s->state()->saveCurrency();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), title);
        QVERIFY2(drive::dialogText().contains(text), qPrintable(drive::dialogText()));
        // Only a currency that is not empty and a write that is not refused change anything.
        const bool stored = !currency.isEmpty() && !refused;
        QCOMPARE(Settings::getString(QStringLiteral("currency")), stored ? currency : storedBefore);
        QCOMPARE(G::currency(), stored ? currency : shownBefore);
        // The decimals follow the fate of the currency. In the empty and the refused rows "3" is
        // typed, yet the old 2 remains. In the stored row "a" is not a digit and is saved as 0.
        QCOMPARE(MyPreferences::getPrefrences().getInt(decimalsKey).value_or(-1), stored ? 0 : 2);
    }

    // A value stored out of range shows and is offered clamped; the picker stores on Enter and
    // leaves the value on Esc; a refused store keeps the sheet open and the badge unchanged.
    void alerts()
    {
        // 45 lies above the top of the range, which is 30, and 0 is its lowest value. Together
        // they cover the clamping and the wording for the same day.
        Settings::setInt(QStringLiteral("birthday_alert_days"), 45);
        Settings::setInt(QStringLiteral("cheque_due_alert_days"), 0);
        ActivitySettings *s = openScreen();
        show(s, Section::Alerts, QStringLiteral("هشدارها"));
        QCOMPARE(badgeOf(s, QStringLiteral("birthday_alert_days")), QStringLiteral("30 روز قبل"));
        QCOMPARE(badgeOf(s, QStringLiteral("cheque_due_alert_days")), QStringLiteral("همان روز"));

        card(s, QStringLiteral("یادآوری تاریخ تولد"))->activate();
        ScreenHost::settle();
        auto *wheel = MyPopup::topmost()->findChild<AlertDaysWheel *>(QStringLiteral("alertDaysWheel"));
        QVERIFY(wheel);
        QCOMPARE(wheel->value(), 30);
        QTest::keyClick(wheel, Qt::Key_Down); // at the end already
        QCOMPARE(wheel->value(), 30);
        QTest::keyClick(wheel, Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        // Showing 30 did not correct the stored value. It remains 45 until the user commits a
        // choice.
        QCOMPARE(Settings::getString(QStringLiteral("birthday_alert_days")), QStringLiteral("45"));

        card(s, QStringLiteral("یادآوری سررسید چک"))->activate();
        ScreenHost::settle();
        wheel = MyPopup::topmost()->findChild<AlertDaysWheel *>(QStringLiteral("alertDaysWheel"));
        QCOMPARE(wheel->value(), 0);
        // Seven presses move the wheel from 0 to 7, the notch below takes it to 8 and Up brings it
        // back to 7. Enter then stores 7.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(wheel, Qt::Key_Down);
        // An angle delta of -120 is one notch of a standard mouse wheel turned towards the user,
        // and it must count as one step, just like Down.
        QWheelEvent turn(QPointF(10, 10), wheel->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(wheel, &turn);
        QCOMPARE(wheel->value(), 8);
        QTest::keyClick(wheel, Qt::Key_Up);
        QTest::keyClick(wheel, Qt::Key_Return);
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(Settings::chequeDueAlertDays(), 7);
        QCOMPARE(badgeOf(s, QStringLiteral("cheque_due_alert_days")), QStringLiteral("7 روز قبل"));

        // Set only after 7 was stored successfully, so there is a known good value that the failed
        // store must leave alone.
        refuseSettingWrites();
        card(s, QStringLiteral("یادآوری سررسید چک"))->activate();
        ScreenHost::settle();
        MyPopupDialog *sheet = MyPopup::topmost();
        wheel = sheet->findChild<AlertDaysWheel *>(QStringLiteral("alertDaysWheel"));
        // Moves the wheel to 8, a value that differs from the stored 7, so a store that wrongly
        // went through would show in the checks below.
        QTest::keyClick(wheel, Qt::Key_Down);
        sheet->findChild<QPushButton *>(QStringLiteral("pickerCommit"))->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QVERIFY(drive::dialogText().contains(QStringLiteral("setting refused")));
        // Closes only the error message. The sheet has to be the topmost dialog again, which
        // leaves the user free to try once more or give up.
        MyPopup::closeTopmost();
        ScreenHost::settle();
        QCOMPARE(MyPopup::topmost(), sheet);
        QCOMPARE(Settings::chequeDueAlertDays(), 7);
        QCOMPARE(badgeOf(s, QStringLiteral("cheque_due_alert_days")), QStringLiteral("7 روز قبل"));
    }
    void daysLabel()
    {
        // Zero has wording of its own. The other values are written with Western digits in the
        // label itself.
        QCOMPARE(ActivitySettingsState::_daysBeforeLabel(0), QStringLiteral("همان روز"));
        QCOMPARE(ActivitySettingsState::_daysBeforeLabel(1), QStringLiteral("1 روز قبل"));
        QCOMPARE(ActivitySettingsState::_daysBeforeLabel(30), QStringLiteral("30 روز قبل"));
    }

    void security()
    {
        ActivitySettings *s = openScreen();
        show(s, Section::Security, QStringLiteral("امنیت"));
        auto *box = s->findChild<MyCheckBox *>(QStringLiteral("requestIntroPassBox"));
        QVERIFY(box && !box->value());
        QTest::mouseClick(box, Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(drive::dialogText(), QStringLiteral("ابتدا رمز ورود به برنامه را تنظیم کنید."));
        QVERIFY(!box->value());
        // A refused click writes nothing: the preference stays empty and is not set to "0", which
        // is what switching the box off stores.
        QCOMPARE(MyPreferences::getString(QStringLiteral("request_intro_pass")), QString());
        drive::closeDialogs();

        // The passcode is written behind the open screen's back. The next click must go through,
        // so the box has to look the passcode up when it is clicked and not once at opening.
        MyPreferences::setString(QStringLiteral("intro_pass"), QStringLiteral("1234"));
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(MyPreferences::getString(QStringLiteral("request_intro_pass")), QStringLiteral("1"));
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(MyPreferences::getString(QStringLiteral("request_intro_pass")), QStringLiteral("0"));
        QVERIFY(!MyPopup::topmost());

        card(s, QStringLiteral("تنظیم رمز ورود به برنامه"))->activate();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ویرایش رمز ورود به برنامه"));
    }

    // One saved account backs up the signed-in one at once; two ask first.
    void backupEntry_data()
    {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<QString>("answer");
        // An empty prefix stands for the signed-in user's name followed by an underscore, which
        // cannot be written here because the account does not exist yet.
        QTest::addColumn<QString>("prefix");
        QTest::newRow("one account") << 1 << ""
                                     << "";
        QTest::newRow("two, all") << 2 << "همه حساب‌ها"
                                  << "all_";
        QTest::newRow("two, current") << 2 << "حساب کاربری فعلی"
                                      << "";
    }
    void backupEntry()
    {
        QFETCH(int, accounts);
        QFETCH(QString, answer);
        QFETCH(QString, prefix);
        // Comes on top of the account that init() saved, which makes two.
        if (accounts == 2)
            Login::addAccountToArray(QStringLiteral("other"), {}, {}, {}, {}, {}, false);
        QStringList suggested;
        ActivitySettings::setSavePathChooser([&](QWidget *, const QString &suggestion) {
            suggested << QFileInfo(suggestion).fileName();
            return QString(); // cancelled: nothing is written
        });
        ActivitySettings *s = openScreen();
        show(s, Section::Backup, QStringLiteral("فایل پشتیبان"));
        card(s, QStringLiteral("دریافت فایل پشتیبان"))->activate();
        ScreenHost::settle();
        if (accounts == 2) {
            // The question has to come first. No file name may be suggested before the user has
            // said which accounts to back up.
            QVERIFY(suggested.isEmpty());
            QCOMPARE(drive::dialogTitle(), QStringLiteral("پشتیان‌گیری از اطلاعات"));
            QVERIFY(drive::answer(answer));
        }
        QTRY_COMPARE(suggested.size(), 1);
        // Only the beginning is compared, "all_" or for instance "set_30_", as the rest of the
        // name is not fixed by this test.
        QVERIFY2(suggested.first().startsWith((prefix.isEmpty() ? acc->user + QLatin1Char('_') : prefix)),
                 qPrintable(suggested.first()));
        // Cancelling the file dialog must not leave the overlay covering the window.
        QTRY_VERIFY(!Waiting::_shared().isShown());
    }
    void restoreEntryAndDailySwitch()
    {
        int asked = 0;
        ActivitySettings::setRestoreFileChooser([&](QWidget *, const QString &, const QString &) {
            ++asked;
            return QString();
        });
        ActivitySettings *s = openScreen();
        show(s, Section::Backup, QStringLiteral("فایل پشتیبان"));
        card(s, QStringLiteral("وارد کردن فایل پشتیبان"))->activate();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("هشدار"));
        QVERIFY(drive::dialogText().startsWith(QStringLiteral("با وارد کردن فایل پشتیبان")));
        // The warning has to stand before the file dialog. The chooser may be asked only after the
        // user has answered with the button to continue.
        QCOMPARE(asked, 0);
        QVERIFY(drive::answer(QStringLiteral("ادامه")));
        QTRY_COMPARE(asked, 1);

        auto *daily = s->findChild<MyCheckBox *>(QStringLiteral("autoBackupBox"));
        // init() emptied auto_backup_enable, so a ticked box here means that an unset preference
        // counts as switched on.
        QVERIFY(daily && daily->value());
        QTest::mouseClick(daily, Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(!AutoBackup::isEnable());
        // Looked up again and not reused, so the check also holds if the switch builds the section
        // anew.
        daily = s->findChild<MyCheckBox *>(QStringLiteral("autoBackupBox"));
        QVERIFY(daily && !daily->value());
        auto *dir = s->findChild<MyText *>(QStringLiteral("autoBackupDir"));
        QVERIFY(dir);
        QCOMPARE(dir->sourceText(), AutoBackup::dirForShow());
        QVERIFY(dir->options().selectable);
    }
    void nonAdminSeesNoPermission()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        ActivitySettings *s = openScreen();
        for (Section section : {Section::Backup, Section::Removal}) {
            // The title plays no part in the check, so any text will do.
            show(s, section, QStringLiteral("x"));
            // Searched within the current content only, so a notice elsewhere on the screen cannot
            // satisfy it.
            QVERIFY(s->state()->content()->findChild<QWidget *>(QStringLiteral("noPermissionSmall")));
            QVERIFY(!card(s->state()->content(), QStringLiteral("دریافت فایل پشتیبان")));
        }
    }

    // The dashboard picture: a picture is stored and shown; anything else, or one too large,
    // is refused and the old picture stays as it was.
    void dashboardPicture_data()
    {
        // Picks the bytes to offer and also names the file. Each file ends in .png, even the JPEG
        // that is accepted, so the decision has to rest on the content and not on the extension.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a JPEG") << "jpeg" << true;
        QTest::newRow("text named .png") << "text" << false;
        QTest::newRow("25 MB") << "large" << false;
        QTest::newRow("header claiming 60000 × 60000") << "bomb" << false;
    }
    void dashboardPicture()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        const QByteArray old = jpeg(Qt::blue);
        // saveBytes() returns an error text, so an empty answer means the picture was stored.
        QVERIFY(DashboardBackground::saveBytes(old).isEmpty());
        QByteArray chosen;
        if (kind == QLatin1String("jpeg")) {
            chosen = jpeg(Qt::red, 800, 400);
        } else if (kind == QLatin1String("text")) {
            chosen = "not a picture at all";
        } else if (kind == QLatin1String("large")) {
            chosen = jpeg(Qt::red, 800, 400);
            // The file still begins with a sound JPEG, which leaves its size as the reason for
            // refusing it.
            chosen += QByteArray(25 * 1024 * 1024, '\0');
        } else {
            chosen = jpeg(Qt::red, 16, 16);
            // FF C0 marks the JPEG frame header. Counted from the marker, two bytes of marker, two
            // of length and one of precision come first, so the height is at offset 5 and the
            // width at 7, each as two bytes with the high one first. EA 60 is 234 × 256 + 96 =
            // 60000. The file stays tiny while it claims a picture of 3.6 thousand million pixels.
            const int sof = chosen.indexOf(QByteArray("\xFF\xC0", 2));
            for (int i : {5, 7}) {
                chosen[sof + i] = char(0xEA);
                chosen[sof + i + 1] = char(0x60);
            }
        }
        const QString path = writeFile(kind + QStringLiteral(".png"), chosen);
        QStringList groups;
        ActivitySettingsState::setImageFileChooser([&](QWidget *, const QString &group, const QStringList &ext) {
            groups << group + QLatin1Char(':') + ext.join(QLatin1Char(','));
            return path;
        });
        ActivitySettings *s = openScreen();
        show(s, Section::View, QStringLiteral("نمایش"));
        // Checked before the choice, so that finding the old picture after a refusal means it was
        // kept and not that it was never loaded.
        QCOMPARE(s->state()->dashboardPicture().value_or(QByteArray()), old);
        QVERIFY(s->findChild<DashboardPicturePreview *>()->showsPicture());
        auto *choose = s->findChild<QPushButton *>(QStringLiteral("choosePicture"));
        // The button offers a change while a picture is stored; dashboardPictureRemovedAndLate()
        // checks its other text, for when there is none.
        QCOMPARE(choose->text(), QStringLiteral("تغییر تصویر"));
        choose->click();
        ScreenHost::settle();
        QCOMPARE(groups, QStringList{QStringLiteral("تصویر:jpg,jpeg,png,webp")});
        const QByteArray onDisk = DashboardBackground::readBytes().value_or(QByteArray());
        if (taken) {
            // The chosen bytes are stored exactly as they were read, without being encoded again.
            QCOMPARE(onDisk, chosen);
            QCOMPARE(s->state()->dashboardPicture().value_or(QByteArray()), chosen);
            // Success is told by the snack bar alone, while a refusal is told by a dialog.
            QVERIFY(!MyPopup::topmost());
            auto *snack = Common::currentSnackBar();
            QVERIFY(snack);
            bool said = false;
            for (MyText *t : snack->findChildren<MyText *>())
                said = said
                       || t->sourceText()
                              == QStringLiteral("تصویر پس‌زمینهٔ پیشخوان ذخیره شد.");
            QVERIFY(said);
        } else {
            QCOMPARE(onDisk, old);
            QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
            QCOMPARE(drive::dialogText(),
                     QStringLiteral("ذخیرهٔ تصویر پس‌زمینه انجام نشد."));
            // The screen's own copy is checked as well as the file, since either could have
            // changed without the other.
            QCOMPARE(s->state()->dashboardPicture().value_or(QByteArray()), old);
        }
    }
    // A store that fails says so and never shows the snack.
    void dashboardPictureStoreFails()
    {
        const QString target = DashboardBackground::localImagePath();
        // A file left at this path would keep mkpath() from creating the folder.
        QFile::remove(target);
        QVERIFY(QDir().mkpath(target)); // a folder where the file should go: the write fails
        const QString path = writeFile(QStringLiteral("fine.jpg"), jpeg(Qt::red, 200, 100));
        ActivitySettingsState::setImageFileChooser(
            [&](QWidget *, const QString &, const QStringList &) { return path; });
        ActivitySettings *s = openScreen();
        show(s, Section::View, QStringLiteral("نمایش"));
        // A snack bar from earlier may still be there, so the test compares with this one instead
        // of expecting none.
        QWidget *snackBefore = Common::currentSnackBar();
        s->findChild<QPushButton *>(QStringLiteral("choosePicture"))->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(drive::dialogText(), QStringLiteral("ذخیرهٔ تصویر پس‌زمینه انجام نشد."));
        QCOMPARE(Common::currentSnackBar(), snackBefore);
        QVERIFY(!s->state()->dashboardPicture());
        // Clears the path for later tests. rmdir() succeeds only on an empty folder, so it also
        // shows that the failed store left nothing inside.
        QVERIFY(QDir().rmdir(target));
    }
    void dashboardPictureRemovedAndLate()
    {
        QVERIFY(DashboardBackground::saveBytes(jpeg(Qt::green)).isEmpty());
        ActivitySettings *s = openScreen();
        show(s, Section::View, QStringLiteral("نمایش"));
        auto *remove = s->findChild<QPushButton *>(QStringLiteral("removePicture"));
        QVERIFY(remove);
        remove->click();
        ScreenHost::settle();
        QVERIFY(!DashboardBackground::readBytes());
        QVERIFY(!s->findChild<DashboardPicturePreview *>()->showsPicture());
        // With no picture left there is nothing to remove, so the button must be gone and not just
        // disabled.
        QVERIFY(!s->findChild<QPushButton *>(QStringLiteral("removePicture")));
        QCOMPARE(s->findChild<QPushButton *>(QStringLiteral("choosePicture"))->text(), QStringLiteral("انتخاب تصویر"));

        // A screen closed before its read comes back takes nothing and breaks nothing.
        QVERIFY(DashboardBackground::saveBytes(jpeg(Qt::green)).isEmpty());
        // Deleted before the event loop has run, so any answer to its read would arrive during
        // settle(), when the screen no longer exists. There is nothing to compare; the test passes
        // by getting through.
        auto *late = new ActivitySettings;
        delete late;
        ScreenHost::settle();
    }
};

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
