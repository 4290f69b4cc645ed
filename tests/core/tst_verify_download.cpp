// The check of a downloaded installer against its detached signature and the installation's key.
#include "TestSigningKey.h"

#include "core/platform/Installer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each row writes a file, then hands its path, a signature and a PEM key to
// Platform::verifyDownload. The file is read from disk, so the temporary directory must outlive
// the rows; two separate keys make it possible to offer a well-formed signature by the wrong
// signer.
class TestVerifyDownload : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    TestSigningKey key;
    TestSigningKey otherKey;

    // Returns the path, or an empty string if the file could not be written in full. Every row
    // reuses one name, and Truncate keeps the tail of a longer earlier file out of a shorter one.
    // Empty content passes, since 0 bytes written equals its size.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("new_version.exe"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    static QByteArray payload()
    {
        // More than one read block, so the digest runs over several updates.
        QByteArray b;
        // Gives 7, 38, 69 and so on, the same bytes on every run; the pattern repeats after 256
        // bytes.
        for (int i = 0; i < 200000; ++i)
            b.append(char(i * 31 + 7));
        return b;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(key.ok());
        QVERIFY(otherKey.ok());
    }

    void verification_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QByteArray>("pem");
        QTest::addColumn<bool>("valid");
        const QByteArray data = payload();
        const QByteArray good = key.sign(data);
        QByteArray flipped = data;
        // Changes a single bit deep inside the 200000 bytes, so a digest of just the beginning
        // would miss it.
        flipped[123456] = char(flipped[123456] ^ 0x01);
        QByteArray badSignature = good;
        // The signature keeps its length, so the refusal has to come from the check itself and not
        // from a wrong size.
        badSignature[badSignature.size() / 2] = char(badSignature[badSignature.size() / 2] ^ 0x40);
        QByteArray oneLine = key.publicPem();
        // Each line break becomes the two characters backslash and n, which the check must turn
        // back before it can read the key.
        oneLine.replace('\n', "\\n");

        QTest::newRow("good signature") << data << good << key.publicPem() << true;
        QTest::newRow("the key on one line, as an installation file keeps it") << data << good << oneLine << true;
        QTest::newRow("one flipped byte in the file") << flipped << good << key.publicPem() << false;
        QTest::newRow("a damaged signature") << data << badSignature << key.publicPem() << false;
        QTest::newRow("signed by another key") << data << otherKey.sign(data) << key.publicPem() << false;
        QTest::newRow("no signature") << data << QByteArray() << key.publicPem() << false;
        QTest::newRow("no key configured") << data << good << QByteArray() << false;
        QTest::newRow("a key that is no key")
            << data << good << QByteArray("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n") << false;
        // An empty file is valid content when its signature matches; what the "no signature" row
        // refuses is the missing signature.
        QTest::newRow("an empty file signed") << QByteArray() << key.sign(QByteArray()) << key.publicPem() << true;
    }
    void verification()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, signature);
        QFETCH(QByteArray, pem);
        QFETCH(bool, valid);
        const QString path = writeFile(file);
        QVERIFY(!path.isEmpty());
        QString error;
        QCOMPARE(Platform::verifyDownload(path, signature, pem, &error), valid);
        // The error text is set exactly when the check fails, so callers can show it without a
        // case of their own.
        QCOMPARE(error.isEmpty(), valid);
    }

    void missingFileIsRefused()
    {
        QString error;
        QVERIFY(!Platform::verifyDownload(dir.filePath(QStringLiteral("absent.exe")), key.sign("x"), key.publicPem(),
                                          &error));
        QVERIFY(!error.isEmpty());
    }

    void starterSeamRecordsTheStart()
    {
        QStringList started;
        // The starter stands in for launching a program and holds a reference to the local list,
        // so it has to be removed before the list goes out of scope.
        Platform::setInstallerStarter([&started](const QString &path) {
            started << path;
            return true;
        });
        QVERIFY(Platform::startInstaller(QStringLiteral("/x/new_version.exe")));
        QCOMPARE(started, QStringList{QStringLiteral("/x/new_version.exe")});
        Platform::setInstallerStarter({});
    }
};

QTEST_GUILESS_MAIN(TestVerifyDownload)
#include "tst_verify_download.moc"
