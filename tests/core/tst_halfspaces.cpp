/*
 * Looks for Persian texts that lack their half-spaces or are misspelt, in the texts S returns and
 * in the program's sources. initTestCase() reads the .cpp and .h files under src into m_sources
 * once, and the three table tests then search those contents. The first table pins single texts,
 * the second bans words joined without their half-space, the third bans patterns. The searches see
 * raw file text, source comments included, so a banned form fails wherever it stands.
 */
#include "core/S.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <functional>
#include <map>

// Persian interface texts carry their half-spaces (U+200C): «می‌شود», not «میشود». Each row is a
// text as it was written without them and the text the program shows. Texts that are stored,
// sent to the server or used as keys are not in this table: they stay as they are.
class TestHalfSpaces : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shownTexts_data();
    void shownTexts();
    void noLostFormsInSources_data();
    void noLostFormsInSources();
    void noMisspellingsInSources_data();
    void noMisspellingsInSources();

private:
    // Where the text of a row comes from, when it is a getter of S.
    static QString textOf(const QString &place);
    QStringList filesContaining(const QString &text) const;
    QStringList filesMatching(const QRegularExpression &re) const;

    std::map<QString, QString> m_sources; // path under src/ -> contents
};

namespace {

// The zero-width non-joiner is invisible in an editor, so code here names it and the tables write
// it as an escape.
const QChar kZwnj(0x200C);

// Maps the name used in a row to the getter that gives its text. Rows starting with S:: are looked
// up here, so a new one needs an entry in this map as well, or its test fails on an empty text.
const std::map<QString, std::function<QString()>> &getters()
{
    static const std::map<QString, std::function<QString()>> g = {
        {QStringLiteral("S::system_doing_sync_prosecc"), &S::system_doing_sync_prosecc},
        {QStringLiteral("S::user_name_empty"), &S::user_name_empty},
        {QStringLiteral("S::user_name_cant_space"), &S::user_name_cant_space},
        {QStringLiteral("S::loged_befor"), &S::loged_befor},
        {QStringLiteral("S::max_account_login"), &S::max_account_login},
        {QStringLiteral("S::app_vertion_old"), &S::app_vertion_old},
        {QStringLiteral("S::active_login_limit_title"), &S::active_login_limit_title},
        {QStringLiteral("S::to_many_login_are_you_want_remove_other"), &S::to_many_login_are_you_want_remove_other},
        {QStringLiteral("S::active_sessions"), &S::active_sessions},
        {QStringLiteral("S::active_login_limit_tip"), &S::active_login_limit_tip},
        {QStringLiteral("S::remove_session_description"), &S::remove_session_description},
        {QStringLiteral("S::person_is_request"), &S::person_is_request},
        {QStringLiteral("S::back_count_large_then_buy"), &S::back_count_large_then_buy},
        {QStringLiteral("S::back_count_large_then_sell"), &S::back_count_large_then_sell},
        {QStringLiteral("S::draft_buy"), &S::draft_buy},
        {QStringLiteral("S::draft_debt"), &S::draft_debt},
        {QStringLiteral("S::draft_recive"), &S::draft_recive},
        {QStringLiteral("S::draft_sell"), &S::draft_sell},
        {QStringLiteral("S::draft_desc"), &S::draft_desc},
        {QStringLiteral("S::sms_panel_desc"), &S::sms_panel_desc},
        {QStringLiteral("S::change_product_price_group"), &S::change_product_price_group},
        {QStringLiteral("S::zero_data"), &S::zero_data},
    };
    return g;
}

} // namespace

void TestHalfSpaces::initTestCase()
{
    // The folder that holds src, given by whoever starts the test. When this function fails,
    // QtTest runs none of the tests, so a missing setting cannot pass unnoticed.
    const QString root = qEnvironmentVariable("KESTROVA_SOURCE_DIR");
    QVERIFY2(!root.isEmpty(), "KESTROVA_SOURCE_DIR is not set");
    // Only src is searched. This file lies under tests and is full of the banned forms, so a wider
    // search would report it.
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Cuts off the root and the slash after it: with root /k, the file /k/src/core/S.h is kept
        // as src/core/S.h. These keys are what a failure prints.
        m_sources[path.mid(root.size() + 1)] = QString::fromUtf8(f.readAll());
    }
    // A check that a form is found nowhere would pass for nothing if too few files were read, so a
    // wrong or half-empty folder has to stop the run here.
    QVERIFY(m_sources.size() > 50);
}

QString TestHalfSpaces::textOf(const QString &place)
{
    const auto it = getters().find(place);
    return it == getters().end() ? QString() : it->second();
}

QStringList TestHalfSpaces::filesContaining(const QString &text) const
{
    QStringList out;
    for (const auto &[path, contents] : m_sources) {
        // An exact search for the characters. A source that writes the half-space as an escape, or
        // splits a text over two literals, does not contain the text as searched for.
        if (contents.contains(text))
            out << path;
    }
    return out;
}

