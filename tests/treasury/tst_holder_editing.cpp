/*
 * Checks what the editors of cash boxes (type 1) and bank accounts (type 2) write, and what
 * removing a holder changes. A new holder is saved together with a first deposit when its opening
 * balance is above 0; a later edit reaches only its texts. The tests open a form by type and id,
 * save it and compare the fund_acc and deposit rows, including the totals stored with the holder.
 * Removal also involves the fund_def setting, which must not go on naming a removed holder.
 */
#include "TestAccount.h"

#include "db/Settings.h"
#include "records/FundAcc.h"
#include "treasury/HolderEditing.h"

#include <QtTest>

using namespace testdb;

// The cash-box and bank-account editors' writes and a holder's removal.
class TestHolderEditing : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // Gives each test and each data row a user of its own, which lets them count rows without
    // seeing those of an earlier run.
    QString nextUser() { return QStringLiteral("holder_edit_%1").arg(++serial); }

private slots:
    void newHolders_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("deposit"); // "" for none
        QTest::newRow("cash box 250") << 1 << "250"
                                      << "250.0";
        // Persian digits and a grouping comma are both understood, and the stored text is the
        // plain number: 1,250.5 becomes 1250.5.
        QTest::newRow("cash box Persian digits") << 1 << "۲۵۰"
                                                 << "250.0";
        QTest::newRow("bank grouped") << 2 << "1,250.5"
                                      << "1250.5";
        // From here on the opening balance gives no deposit: 0, a negative, unreadable text and an
        // empty field are treated alike, and none of them stops the holder from being saved.
        QTest::newRow("cash box 0") << 1 << "0"
                                    << "";
        QTest::newRow("bank -5") << 2 << "-5"
                                 << "";
        QTest::newRow("unreadable") << 1 << "abc"
                                    << "";
        QTest::newRow("empty") << 2 << ""
                               << "";
    }
    void newHolders()
    {
        QFETCH(int, type);
        QFETCH(QString, opening);
        QFETCH(QString, deposit);
        TestAccount acc(nextUser());
        HolderEditing::Form f = HolderEditing::open(type, 0);
        f.name = "صندوق فروشگاه";
        f.openingBalance = opening;
        const qint64 id = HolderEditing::save(f);
        // Holder 1 is there before the test begins, so a new one must get a higher id.
        QVERIFY(id > 1);
        const QVariantMap h = row("fund_acc", QStringLiteral("fund_acc_id = %1").arg(id));
        QCOMPARE(h.value("type").toLongLong(), qint64(type));
        QCOMPARE(h.value("name").toString(), f.name);
        const QString where = QStringLiteral("fund_acc_id = %1").arg(id);
        // Without a usable opening balance no row at all may exist; a deposit with price 0 would
        // fail here.
        QCOMPARE(count("deposit", where), qint64(deposit.isEmpty() ? 0 : 1));
        if (!deposit.isEmpty()) {
            const QVariantMap d = row("deposit", where);
            QCOMPARE(d.value("price").toString(), deposit);
            QCOMPARE(d.value("info").toString(), QStringLiteral("موجودی اولیه"));
            // 0 means that no withdrawal is paired with it: the opening balance is not half of a
            // transfer.
            QCOMPARE(d.value("withdrawal_id").toLongLong(), qint64(0));
            // The holder's row was read right after the save, so the save itself must have brought
            // the stored total up to date.
            QCOMPARE(h.value("deposit").toString(), deposit);
            QCOMPARE(FundAcc::getCurrentBalance(id), deposit.toDouble());
        }
    }

    void refusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        const QString badCard = QStringLiteral("شماره کارت وارد شده معتبر نمی‌باشد.");
        QTest::newRow("cash box without name") << 1 << ""
                                               << "" << QStringLiteral("عنوان صندوق وارد نشده است.");
        // Both the name and the card are wrong; the name is the one reported.
        QTest::newRow("bank without name, bad card") << 2 << ""
                                                     << "1234" << QStringLiteral("عنوان حساب وارد نشده است.");
        // A single blank is accepted as a name, so the check does not trim.
        QTest::newRow("one blank") << 1 << " "
                                   << ""
                                   << "";
        // Blanks, and hyphens in the next row, are ignored when the card number is checked.
        QTest::newRow("valid card with blanks") << 2 << "ملت"
                                                << "6037 9911 9999 9990"
                                                << "";
        QTest::newRow("valid card with hyphens") << 2 << "ملت"
                                                 << "6037-9911-9999-9990"
                                                 << "";
        // Only the last digit differs from the valid rows, so length and grouping cannot be the
        // cause. By the Luhn rule for card numbers the valid digits add up to 100 and these to
        // 101, which is no multiple of 10.
        QTest::newRow("invalid card") << 2 << "ملت"
                                      << "6037 9911 9999 9991" << badCard;
        // The card number is optional: an empty one is accepted, not treated as invalid.
        QTest::newRow("empty card") << 2 << "ملت"
                                    << ""
                                    << "";
    }
    void refusals()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, card);
        QFETCH(QString, message);
        TestAccount acc(nextUser());
        HolderEditing::Form f = HolderEditing::open(type, 0);
        f.name = name;
        f.cardNumber = card;
        QCOMPARE(HolderEditing::refusal(f), message);
        // The same check guards an existing account.
        if (type == 2 && !name.isEmpty()) {
            // The account is first saved without its card, since it has to exist before it can be
            // edited. The card of the data row is then typed into the reopened form, which must
            // give the same message as the new form did. Rows without a name are left out because
            // there the name is what is refused.
            HolderEditing::Form ok = f;
            ok.cardNumber.clear();
            HolderEditing::Form edit = HolderEditing::open(2, HolderEditing::save(ok));
            edit.cardNumber = card;
            QCOMPARE(HolderEditing::refusal(edit), message);
        }
    }

    void aBankAccountKeepsItsTextsAsTyped()
    {
        TestAccount acc(nextUser());
        HolderEditing::Form f = HolderEditing::open(2, 0);
        f.name = "ملت";
        f.ownerName = "رضا";
        f.accountNumber = "12-34";
        // Mixes a hyphen with blanks on purpose: the card check ignores them, but the save must
        // store them as typed.
        f.cardNumber = "6037-9911 9999 9990";
        f.shabaNumber = "IR12";
        f.bankBranch = "مرکزی";
        f.info = "حساب اصلی";
        f.openingBalance = "100";
        const qint64 id = HolderEditing::save(f);
        const HolderEditing::Form again = HolderEditing::open(2, id);
        QCOMPARE(again.cardNumber, f.cardNumber);
        QCOMPARE(again.accountNumber, f.accountNumber);
        QCOMPARE(again.shabaNumber, f.shabaNumber);
        QCOMPARE(again.bankBranch, f.bankBranch);
        QCOMPARE(again.ownerName, f.ownerName);
        QCOMPARE(again.info, f.info);
        // The opening balance belongs to new holders only, so it comes back empty although a
        // deposit of 100 was made from it.
        QVERIFY(again.openingBalance.isEmpty());

        // An edit writes the texts only: type, totals and the opening deposit stay.
        HolderEditing::Form edit = again;
        edit.name = "ملت ۲";
        // Two values the edit must not act on: 999 would show as a second deposit or a changed
        // total, and type 1 would turn the account into a cash box.
        edit.openingBalance = "999";
        edit.type = 1;
        HolderEditing::save(edit);
        const QVariantMap h = row("fund_acc", QStringLiteral("fund_acc_id = %1").arg(id));
        QCOMPARE(h.value("name").toString(), QStringLiteral("ملت ۲"));
        QCOMPARE(h.value("type").toLongLong(), qint64(2));
        QCOMPARE(h.value("deposit").toString(), QStringLiteral("100.0"));
        QCOMPARE(count("deposit", QStringLiteral("fund_acc_id = %1").arg(id)), qint64(1));
    }

    // The deposit carries its holder's id, so the holder's row comes first and is already written
    // when the trigger refuses the deposit. An unchanged count therefore shows that both inserts
    // share one transaction.
    void aRefusedDepositWritesNoHolder()
    {
        TestAccount acc(nextUser());
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON deposit BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // Taken as a starting point instead of expecting a fixed number, since the account has at
        // least holder 1 from the start.
        const qint64 before = count("fund_acc");
        HolderEditing::Form f = HolderEditing::open(1, 0);
        f.name = "صندوق";
        f.openingBalance = "250";
        QVERIFY_THROWS_EXCEPTION(DbError, HolderEditing::save(f));
        QCOMPARE(count("fund_acc"), before);
    }

    void removal()
    {
        TestAccount acc(nextUser());
        HolderEditing::Form f = HolderEditing::open(2, 0);
        f.name = "ملت";
        const qint64 bank = HolderEditing::save(f);
        // The same form is saved again and gives a second holder with the same name.
        const qint64 other = HolderEditing::save(f);
        Settings::setInt("fund_def", bank);
        // Removing a holder that is not the default leaves fund_def alone; removing the default
        // one, two lines on, sets it back to holder 1.
        HolderEditing::remove(other);
        QCOMPARE(Settings::getString("fund_def"), QString::number(bank));
        HolderEditing::remove(bank);
        QCOMPARE(Settings::getString("fund_def"), QStringLiteral("1"));
        // Both rows are still in the table and only marked as removed; a real delete would count
        // 0.
        QCOMPARE(count("fund_acc", QStringLiteral("fund_acc_id IN (%1, %2) AND remove = 1").arg(bank).arg(other)),
                 qint64(2));

        // A failing soft delete leaves the default where it was.
        const qint64 third = HolderEditing::save(f);
        Settings::setInt("fund_def", third);
        // Refuses the update that marks the holder as removed. A fund_def already set back to 1
        // and not rolled back would show in the last check.
        DB::db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON fund_acc BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, HolderEditing::remove(third));
        QCOMPARE(Settings::getString("fund_def"), QString::number(third));
    }
};

QTEST_MAIN(TestHolderEditing)
#include "tst_holder_editing.moc"
