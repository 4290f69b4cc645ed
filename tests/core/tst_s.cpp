#include "core/S.h"

#include <QtTest>

class tst_S : public QObject
{
    Q_OBJECT
private slots:
    void fill_data();
    void fill();
    void multiLineTexts_data();
    void multiLineTexts();
    void sampleTexts();
};

void tst_S::fill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("max accounts") << S::max_account_login() << "10"
                                  << QStringLiteral("حد نصاب ورود به حساب کاربری 10 عدد می‌باشد.");
    QTest::newRow("every occurrence") << "# و # و #" << "x" << "x و x و x";
    QTest::newRow("value holding #") << "کد # ثبت شد" << "#1" << "کد #1 ثبت شد";
    QTest::newRow("no placeholder") << S::ok() << "5" << S::ok();
    QTest::newRow("tracking code") << S::draft_tracking_code() << "TR-77"
                                   << QStringLiteral("با تشکر از خرید شما\nمرسوله شما با کد رهگیری TR-77 ارسال شد.");
}

void tst_S::fill()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(S::fill(text, value), expected);
}

void tst_S::multiLineTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expectedLine");
    QTest::newRow("receipt") << S::draft_recive() << 2 << 0 << QStringLiteral("با تشکر از پرداخت شما");
    QTest::newRow("sms panel indent") << S::sms_panel_desc() << 11 << 7 << QStringLiteral("    توجه:");
    QTest::newRow("price zero ends in two blanks") << S::alert_input_price_zero() << 4 << 3 << QStringLiteral("  ");
    QTest::newRow("price change indent") << S::change_product_price_group() << 5 << 3
                                         << QStringLiteral("    برای احتیاط قبل از اعمال تغییرات، فایل پشتیبان بگیرید.");
    QTest::newRow("zero data empty lines") << S::zero_data() << 9 << 2 << QString();
    QTest::newRow("drafts help") << S::draft_desc() << 5 << 4
                                 << QStringLiteral("برای اینکار کافیست در صفحه مشتری در قسمت شماره همراه مشتری روی دکمه پیامک و یا دکمه اشتراک کلیک کنید.");
}

void tst_S::multiLineTexts()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(int, line);
    QFETCH(QString, expectedLine);
    const QStringList parts = text.split(QLatin1Char('\n'));
    QCOMPARE(parts.size(), lines);
    QCOMPARE(parts.at(line), expectedLine);
}

void tst_S::sampleTexts()
{
    QCOMPARE(S::app_name(), QStringLiteral("Kestrova"));
    QCOMPARE(S::yes(), QStringLiteral("بله"));
    QCOMPARE(S::no(), QStringLiteral("نه"));
    QCOMPARE(S::error_try_again_later(), QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."));
    QCOMPARE(S::to_many_login_are_you_want_remove_other(),
             QStringLiteral("برای ادامه، یکی از دستگاه‌های زیر را انتخاب کنید و دکمهٔ «خروج از این دستگاه» را بزنید."));
    // The caller adds ": " after it.
    QCOMPARE(S::last_activity(), QStringLiteral("آخرین فعالیت"));
    QVERIFY(!S::last_activity().contains(QLatin1Char(':')));
    QVERIFY(S::zero_data().startsWith(QStringLiteral("در این قسمت می‌توانید تمامی معاملات، چکها، هزینه‌ها و … را حذف نمایید.\n")));
}

QTEST_GUILESS_MAIN(tst_S)
#include "tst_s.moc"