void TestHalfSpaces::shownTexts_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    auto row = [](const char *place, const char16_t *written, const char16_t *shown) {
        QTest::newRow(place) << QString::fromLatin1(place) << QString::fromUtf16(written) << QString::fromUtf16(shown);
    };
    row("S::system_doing_sync_prosecc", u"اپلیکیشن در حال همگام سازی اطلاعات میباشد.",
        u"اپلیکیشن در حال همگام سازی اطلاعات می\u200cباشد.");
    row("S::user_name_empty", u"نام کاربری نمیتواند خالی باشد.", u"نام کاربری نمی\u200cتواند خالی باشد.");
    row("S::user_name_cant_space", u"نام کاربری نمیتواند فاصله داشته باشد.",
        u"نام کاربری نمی\u200cتواند فاصله داشته باشد.");
    row("S::loged_befor", u"قبلاً با این حساب کاربری وارد شدهاید.", u"قبلاً با این حساب کاربری وارد شده\u200cاید.");
    // The # stands in the getter's own text, so it is compared as it is.
    row("S::max_account_login", u"حد نصاب ورود به حساب کاربری # عدد میباشد.",
        u"حد نصاب ورود به حساب کاربری # عدد می\u200cباشد.");
    row("S::app_vertion_old", u"نسخه برنامه قدیمی میباشد.", u"نسخه برنامه قدیمی می\u200cباشد.");
    row("S::active_login_limit_title", u"ظرفیت دستگاههای متصل تکمیل شده است",
        u"ظرفیت دستگاه\u200cهای متصل تکمیل شده است");
    row("S::to_many_login_are_you_want_remove_other", u"برای ادامه، یکی از دستگاههای زیر را انتخاب کنید",
        u"برای ادامه، یکی از دستگاه\u200cهای زیر را انتخاب کنید");
    row("S::active_sessions", u"دستگاههای متصل", u"دستگاه\u200cهای متصل");
    row("S::active_login_limit_tip", u"این کار فقط دسترسی دستگاه انتخابشده را قطع میکند.",
        u"این کار فقط دسترسی دستگاه انتخاب\u200cشده را قطع می\u200cکند.");
    row("S::remove_session_description", u"به حساب کاربری قطع میشود. سپس میتوانید وارد حساب کاربری شوید.",
        u"به حساب کاربری قطع می\u200cشود. سپس می\u200cتوانید وارد حساب کاربری شوید.");
    row("S::person_is_request", u"شخص طلبکار میباشد", u"شخص طلبکار می\u200cباشد");
    row("S::back_count_large_then_buy", u"از تعداد خرید آن بیشتر میباشد.", u"از تعداد خرید آن بیشتر می\u200cباشد.");
    row("S::back_count_large_then_sell", u"از تعداد فروش آن بیشتر میباشد.", u"از تعداد فروش آن بیشتر می\u200cباشد.");
    row("S::draft_buy", u"اطلاعات خرید از شما به شرح زیر خدمتتان ارسال میگردد.",
        u"اطلاعات خرید از شما به شرح زیر خدمتتان ارسال می\u200cگردد.");
    row("S::draft_debt", u"مانده حساب کل شما به شرح زیر خدمتتان ارسال میگردد.",
        u"مانده حساب کل شما به شرح زیر خدمتتان ارسال می\u200cگردد.");
    row("S::draft_recive", u"اطلاعات پرداخت شما به شرح زیر خدمتتان ارسال میگردد.",
        u"اطلاعات پرداخت شما به شرح زیر خدمتتان ارسال می\u200cگردد.");
    row("S::draft_sell", u"اطلاعات خرید شما به شرح زیر خدمتتان ارسال میگردد.",
        u"اطلاعات خرید شما به شرح زیر خدمتتان ارسال می\u200cگردد.");
    // A row may hold just a part of a text, as the check is contains(). This getter has two rows,
    // each for its own passage.
    row("S::draft_desc", u"در این قسمت میتوانید متن پیش نویس بنویسید و ذخیره نمایید.\nبطور مثال میخواهید",
        u"در این قسمت می\u200cتوانید متن پیش نویس بنویسید و ذخیره نمایید.\nبطور مثال می\u200cخواهید");
    row("S::draft_desc", u"از این به بعد شما میتوانید متن نوشته شده",
        u"از این به بعد شما می\u200cتوانید متن نوشته شده");
    row("S::sms_panel_desc", u"این بخش مربوط به قالب های سامانه پیامکی میباشد.",
        u"این بخش مربوط به قالب های سامانه پیامکی می\u200cباشد.");
    row("S::sms_panel_desc", u"(سامانه پیامکی برای ارسال پیامک انبوه میباشد. و با شمارهای مثل 30004757 ارسال میشود.)",
        u"(سامانه پیامکی برای ارسال پیامک انبوه می\u200cباشد. و با شماره\u200cای مثل 30004757 ارسال می\u200cشود.)");
    row("S::change_product_price_group", u"برای افزایش قیمت کالا بصورت یکجا از این بخش میتوانید استفاده کنید.",
        u"برای افزایش قیمت کالا بصورت یکجا از این بخش می\u200cتوانید استفاده کنید.");
    row("S::zero_data", u"در این قسمت میتوانید تمامی معاملات، چکها، هزینهها و … را حذف نمایید.",
        u"در این قسمت می\u200cتوانید تمامی معاملات، چکها، هزینه\u200cها و … را حذف نمایید.");
    // From here on places are plain descriptions, not getters: the text is searched for in the
    // sources, so it must match the literal there character for character.
    row("date picker: invalid date", u"تاریخ وارد شده صحیح نمیباشد.", u"تاریخ وارد شده صحیح نمی\u200cباشد.");
    // The quotes belong to the search: with them the word must be a whole literal, and not a word
    // within a longer one.
    row("date field: Tuesday", u"\"سهشنبه\"", u"\"سه\u200cشنبه\"");
    row("restricted section", u"دسترسی به این بخش محدود میباشد.", u"دسترسی به این بخش محدود می\u200cباشد.");
    row("thermal labels: preparing", u"در حال آمادهسازی چاپ...", u"در حال آماده\u200cسازی چاپ...");
    row("start-up password: repeat differs", u"تکرار رمز صحیح نمیباشد.", u"تکرار رمز صحیح نمی\u200cباشد.");
    row("sign-in chooser", u"برای ادامه، یکی از گزینههای زیر را انتخاب کنید",
        u"برای ادامه، یکی از گزینه\u200cهای زیر را انتخاب کنید");
    row("help box sample", u"مشخصات زیر مربوط به شما میباشد و در فاکتور درج خواهد شد.",
        u"مشخصات زیر مربوط به شما می\u200cباشد و در فاکتور درج خواهد شد.");
    row("scanner: pause dialog title", u"تنظیمات اسکن پیدرپی", u"تنظیمات اسکن پی\u200cدرپی");
    row("person grid: no rows", u"ردیفها را پر کن یا از اکسل بچسبان", u"ردیف\u200cها را پر کن یا از اکسل بچسبان");
    row("person group chooser: title", u"\"گروههای شخص\"", u"\"گروه\u200cهای شخص\"");
    row("person group chooser: pending note", u"گروههای ساعتدار هنوز ساخته نشدهاند و هنگام ثبت اشخاص ساخته میشوند.",
        u"گروه\u200cهای ساعت\u200cدار هنوز ساخته نشده\u200cاند و هنگام ثبت اشخاص ساخته می\u200cشوند.");
    row("date dialog: every row", u"\"برای همه ردیفها\"", u"\"برای همه ردیف\u200cها\"");
    row("scanner: pause explanation",
        u"پس از هر اسکن موفق، دوربین تا زمان انتخابشده بارکد جدیدی را ثبت نمیکند. صفر یعنی بدون مکث.",
        u"پس از هر اسکن موفق، دوربین تا زمان انتخاب\u200cشده بارکد جدیدی را ثبت نمی\u200cکند. صفر یعنی بدون مکث.");
}

