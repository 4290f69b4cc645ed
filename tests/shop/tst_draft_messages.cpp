/*
 * Checks how the message draft settings are stored and read back: five switches and seven texts,
 * each kept in the setting table under the user name followed by a fixed key. One table of
 * accessor pointers drives the tests of storage and of separation between users, while two helpers
 * read all values at once to compare them with the defaults. Tests that need a database make an
 * account under a new user name, so rows written by one test do not reach the next.
 */
#include "TestAccount.h"
#include "core/S.h"
#include "db/Settings.h"
#include "shop/DraftMessages.h"

#include <QtTest>

using namespace testdb;

namespace {

// One setting with its accessors. Either the switch pair or the text pair is set and the other is
// null, and keys() picks its branch by testing setSwitch.
struct Value
{
    // The part of the stored key after the user name. It need not resemble the accessor's name:
    // getReciveDraft() reads "reciveDebit".
    const char *key;
    bool (*getSwitch)();
    void (*setSwitch)(bool);
    QString (*getText)();
    void (*setText)(const QString &);
};

const QList<Value> &values()
{
    static const QList<Value> v{
        {"includeBalanceForRecive", &DraftMessages::getIncludeBalanceForRecive,
         &DraftMessages::setIncludeBalanceForRecive, nullptr, nullptr},
        {"includeBalanceForPay", &DraftMessages::getIncludeBalanceForPay, &DraftMessages::setIncludeBalanceForPay,
         nullptr, nullptr},
        {"includeBalanceForSell", &DraftMessages::getIncludeBalanceForSell, &DraftMessages::setIncludeBalanceForSell,
         nullptr, nullptr},
        {"includeBalanceForBuy", &DraftMessages::getIncludeBalanceForBuy, &DraftMessages::setIncludeBalanceForBuy,
         nullptr, nullptr},
        {"insertPersonName", &DraftMessages::getInsertPersonName, &DraftMessages::setInsertPersonName, nullptr,
         nullptr},
        {"extensionName", nullptr, nullptr, &DraftMessages::getExtensionName, &DraftMessages::setExtensionName},
        {"TrackingCodeDraft", nullptr, nullptr, &DraftMessages::getTrackingCodeDraft,
         &DraftMessages::setTrackingCodeDraft},
        {"reciveDebit", nullptr, nullptr, &DraftMessages::getReciveDraft, &DraftMessages::setReciveDraft},
        {"payDebit", nullptr, nullptr, &DraftMessages::getPayDraft, &DraftMessages::setPayDraft},
        {"sellDebit", nullptr, nullptr, &DraftMessages::getSellDraft, &DraftMessages::setSellDraft},
        {"buyDebit", nullptr, nullptr, &DraftMessages::getBuyDraft, &DraftMessages::setBuyDraft},
        {"personDebitDraft", nullptr, nullptr, &DraftMessages::getDebitDraft, &DraftMessages::setDebitDraft},
    };
    return v;
}

QStringList allTexts()
{
    return {DraftMessages::getExtensionName(), DraftMessages::getTrackingCodeDraft(), DraftMessages::getReciveDraft(),
            DraftMessages::getPayDraft(),      DraftMessages::getSellDraft(),         DraftMessages::getBuyDraft(),
            DraftMessages::getDebitDraft()};
}

QList<bool> allSwitches()
{
    return {DraftMessages::getIncludeBalanceForRecive(), DraftMessages::getIncludeBalanceForPay(),
            DraftMessages::getIncludeBalanceForSell(), DraftMessages::getIncludeBalanceForBuy(),
            DraftMessages::getInsertPersonName()};
}

// Must stay in the same order as allTexts(), since the two lists are compared position by
// position. The extension name comes first and is the only one whose default is empty.
const QStringList kDefaults{QString(),       S::draft_tracking_code(), S::draft_recive(), S::draft_pay(),
                            S::draft_sell(), S::draft_buy(),           S::draft_debt()};

} // namespace

class TestDraftMessages : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // Counts up before use, so the names run drafts_1, drafts_2 and so on, and each account starts
    // without stored drafts.
    QString nextUser() { return QStringLiteral("drafts_%1").arg(++serial); }

