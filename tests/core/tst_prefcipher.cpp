/*
 * Checks the unsealed text form of PrefCipher: encrypt pads and encrypts a text into base64, and
 * decrypt undoes that or gives no value. Fixed vectors pin the stored form, so that text already
 * on disk stays readable; round trips over chosen lengths pin the padding; altered or foreign
 * input and unusable keys must be refused. Where a test has a _data function, Qt Test calls it
 * once per row.
 */
#include "core/PrefCipher.h"

#include <QtTest>

namespace {
// 32 bytes, the key length of AES-256. The vectors below hold for this key only, so changing it
// means making them again.
const QByteArray kKey = QByteArrayLiteral("0123456789abcdef0123456789abcdef");
}

class TestPrefCipher : public QObject
{
    Q_OBJECT
private slots:
    void matchesReferenceVectors_data();
    void matchesReferenceVectors();
    void paddingAlwaysAddsOneToSixteenBytes_data();
    void paddingAlwaysAddsOneToSixteenBytes();
    void rejectsWhatItDidNotWrite_data();
    void rejectsWhatItDidNotWrite();
    void refusesAKeyOfWrongLength();
};

// Made with `openssl enc -aes-256-ctr` from a zero IV over the PKCS7-padded UTF-8 text.
void TestPrefCipher::matchesReferenceVectors_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("encrypted");
    QTest::newRow("name") << QStringLiteral("LogedUserName") << QStringLiteral("MdLvQkvnKlIbZFrsZURCdg==");
    // A text that fills its block still gets padding, a whole block of it: 16 + 16 = 32 bytes, or
    // 44 characters of base64.
    QTest::newRow("one whole block") << QStringLiteral("0123456789abcdef")
                                     << QStringLiteral("TYy6FBuHbwBRE1rjYyMkExT7EgmFV+y7yhgNOzp9ZoI=");
    QTest::newRow("persian") << QStringLiteral("سلام") << QStringLiteral("pQ5Ro/cVgLJhIjOJCE9JfQ==");
}

void TestPrefCipher::matchesReferenceVectors()
{
    QFETCH(QString, plain);
    QFETCH(QString, encrypted);
    QCOMPARE(PrefCipher::encrypt(plain, kKey), encrypted);
    QCOMPARE(PrefCipher::decrypt(encrypted, kKey).value_or(QStringLiteral("<none>")), plain);
}

void TestPrefCipher::paddingAlwaysAddsOneToSixteenBytes_data()
{
    // The expected length is the byte count raised to the next multiple of 16, then four
    // characters for each three bytes begun. 15 bytes become 16 and give 24; 17 become 32 and give
    // 44; the 2000 bytes of the last row become 2016 and give 2688.
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("base64Length");
    QTest::newRow("15 bytes") << QString(15, QLatin1Char('x')) << 24;
    QTest::newRow("16 bytes") << QString(16, QLatin1Char('x')) << 44;
    QTest::newRow("17 bytes") << QString(17, QLatin1Char('x')) << 44;
    // Eight Persian letters are 16 UTF-8 bytes: the length counts bytes, not characters.
    QTest::newRow("16 bytes of persian") << QStringLiteral("سلامسلام") << 44;
    // Past the first block the counter moves on; the text must still come back whole.
    QTest::newRow("many blocks") << QString(1000, QChar(0x06F1)) << 2688;
}

void TestPrefCipher::paddingAlwaysAddsOneToSixteenBytes()
{
    QFETCH(QString, plain);
    QFETCH(int, base64Length);
    const QString encrypted = PrefCipher::encrypt(plain, kKey);
    QCOMPARE(encrypted.size(), base64Length);
    QCOMPARE(PrefCipher::decrypt(encrypted, kKey).value_or(QString()), plain);
}

void TestPrefCipher::rejectsWhatItDidNotWrite_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("not base64") << QStringLiteral("!!not base64!!") << kKey;
    QTest::newRow("not whole blocks") << QString::fromLatin1(QByteArray(15, 'a').toBase64()) << kKey;
    QTest::newRow("plain text") << QStringLiteral("ali") << kKey;
    // The 16 stored bytes are just the padded text, with no room for a tag. A wrong key shows only
    // because the garbage it yields does not end in valid padding.
    QTest::newRow("other key") << QStringLiteral("MdLvQkvnKlIbZFrsZURCdg==")
                               << QByteArrayLiteral("fedcba9876543210fedcba9876543210");
    // The last byte altered so that it decrypts to 0x11 and to 0x00: no valid padding.
    QTest::newRow("padding too long") << QStringLiteral("MdLvQkvnKlIbZFrsZURCZA==") << kKey;
    QTest::newRow("padding zero") << QStringLiteral("MdLvQkvnKlIbZFrsZURCdQ==") << kKey;
}

void TestPrefCipher::rejectsWhatItDidNotWrite()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, key);
    QVERIFY(!PrefCipher::decrypt(stored, key).has_value());
}

void TestPrefCipher::refusesAKeyOfWrongLength()
{
    QVERIFY(PrefCipher::encrypt(QStringLiteral("x"), QByteArrayLiteral("short")).isEmpty());
    QVERIFY(PrefCipher::encrypt(QStringLiteral("x"), QByteArray()).isEmpty());
    // The stored text is the valid vector from above, so the key, one byte short, is the only
    // reason to refuse.
    QVERIFY(!PrefCipher::decrypt(QStringLiteral("MdLvQkvnKlIbZFrsZURCdg=="), kKey.left(31)).has_value());
}

QTEST_GUILESS_MAIN(TestPrefCipher)
#include "tst_prefcipher.moc"
