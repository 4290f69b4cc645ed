/*
 * Runs the format and duplicate checks over one table, getters(), which pairs the name of each
 * text with its function. A separate test compares the table with the declarations found in the
 * source of the header, so a getter without a table row fails there. That test needs
 * KESTROVA_SOURCE_DIR to name the source root, while the others work on the compiled functions
 * alone. The fill tests have a table of their own, with the text, the value and the expected
 * result.
 */
#include "core/S.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <map>

// The fixed texts as the program shows them: every getter of S answers a well-formed Persian
// text (Persian letters, half-spaces only inside words, no stray blanks), no two getters answer
// the same text, and S::fill puts a value in place of every "#".
class tst_S : public QObject
{
    Q_OBJECT
private slots:
    void everyDeclaredTextIsChecked();
    void wellFormed_data();
    void wellFormed();
    void noTwoGettersShareATextByMistake();
    void fill_data();
    void fill();
    void labelsLeaveTheColonToTheCaller();
};

namespace {

using Getter = QString (*)();

// Makes one table row from a getter's name: the name as a string, then the address of the
// function. Both come from the same token, so they cannot drift apart, and a misspelt name does
// not compile.
#define T(name)                                                                                                        \
    {                                                                                                                  \
        QStringLiteral(#name), &S::name                                                                                \
    }
// The map hands out its rows sorted by name whatever the order of the list, which
// everyDeclaredTextIsChecked relies on. A name entered twice is kept once.
const std::map<QString, Getter> &getters()
{
    // Built on the first call and shared by the later ones, so references to it stay valid.
    static const std::map<QString, Getter> g = {
        T(yes),
        T(no),
        T(ok),
        T(cancel),
        T(attention),
        T(error),
        T(error_try_again_later),
        T(server_error),
        T(system_doing_sync_prosecc),
        T(reciving_data),
        T(search),
        T(help),
        T(information),
        T(more_info),
        T(app_name),
        T(app_already_running),
        T(app_already_running_desc),
        T(settings),
        T(contact_suport),
        T(help_video),
        T(add_other_account),
        T(user_account),
        T(login),
        T(signup),
        T(view_account),
        T(username),
        T(password),
        T(phone_number),
        T(store_name),
        T(user_name_empty),
        T(user_name_cant_space),
        T(password_empty),
        T(user_name_or_pass_incorect),
        T(loged_befor),
        T(max_account_login),
        T(app_vertion_old),
        T(active_login_limit_title),
        T(to_many_login_are_you_want_remove_other),
        T(active_sessions),
        T(sign_out_this_device),
        T(active_login_limit_tip),
        T(last_activity),
        T(unknown_device),
        T(remove_session_title),
        T(remove_session_description),
        T(add_by),
        T(edit_by),
        T(inn),
        T(sync),
        T(not_sync),
        T(search_in_persons),
        T(person_is_request),
        T(transaction_summury),
        T(sell_sum),
        T(pay_sum),
        T(recive_sum),
        T(back_from_sell),
        T(back_from_buy),
        T(recived_cheque),
        T(payed_cheque),
        T(sell_benefit),
        T(back_count_large_then_buy),
        T(back_count_large_then_sell),
        T(draft_buy),
        T(draft_debt),
        T(draft_recive),
        T(draft_pay),
        T(draft_sell),
        T(draft_tracking_code),
        T(now_can_please_login),
        T(draft_desc),
        T(sms_panel_desc),
        T(alert_input_price_zero),
        T(change_product_price_group),
        T(zero_data),
    };
    return g;
}
#undef T

// U+200C, the zero-width non-joiner, which the comments here call a half-space.
const QChar kZwnj(0x200C);

// The half-space itself does not count as a letter, so two of them in a row are refused.
bool isLetter(QChar c) { return c.isLetter() && c != kZwnj; }

} // namespace

// The table above covers every text S declares, so a text added later is checked too.
void tst_S::everyDeclaredTextIsChecked()
{
    const QString root = qEnvironmentVariable("KESTROVA_SOURCE_DIR");
    // Without the variable the test fails instead of passing with nothing checked.
    QVERIFY2(!root.isEmpty(), "KESTROVA_SOURCE_DIR is not set");
    QFile header(root + QStringLiteral("/src/core/S.h"));
    QVERIFY(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    QStringList declared;
    // Matches declarations without parameters, written exactly in this form, and captures the
    // name. S::fill takes arguments and is therefore left out. A new getter has to keep this form,
    // blanks included, to be counted.
    const QRegularExpression re(QStringLiteral(R"(static QString (\w+)\(\);)"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        declared << it.next().captured(1);
    QStringList checked;
    for (const auto &[name, getter] : getters())
        checked << name;
    // Only this list needs sorting, because the names taken from the map are in order already.
    declared.sort();
    QCOMPARE(checked, declared);
}

// newRow() copies the name, so the temporary UTF-8 bytes may go once the row exists.
void tst_S::wellFormed_data()
{
    QTest::addColumn<QString>("text");
    for (const auto &[name, getter] : getters())
        QTest::newRow(name.toUtf8().constData()) << getter();
}

void tst_S::wellFormed()
{
    QFETCH(QString, text);
    // A text made of blanks alone counts as empty.
    QVERIFY(!text.trimmed().isEmpty());
    // Arabic yeh and kaf look alike but break search and sorting against what users type.
    for (QChar arabic : {QChar(0x064A), QChar(0x0643), QChar(0x0649)})
        QVERIFY2(!text.contains(arabic), qPrintable(QStringLiteral("Arabic letter U+%1").arg(arabic.unicode(), 4, 16)));
    // A half-space joins two parts of one word: never at an edge, beside a blank or doubled.
    for (qsizetype i = text.indexOf(kZwnj); i >= 0; i = text.indexOf(kZwnj, i + 1)) {
        // The edges are checked first: a failed check returns from the test, so at(i - 1) and at(i
        // + 1) below stay within the text.
        QVERIFY2(i > 0 && i + 1 < text.size(), "half-space at an edge");
        QVERIFY2(isLetter(text.at(i - 1)) && isLetter(text.at(i + 1)),
                 qPrintable(QStringLiteral("half-space not inside a word at %1").arg(i)));
    }
    // Lines are separated by a plain line feed, so a carriage return is refused anywhere, as is a
    // tab.
    QVERIFY(!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\r')));
    if (!text.contains(QLatin1Char('\n')))
        QVERIFY2(text == text.trimmed(), "a one-line text with a blank at an edge");
    // The lines of a longer text may be indented (or be blank) on purpose; inside a line words
    // are one blank apart.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The indent is cut off first, so that its blanks are not taken for a double blank between
        // words.
        const QString words = line.trimmed();
        QVERIFY2(!words.contains(QStringLiteral("  ")), qPrintable(line));
        // A line of blanks alone passes, because words is empty then; a line with words and a
        // blank after them fails.
        QVERIFY2(words.isEmpty() || !line.endsWith(QLatin1Char(' ')), qPrintable(line));
    }
}

void tst_S::noTwoGettersShareATextByMistake()
{
    std::map<QString, QString> seen;
    for (const auto &[name, getter] : getters()) {
        // emplace() does not overwrite. For a text seen before, fresh is false and it points to
        // the earlier entry, so the message names both getters.
        const auto [it, fresh] = seen.emplace(getter(), name);
        QVERIFY2(fresh, qPrintable(name + QStringLiteral(" answers the text of ") + it->second));
    }
}

void tst_S::fill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("max accounts")
        << S::max_account_login() << "10"
        << QStringLiteral("حد نصاب ورود به حساب کاربری 10 عدد می‌باشد.");
    QTest::newRow("every occurrence") << "# و # و #"
                                      << "x"
                                      << "x و x و x";
    // The value must not be searched again after it is put in: doing so would turn #1 into #11,
    // then #111, without end.
    QTest::newRow("value holding #") << "کد # ثبت شد"
                                     << "#1"
                                     << "کد #1 ثبت شد";
    // A text without a placeholder comes back as it was, and the value is dropped.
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
    // The number overload must act like the text "42". The expected column belongs to the string
    // value, so the result is worked out here, on a copy because replace() changes its string in
    // place.
    QCOMPARE(S::fill(text, qint64(42)), QString(text).replace(QLatin1Char('#'), QStringLiteral("42")));
}

void tst_S::labelsLeaveTheColonToTheCaller()
{
    // Shown as "<label>: <time>": the caller adds ": ".
    QVERIFY(!S::last_activity().isEmpty());
    // A colon in the label as well would show up twice on the screen.
    QVERIFY(!S::last_activity().contains(QLatin1Char(':')));
}

QTEST_GUILESS_MAIN(tst_S)
#include "tst_s.moc"
