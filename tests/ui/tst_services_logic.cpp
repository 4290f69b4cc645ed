/*
 * Checks logic that needs no window: the wording of an age, the note shown after a date, which
 * addresses may be opened and in what form, and the order of the checks on a new password. Each
 * test reads its cases from a data table and calls one area of the program with them. Time is
 * fixed in both date tests, passed as an argument in the first and set as the program's clock in
 * the second, so the results do not depend on the day they run.
 */
#include "TempEnv.h"
#include "core/IntroPassword.h"
#include "core/MyDate.h"
#include "core/TimeAgo.h"
#include "core/UrlCheck.h"

#include <QtTest>

class TestServicesLogic : public QObject
{
    Q_OBJECT
private slots:
    void timeDifferent_data()
    {
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<QString>("text");
        const qint64 min = 60000, hour = 3600000, day = 86400000;
        // A moment still to come has a negative age and reads like one less than a minute old.
        QTest::newRow("future") << qint64(-5000) << "چند لحظه پیش";
        QTest::newRow("59999") << qint64(59999) << "چند لحظه پیش";
        QTest::newRow("60000") << min << "1 دقیقه پیش";
        // Units are cut off, not rounded: 59 * 60000 + 59999 = 3599999 ms is one millisecond short
        // of an hour and still reads 59 minutes.
        QTest::newRow("59 min") << 59 * min + 59999 << "59 دقیقه پیش";
        QTest::newRow("1 hour") << hour << "1 ساعت پیش";
        QTest::newRow("23 h") << 24 * hour - 1 << "23 ساعت پیش";
        // From one day up to 48 hours the text is the word for yesterday instead of a count; at 48
        // hours the count of days begins with 2.
        QTest::newRow("26 h") << 26 * hour << "دیروز";
        QTest::newRow("47 h") << 47 * hour << "دیروز";
        QTest::newRow("48 h") << 48 * hour << "2 روز پیش";
        QTest::newRow("29 days") << 29 * day << "29 روز پیش";
        QTest::newRow("30 days") << 30 * day << "1 ماه پیش";
        // Months are blocks of 30 days: 359 / 30 gives 11 after cutting off.
        QTest::newRow("359 days") << 359 * day << "11 ماه پیش";
        // Years begin at 365 days, so the days from 360 to 364 read as 12 months: 362 / 30 gives
        // 12.
        QTest::newRow("362 days") << 362 * day << "12 ماه پیش";
        QTest::newRow("365 days") << 365 * day << "1 سال پیش";
        // 800 / 365 is a little over 2, so two full years.
        QTest::newRow("800 days") << 800 * day << "2 سال پیش";
    }
    void timeDifferent()
    {
        QFETCH(qint64, ago);
        QFETCH(QString, text);
        const qint64 now = 1'800'000'000'000LL;
        QCOMPARE(Common::timeDifferent(now - ago, now), text);
    }

