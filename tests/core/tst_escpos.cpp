// A ticket written in chunks over a Bluetooth Low Energy link, driven by a fake link that
// acknowledges each write when the test says so.
#include "core/platform/EscPos.h"

#include <QtTest>

namespace {

// A ticket with a picture tall enough for several bands, its blank lines and the cut.
QByteArray sampleTicket()
{
    QImage picture(576, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = y % 17; x < picture.width(); x += 29)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    EscPos::Ticket t;
    t.image(picture, 576);
    t.text(QStringLiteral(" "));
    t.text(QStringLiteral(" "));
    t.cut();
    return t.bytes();
}

struct FakeLink
{
    QList<QByteArray> writes;
    int answers = 0;
    bool ok = false;
    QString error;
};

} // namespace

class TestEscPos : public QObject
{
    Q_OBJECT

private slots:
    void chunkSize_data()
    {
        QTest::addColumn<int>("mtu");
        QTest::addColumn<int>("size");
        QTest::newRow("smallest link") << 23 << 20;
        QTest::newRow("larger link") << 185 << 182;
        QTest::newRow("largest link") << 517 << 514;
        QTest::newRow("not known yet") << -1 << 20;
        QTest::newRow("nonsense") << 5 << 20;
    }
    void chunkSize()
    {
        QFETCH(int, mtu);
        QTEST(EscPos::ChunkWriter::chunkSize(mtu), "size");
    }

    // Every byte in order, in chunks of the link's size, one write at a time, and done once
    // only after the last chunk was written.
    void writesInChunks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("size");
        const QByteArray ticket = sampleTicket();
        QTest::newRow("ticket on the smallest link") << ticket << 20;
        QTest::newRow("ticket on a larger link") << ticket << 182;
        QTest::newRow("exact multiple") << ticket.left(182 * 3) << 182;
        QTest::newRow("shorter than a chunk") << ticket.left(7) << 182;
    }
    void writesInChunks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, size);
        FakeLink link;
        EscPos::ChunkWriter writer(
            bytes, size, [&](const QByteArray &chunk) { link.writes << chunk; },
            [&](bool ok, const QString &error) {
                ++link.answers;
                link.ok = ok;
                link.error = error;
            });
        writer.written(); // an acknowledgment before anything was written skips nothing
        QVERIFY(link.writes.isEmpty());
        writer.start();
        const int expected = int((bytes.size() + size - 1) / size);
        for (int i = 1; i <= expected; ++i) {
            QCOMPARE(link.writes.size(), i); // the next chunk waits for the one before
            QCOMPARE(link.answers, 0);
            writer.written();
        }
        QCOMPARE(link.answers, 1);
        QVERIFY(link.ok);
        QVERIFY(writer.finished());
        QByteArray joined;
        for (int i = 0; i < link.writes.size(); ++i) {
            const QByteArray &chunk = link.writes.at(i);
            if (i + 1 < link.writes.size())
                QCOMPARE(chunk.size(), size);
            else
                QVERIFY(chunk.size() >= 1 && chunk.size() <= size);
            joined += chunk;
        }
        QCOMPARE(joined, bytes);
        // Late acknowledgments and failures change nothing after the end.
        writer.written();
        writer.failed(QStringLiteral("late"));
        QCOMPARE(link.writes.size(), expected);
        QCOMPARE(link.answers, 1);
        QVERIFY(link.ok);
    }

    void emptyTicket()
    {
        FakeLink link;
        EscPos::ChunkWriter writer(
            {}, 20, [&](const QByteArray &chunk) { link.writes << chunk; },
            [&](bool ok, const QString &) {
                ++link.answers;
                link.ok = ok;
            });
        writer.start();
        QVERIFY(link.writes.isEmpty());
        QCOMPARE(link.answers, 1);
        QVERIFY(link.ok);
    }

    // A link that fails mid-ticket ends it with that message; nothing more is written.
    void failsMidTicket()
    {
        FakeLink link;
        EscPos::ChunkWriter writer(
            sampleTicket(), 20, [&](const QByteArray &chunk) { link.writes << chunk; },
            [&](bool ok, const QString &error) {
                ++link.answers;
                link.ok = ok;
                link.error = error;
            });
        writer.start();
        writer.written();
        writer.written();
        writer.failed(QStringLiteral("اتصال به چاپگر قطع شد."));
        writer.written();
        writer.failed(QStringLiteral("again"));
        QCOMPARE(link.writes.size(), 3);
        QCOMPARE(link.answers, 1);
        QVERIFY(!link.ok);
        QCOMPARE(link.error, QStringLiteral("اتصال به چاپگر قطع شد."));
    }
};

QTEST_GUILESS_MAIN(TestEscPos)
#include "tst_escpos.moc"
