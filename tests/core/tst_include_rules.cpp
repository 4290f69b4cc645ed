// The layering of src/: a file includes only its own layer and those below, and no two folders
// include each other. Layers from the ground up: core, db, the feature folders, schema, ui,
// then shell and every screens/ folder, then app. The kit (ui) knows no feature: it includes
// only core, the database layer and itself.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Includes that still run upward, each to be removed with the work that mends it.
const QSet<QString> kKnownExceptions = {};

QString folderOf(const QString &relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relativePath.left(slash);
}

QString topOf(const QString &folder) { return folder.section(QLatin1Char('/'), 0, 0); }

int layerOf(const QString &folder)
{
    const QString top = topOf(folder);
    if (top == QLatin1String("app"))
        return 6;
    if (top == QLatin1String("shell") || folder.endsWith(QLatin1String("/screens")))
        return 5;
    if (top == QLatin1String("ui"))
        return 4;
    if (top == QLatin1String("schema"))
        return 3;
    if (top == QLatin1String("db"))
        return 1;
    if (top == QLatin1String("core"))
        return 0;
    return 2; // a feature folder
}

struct Include
{
    QString from; // path below src/
    QString to;
};

QList<Include> includesBelow(const QString &src)
{
    static const QRegularExpression re(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                       QRegularExpression::MultilineOption);
    QList<Include> out;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString from = QDir(src).relativeFilePath(path);
        auto m = re.globalMatch(QString::fromUtf8(f.readAll()));
        while (m.hasNext()) {
            QString to = m.next().captured(1);
            if (!to.contains(QLatin1Char('/'))) // beside the file
                to = folderOf(from).isEmpty() ? to : folderOf(from) + QLatin1Char('/') + to;
            if (QFile::exists(src + QLatin1Char('/') + to))
                out.append({from, to});
        }
    }
    return out;
}

} // namespace

class TestIncludeRules : public QObject
{
    Q_OBJECT

    QString m_src;

private slots:
    void initTestCase()
    {
        const QByteArray root = qgetenv("KESTROVA_SOURCE_DIR");
        if (root.isEmpty())
            QSKIP("KESTROVA_SOURCE_DIR is not set (ctest sets it)");
        m_src = QFile::decodeName(root) + QStringLiteral("/src");
        QVERIFY(QDir(m_src).exists());
    }

    void layers_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("layer");
        QTest::newRow("core") << "core/platform" << 0;
        QTest::newRow("db") << "db" << 1;
        QTest::newRow("feature") << "person" << 2;
        QTest::newRow("schema") << "schema" << 3;
        QTest::newRow("kit") << "ui" << 4;
        QTest::newRow("feature screens") << "person/screens" << 5;
        QTest::newRow("shell") << "shell" << 5;
        QTest::newRow("app") << "app" << 6;
    }
    void layers()
    {
        QFETCH(QString, folder);
        QTEST(layerOf(folder), "layer");
    }

    void nothingIncludesUpward()
    {
        QStringList wrong;
        QSet<QString> seen;
        for (const Include &i : includesBelow(m_src)) {
            const QString key = i.from + QStringLiteral(" -> ") + i.to;
            const QString from = folderOf(i.from), to = folderOf(i.to);
            const bool kitReachesDown = topOf(from) == QLatin1String("ui") && topOf(to) != QLatin1String("ui")
                                        && topOf(to) != QLatin1String("core") && topOf(to) != QLatin1String("db");
            if (layerOf(from) >= layerOf(to) && !kitReachesDown)
                continue;
            seen.insert(key);
            if (!kKnownExceptions.contains(key))
                wrong << key;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // An exception that no longer happens is taken off the list.
        for (const QString &e : kKnownExceptions)
            QVERIFY2(seen.contains(e), qPrintable(QStringLiteral("mended, remove from the list: ") + e));
    }

    void noTwoFoldersIncludeEachOther()
    {
        QHash<QString, QString> example; // "a>b" -> one include that makes the edge
        for (const Include &i : includesBelow(m_src)) {
            const QString a = topOf(folderOf(i.from)), b = topOf(folderOf(i.to));
            if (!a.isEmpty() && !b.isEmpty() && a != b)
                example.insert(a + QLatin1Char('>') + b, i.from + QStringLiteral(" -> ") + i.to);
        }
        QStringList wrong;
        for (auto it = example.cbegin(); it != example.cend(); ++it) {
            const QString a = it.key().section(QLatin1Char('>'), 0, 0), b = it.key().section(QLatin1Char('>'), 1);
            if (a < b && example.contains(b + QLatin1Char('>') + a))
                wrong << it.value() + QStringLiteral("  and  ") + example.value(b + QLatin1Char('>') + a);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestIncludeRules)
#include "tst_include_rules.moc"