private slots:
    // Stands first so that it runs before any account is made. The second isOpen() check shows
    // that reading the drafts does not open a database as a side effect.
    void defaultsWithoutDatabase()
    {
        QVERIFY(!DB::isOpen());
        QCOMPARE(allSwitches(), QList<bool>(5, false));
        QCOMPARE(allTexts(), kDefaults);
        QVERIFY(!DB::isOpen());
    }

    void freshAccountReadsDefaults()
    {
        TestAccount a(nextUser());
        QCOMPARE(allSwitches(), QList<bool>(5, false));
        QCOMPARE(allTexts(), kDefaults);
        // Reading a default must not write it: no row for this user may exist afterwards.
        QCOMPARE(count("setting", "setting_key LIKE '" + a.user + "%'"), 0);
    }

    // Each value is stored under the user name and its own key, as a user's write.
    void keys_data()
    {
        QTest::addColumn<int>("index");
        // Passes the position in the table and uses the stored key as the row's name, so a failure
        // names the setting concerned.
        for (int i = 0; i < values().size(); ++i)
            QTest::newRow(values().at(i).key) << i;
    }
    void keys()
    {
        QFETCH(int, index);
        const Value &v = values().at(index);
        TestAccount a(nextUser());
        // For user drafts_2 and the first entry this gives "drafts_2includeBalanceForRecive", with
        // no separator between the parts.
        const QString key = a.user + QString::fromLatin1(v.key);
        if (v.setSwitch) {
            v.setSwitch(true);
            QCOMPARE(v.getSwitch(), true);
            QCOMPARE(row("setting", "setting_key = '" + key + "'").value("setting_value").toString(),
                     QStringLiteral("true"));
            // Turning a switch off stores the word "false" and does not remove the row.
            v.setSwitch(false);
            QCOMPARE(v.getSwitch(), false);
            QCOMPARE(row("setting", "setting_key = '" + key + "'").value("setting_value").toString(),
                     QStringLiteral("false"));
        } else {
            // The line break, the Persian letters and the "#" must all survive the round trip
            // unchanged.
            const QString text = QStringLiteral("سطر اول\nسطر دوم #");
            v.setText(text);
            QCOMPARE(v.getText(), text);
            QCOMPARE(row("setting", "setting_key = '" + key + "'").value("setting_value").toString(), text);
        }
        // The switch branch has written twice by now, so a count of one shows that the second
        // write replaced the first.
        QCOMPARE(count("setting", "setting_key = '" + key + "'"), 1);
        QCOMPARE(count("setting",
                       "setting_key = '" + key + "' AND send_to_server = 0 AND update_by_user = '" + a.user + "'"),
                 1);
        QVERIFY(a.syncStarts() > 0);
    }

    void rowsOfAnotherUserAreNeverRead()
    {
        TestAccount a(nextUser());
        // Every foreign row holds "true", so a read under the wrong user would show at once, as a
        // switch that is on or as a text that differs from its default.
        for (const Value &v : values())
            Settings::setString(QStringLiteral("someone_else") + QString::fromLatin1(v.key), QStringLiteral("true"));
        // The same key without any user name (as written before a sign-in) is not ours either.
        Settings::setString(QStringLiteral("sellDebit"), QStringLiteral("کلید بی نام"));
        QCOMPARE(allSwitches(), QList<bool>(5, false));
        QCOMPARE(allTexts(), kDefaults);
    }

    void emptyTextsAndOddSwitches()
    {
        TestAccount a(nextUser());
        DraftMessages::setSellDraft(QStringLiteral("فروش شما"));
        // Clearing a draft brings its default text back, whereas clearing the extension name
        // leaves it empty, because empty is its default.
        DraftMessages::setSellDraft(QString());
        QCOMPARE(DraftMessages::getSellDraft(), S::draft_sell());
        DraftMessages::setExtensionName(QStringLiteral("عزیز"));
        DraftMessages::setExtensionName(QString());
        QCOMPARE(DraftMessages::getExtensionName(), QString());
        // A switch is on only for the exact text "true"; other case, other words or a leading
        // space read as off. The values go in through Settings because the switch's own setter
        // takes only a bool.
        for (const char *stored : {"True", "1", "yes", " true"}) {
            Settings::setString(DraftMessages::key(DraftMessages::INSERT_PERSON_NAME), QString::fromLatin1(stored));
            QVERIFY2(!DraftMessages::getInsertPersonName(), stored);
        }
    }
};

// Needs no window system, as these tests use settings and the database but no widgets.
QTEST_GUILESS_MAIN(TestDraftMessages)
#include "tst_draft_messages.moc"