void TestHalfSpaces::shownTexts()
{
    QFETCH(QString, place);
    QFETCH(QString, written);
    QFETCH(QString, shown);
    // Only half-spaces were added.
    QVERIFY(shown.contains(kZwnj));
    // Taking the half-spaces out of shown must give written back, so a row cannot change the
    // wording too. remove() works in place, hence the copy: shown is needed whole further down.
    QCOMPARE(QString(shown).remove(kZwnj), written);

    if (place.startsWith(QLatin1String("S::"))) {
        const QString text = textOf(place);
        QVERIFY2(!text.isEmpty(), qPrintable(place));
        QVERIFY2(text.contains(shown), qPrintable(text));
    } else {
        QVERIFY2(!filesContaining(shown).isEmpty(), "the shown text is in no source file");
    }
    // Runs for both kinds of row: the old form must be gone from all sources, not just from the
    // place the row names.
    const QStringList lost = filesContaining(written);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u' ')));
}

// Word forms without their half-space that no interface text may use again.
void TestHalfSpaces::noLostFormsInSources_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    auto row = [](const char16_t *written, const char16_t *shown) {
        const QString w = QString::fromUtf16(written);
        // The word serves as its own tag, in UTF-8, so a failure names the form that came back.
        QTest::newRow(w.toUtf8().constData()) << w << QString::fromUtf16(shown);
    };
    // The search finds a form inside longer words, so this one also catches its negative نمیباشد.
    row(u"میباشد", u"می\u200cباشد");
    // A stem: it also finds میتواند and میتوانید.
    row(u"میتوان", u"می\u200cتوان");
    row(u"میشود", u"می\u200cشود");
    row(u"میکند", u"می\u200cکند");
    row(u"میگردد", u"می\u200cگردد");
    row(u"میخواهید", u"می\u200cخواهید");
    row(u"شدهاید", u"شده\u200cاید");
    row(u"دستگاههای", u"دستگاه\u200cهای");
    row(u"گزینههای", u"گزینه\u200cهای");
    row(u"هزینهها", u"هزینه\u200cها");
    row(u"انتخابشده", u"انتخاب\u200cشده");
    row(u"سهشنبه", u"سه\u200cشنبه");
    row(u"نسخههای", u"نسخه\u200cهای");
    row(u"تازهترین", u"تازه\u200cترین");
    row(u"شدهاند", u"شده\u200cاند");
    row(u"نشستهای", u"نشست\u200cهای");
    row(u"پیشنویس", u"پیش\u200cنویس");
}