    // The note after a shown date: the age of that date against the program's clock; no note
    // for an empty or unreadable date, nor for a stored moment of 0.
    void ageNoteOfADate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("note");
        // 25.5 hours before the fixed clock of the test, which is past one day and below two.
        QTest::newRow("yesterday") << "1405/09/24 - 10:30:00"
                                   << " (دیروز)";
        QTest::newRow("today") << "1405/09/25 - 09:00:00"
                               << " (3 ساعت پیش)";
        QTest::newRow("this moment") << "1405/09/25 - 12:00:00"
                                     << " (چند لحظه پیش)";
        QTest::newRow("three years ago") << "1402/09/20 - 08:00:00"
                                         << " (3 سال پیش)";
        // 65 days and 4 hours earlier, which makes two blocks of 30 days.
        QTest::newRow("two months ago") << "1405/07/20 - 08:00:00"
                                        << " (2 ماه پیش)";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("a date without its time") << "1405/09/24"
                                                 << "";
        // Has the right shape but month 13 and day 40, so it must be refused by value and not by
        // pattern alone.
        QTest::newRow("not a date") << "1405/13/40 - 10:00:00"
                                    << "";
    }
    void ageNoteOfADate()
    {
        QFETCH(QString, date);
        QFETCH(QString, note);
        // The environment is made new for each row, before the clock is set.
        TempEnv env;
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0)); // 1405/09/25 12:00
        MyDate::setClock([now] { return now; });
        QCOMPARE(Common::ageNoteOf(date),
                 note.isEmpty() ? QString() : QStringLiteral("<small>") + note + QStringLiteral("<//small>"));
        // A stored moment: the same clock, and nothing for none.
        QCOMPARE(Common::ageNoteOfMilli(0), QString());
        // 26 hours earlier, so the same word as in the timeDifferent row of that age.
        QCOMPARE(Common::ageNoteOfMilli(now.toMSecsSinceEpoch() - 26 * 3600000LL),
                 QStringLiteral("<small> (دیروز)<//small>"));
        // Takes the fixed clock away again so that it does not stay in force after this row.
        MyDate::setClock({});
    }

    void urls_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened"); // empty: refused
        QTest::newRow("https") << "https://example.com/a?b=1"
                               << "https://example.com/a?b=1";
        QTest::newRow("http") << "http://example.com"
                              << "http://example.com";
        QTest::newRow("mailto") << "mailto:shop@example.com"
                                << "mailto:shop@example.com";
        // Blanks and hyphens are removed from the number, leaving bare digits.
        QTest::newRow("tel cleaned") << "tel:0912 345-6789"
                                     << "tel:09123456789";
        // Persian digits become ASCII ones, and a plus is kept at the front; the row with a plus
        // further in is refused.
        QTest::newRow("tel persian digits") << "tel:+۹۸۹۱۲"
                                            << "tel:+98912";
        QTest::newRow("sms with body") << "sms:0912?body=salam"
                                       << "sms:0912?body=salam";
        // This names a file, not a folder. The folder rows at the end show which file addresses do
        // open.
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("relative") << "/tmp/x"
                                  << "";
        QTest::newRow("no scheme") << "example.com"
                                   << "";
        QTest::newRow("http without host") << "http:///x"
                                           << "";
        QTest::newRow("tel without digits") << "tel:abc"
                                            << "";
        QTest::newRow("tel plus inside") << "tel:09+12"
                                         << "";
        QTest::newRow("smb") << "smb://host/share"
                             << "";
        QTest::newRow("empty") << ""
                               << "";
        // The whole host is one number: 127 * 16777216 + 1 = 2130706433, which is another spelling
        // of 127.0.0.1. Such forms are refused, as are the hexadecimal and shortened ones below,
        // while the plain four-part form is accepted.
        QTest::newRow("numeric host") << "http://2130706433/"
                                      << "";
        QTest::newRow("hex host") << "https://0x7f.0.0.1/"
                                  << "";
        QTest::newRow("short quad") << "http://127.1"
                                    << "";
        QTest::newRow("quad") << "http://127.0.0.1:8080/a"
                              << "http://127.0.0.1:8080/a";
        // The mark # starts the fragment, so the host is the part before it and the later @ has no
        // meaning for it.
        QTest::newRow("fragment is not the host") << "https://evil.com#@good.com"
                                                  << "https://evil.com#@good.com";
        // Here the part before @ is a user name and the real host follows it, so the address would
        // mislead a reader.
        QTest::newRow("user info") << "https://good.com@evil.com/"
                                   << "";
        // The string holds a single backslash; it is doubled for C++.
        QTest::newRow("backslash") << "https://evil.com\\@good.com/"
                                   << "";
        QTest::newRow("newline in the host") << "https://good.com\n/"
                                             << "";
        // Blanks and line breaks at the ends are trimmed, whereas the one inside the address in
        // the row above leads to refusal.
        QTest::newRow("blanks around") << " https://good.com\n"
                                       << "https://good.com";
        // This row and the next stand just outside the valid port range of 1 to 65535.
        QTest::newRow("port 0") << "https://good.com:0/"
                                << "";
        QTest::newRow("port 65536") << "https://good.com:65536/"
                                    << "";
        QTest::newRow("upper case host") << "https://Good.COM/x"
                                         << "https://good.com/x";
        // Subject and body are the two fields let through. The plus is written as %2B, so that a
        // mail program cannot read it as a blank.
        QTest::newRow("mailto subject and body") << "mailto:a.b@example.com?subject=Hi%20there&body=x+y"
                                                 << "mailto:a.b@example.com?subject=Hi%20there&body=x%2By";
        QTest::newRow("mailto attach") << "mailto:a@example.com?attach=/etc/passwd"
                                       << "";
        QTest::newRow("mailto cc") << "mailto:a@example.com?cc=b@example.com"
                                   << "";
        QTest::newRow("mailto two subjects") << "mailto:a@example.com?subject=1&subject=2"
                                             << "";
        QTest::newRow("mailto two addresses") << "mailto:a@example.com,b@example.com"
                                              << "";
        QTest::newRow("mailto numeric domain") << "mailto:a@2130706433"
                                               << "";
        QTest::newRow("mailto port") << "mailto:a@example.com:25"
                                     << "";
        QTest::newRow("mailto without local part") << "mailto:@example.com"
                                                   << "";
        // A mail without an address is allowed when it has fields to fill in, unlike the bare
        // scheme in the next row.
        QTest::newRow("mailto to be addressed") << "mailto:?subject=a%20b&body=c"
                                                << "mailto:?subject=a%20b&body=c";
        QTest::newRow("mailto with nothing") << "mailto:"
                                             << "";
        // A folder that exists on the machine running the test, so the accepted case does not rely
        // on a fixed path.
        const QString folder = QUrl::fromLocalFile(QDir::tempPath()).toString();
        QTest::newRow("file folder") << folder << folder;
        QTest::newRow("file missing") << "file:///no/such/folder"
                                      << "";
    }
    void urls()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        const auto url = Common::launchableUrl(address);
        if (opened.isEmpty())
            QVERIFY2(!url, qPrintable(address));
        else {
            QVERIFY2(url.has_value(), qPrintable(address));
            // Compared in fully encoded form, so that escapes such as %20 are checked as they are
            // and not shown decoded.
            QCOMPARE(url->toString(QUrl::FullyEncoded), opened);
        }
    }

    void passwordChecks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("clear");
        // Each row fails only at its check, and an earlier check wins over a later one.
        QTest::newRow("1 wrong old first") << "1234"
                                           << "1111"
                                           << "12"
                                           << "99" << false << "رمز قبلی بدرستی وارد نشده است." << false;
        // No password is set, so an empty old one passes, and the two new entries differ in the
        // last digit.
        QTest::newRow("2 repeat differs")
            << ""
            << ""
            << "1234"
            << "1235" << false << "تکرار رمز صحیح نمی‌باشد." << false;
        // An empty new password is a request to remove the current one. It is tested before the
        // length, or it would fail as not having four digits.
        QTest::newRow("3 empty clears") << "1234"
                                        << "1234"
                                        << ""
                                        << "" << true << "رمز ورود با موفقبت ذخیره شد." << true;
        QTest::newRow("4 three digits") << ""
                                        << ""
                                        << "123"
                                        << "123" << false << "رمز ورود باید ۴ رقمی باشد." << false;
        // Four characters, so the length check passes and the check for English digits is the one
        // that refuses.
        QTest::newRow("5 persian digits") << ""
                                          << ""
                                          << "۱۲۳۴"
                                          << "۱۲۳۴" << false << "رمز باید عدد انگلیسی باشد." << false;
        // With no current password the old field stays empty, and the new one is stored without a
        // request to clear.
        QTest::newRow("6 first password") << ""
                                          << ""
                                          << "4321"
                                          << "4321" << true << "رمز ورود با موفقبت ذخیره شد." << false;
        QTest::newRow("6 change") << "1234"
                                  << "1234"
                                  << "5678"
                                  << "5678" << true << "رمز ورود با موفقبت ذخیره شد." << false;
    }
    void passwordChecks()
    {
        QFETCH(QString, current);
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, repeat);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(bool, clear);
        const IntroPasswordCheck r = IntroPassword::check(current, old, fresh, repeat);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.message, message);
        QCOMPARE(r.clearRequest, clear);
    }
};

// Runs on a QCoreApplication, without a display, because no widget is created here.
QTEST_GUILESS_MAIN(TestServicesLogic)
#include "tst_services_logic.moc"