QStringList TestHalfSpaces::filesMatching(const QRegularExpression &re) const
{
    QStringList out;
    for (const auto &[path, contents] : m_sources) {
        if (contents.contains(re))
            out << path;
    }
    return out;
}

// Misspellings, plain spaces for half-spaces and missing spaces that no interface text may bring
// back, with the form to use.
// "انتخاب شده" and "آرشیو شده" as a verb ("… انتخاب شده است") keep their space.
void TestHalfSpaces::noMisspellingsInSources_data()
{
    // wrong is a regular expression and right is a sample of correct text that the expression must
    // not match.
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("right");
    auto row = [](const char *name, const char16_t *wrong, const char16_t *right) {
        QTest::newRow(name) << QString::fromUtf16(wrong) << QString::fromUtf16(right);
    };
    // Written with a plain space where the half-space belongs.
    row("share", u"اشتراک گذاری", u"اشتراک\u200cگذاری");
    row("backup", u"پشتیبان گیری", u"پشتیبان\u200cگیری");
    row("pre-invoice", u"پیش فاکتور", u"پیش\u200cفاکتور");
    row("preparing", u"آماده سازی", u"آماده\u200cسازی");
    row("sorting", u"مرتب سازی", u"مرتب\u200cسازی");
    row("sessions", u"نشست های", u"نشست\u200cهای");
    row("selected", u"انتخاب شده(?! است)", u"انتخاب\u200cشده");
    row("archived", u"آرشیو شده(?! است)", u"آرشیو\u200cشده");
    // The right form begins with the wrong one and adds only the tanwin mark, so the lookahead is
    // needed: without it every correct use would match.
    row("already", u"قبلا(?!ً)", u"قبلاً");
    row("ever", u"تا ?بحال", u"تا به حال");
    row("based on", u"براساس", u"بر اساس");
    row("presented", u"ارایه", u"ارائه");
    row("origin", u"مبدا(?!ً)", u"مبدأ");
    // A full stop with a letter straight on both sides. The two ranges take in the Arabic letters
    // and the Persian ones such as پ and ی, but neither the Persian digits from U+06F0 nor Latin
    // letters, so ۲.۵ and a Latin file name do not match. The compiler turns the escapes into
    // characters before the expression is read.
    row("space after a full stop", u"[\u0621-\u064A\u067E-\u06CC]\\.[\u0621-\u064A\u067E-\u06CC]", u"کنید. مانند");
    row("space before a bracket", u"[\u0621-\u064A\u067E-\u06CC]\\([\u0621-\u064A\u067E-\u06CC]", u"حذف (حذف");
}

void TestHalfSpaces::noMisspellingsInSources()
{
    QFETCH(QString, wrong);
    QFETCH(QString, right);
    const QRegularExpression re(wrong);
    // An invalid expression matches nothing, and the search below would then pass without having
    // looked.
    QVERIFY2(re.isValid(), qPrintable(re.errorString()));
    // Guards against a pattern that is too wide: قبلا without its lookahead would be stopped here,
    // before it reported correct texts.
    QVERIFY2(!right.contains(re), "the right form is taken for the wrong one");
    const QStringList lost = filesMatching(re);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u' ')));
}

void TestHalfSpaces::noLostFormsInSources()
{
    QFETCH(QString, written);
    QFETCH(QString, shown);
    // Keeps the two columns in step: the banned word is exactly the right one with its half-spaces
    // gone.
    QCOMPARE(QString(shown).remove(kZwnj), written);
    const QStringList lost = filesContaining(written);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u' ')));
}

QTEST_GUILESS_MAIN(TestHalfSpaces)
#include "tst_halfspaces.moc"
