// The layering of src/: a file includes only its own layer and those below, and the top folders
// include each other in no loop, whether of two folders or through others. Layers from the
// ground up: core, db, records (the document tables), the feature folders, schema, ui, then
// shell and every screens/ folder, then app. The records include only core and db; the kit (ui)
// knows no feature and no record: it includes only core, the database layer and itself.
//
// Both checks are functions over a list of include edges, so that they are tried on small
// planted trees as well as on the real one.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <functional>

namespace {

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
        return 7;
    if (top == QLatin1String("shell") || folder.endsWith(QLatin1String("/screens")))
        return 6;
    if (top == QLatin1String("ui"))
        return 5;
    if (top == QLatin1String("schema"))
        return 4;
    if (top == QLatin1String("records"))
        return 2;
    if (top == QLatin1String("db") || top == QLatin1String("pdf"))
        return 1;
    if (top == QLatin1String("core"))
        return 0;
    return 3; // a feature folder
}

struct Include
{
    QString from; // path below src/
    QString to;
};

QString describe(const Include &i) { return i.from + QStringLiteral(" -> ") + i.to; }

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

// Every include that reaches a higher layer, or that takes the kit to anything but core, db
// and itself.
QStringList upwardIncludes(const QList<Include> &includes)
{
    QStringList wrong;
    for (const Include &i : includes) {
        const QString from = folderOf(i.from), to = folderOf(i.to);
        const QString toTop = topOf(to);
        const bool kitReachesOut = topOf(from) == QLatin1String("ui") && toTop != QLatin1String("ui")
                                   && toTop != QLatin1String("core") && toTop != QLatin1String("db");
        if (layerOf(from) < layerOf(to) || kitReachesOut)
            wrong << describe(i);
    }
    return wrong;
}

// Every loop among the top folders, one line each: the folders around the loop and, for each
// step, one include that makes it ("a -> b -> c -> a: x.h -> y.h; …").
QStringList folderLoops(const QList<Include> &includes)
{
    QMap<QString, QMap<QString, QString>> edges; // from top -> to top -> one include
    for (const Include &i : includes) {
        const QString a = topOf(folderOf(i.from)), b = topOf(folderOf(i.to));
        if (!a.isEmpty() && !b.isEmpty() && a != b && !edges[a].contains(b))
            edges[a].insert(b, describe(i));
    }

    // The strongly connected parts (Tarjan); each one of more than one folder holds a loop.
    QHash<QString, int> index, low;
    QStringList stack;
    QSet<QString> onStack;
    QList<QStringList> parts;
    int counter = 0;
    std::function<void(const QString &)> visit = [&](const QString &v) {
        index[v] = low[v] = counter++;
        stack << v;
        onStack.insert(v);
        const QMap<QString, QString> out = edges.value(v);
        for (auto it = out.cbegin(); it != out.cend(); ++it) {
            const QString &w = it.key();
            if (!index.contains(w)) {
                visit(w);
                low[v] = qMin(low[v], low[w]);
            } else if (onStack.contains(w)) {
                low[v] = qMin(low[v], index[w]);
            }
        }
        if (low[v] == index[v]) {
            QStringList part;
            QString w;
            do {
                w = stack.takeLast();
                onStack.remove(w);
                part << w;
            } while (w != v);
            if (part.size() > 1)
                parts << part;
        }
    };
    for (auto it = edges.cbegin(); it != edges.cend(); ++it)
        if (!index.contains(it.key()))
            visit(it.key());

    QStringList loops;
    for (QStringList part : parts) {
        std::sort(part.begin(), part.end());
        const QSet<QString> inPart(part.cbegin(), part.cend());
        // The shortest way from the part's first folder back to itself, inside the part.
        const QString start = part.first();
        QHash<QString, QString> cameFrom;
        QStringList queue{start};
        QString last;
        while (!queue.isEmpty() && last.isEmpty()) {
            const QString v = queue.takeFirst();
            const QMap<QString, QString> out = edges.value(v);
            for (auto it = out.cbegin(); it != out.cend(); ++it) {
                if (!inPart.contains(it.key()) || cameFrom.contains(it.key()))
                    continue;
                cameFrom.insert(it.key(), v);
                if (it.key() == start) {
                    last = v;
                    break;
                }
                queue << it.key();
            }
        }
        QStringList path{start};
        for (QString v = last; v != start; v = cameFrom.value(v))
            path.prepend(v);
        path.prepend(start);
        QStringList steps;
        for (qsizetype k = 0; k + 1 < path.size(); ++k)
            steps << edges.value(path[k]).value(path[k + 1]);
        loops << path.join(QStringLiteral(" -> ")) + QStringLiteral(": ") + steps.join(QStringLiteral("; "))
                     + QStringLiteral(" (folders in the loop: ") + part.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return loops;
}

QList<Include> planted(const QStringList &edges)
{
    QList<Include> out;
    for (const QString &e : edges)
        out.append({e.section(QStringLiteral(" -> "), 0, 0), e.section(QStringLiteral(" -> "), 1)});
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
        QTest::newRow("records") << "records" << 2;
        QTest::newRow("feature") << "person" << 3;
        QTest::newRow("schema") << "schema" << 4;
        QTest::newRow("kit") << "ui" << 5;
        QTest::newRow("feature screens") << "person/screens" << 6;
        QTest::newRow("shell") << "shell" << 6;
        QTest::newRow("app") << "app" << 7;
    }
    void layers()
    {
        QFETCH(QString, folder);
        QTEST(layerOf(folder), "layer");
    }

    // The checks themselves, on planted trees: each list of includes is either sound or breaks
    // the rule its name says.
    void plantedTrees_data()
    {
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<bool>("upward");
        QTest::addColumn<bool>("loop");
        QTest::newRow("sound floors") << QStringList{"records/Buy_Sell.cpp -> db/Tables.h",
                                                     "person/Person.cpp -> records/Buy_Sell.h",
                                                     "product/Product.cpp -> records/Buy_Sell.h",
                                                     "shell/Search.cpp -> product/Product.h",
                                                     "person/screens/View.cpp -> shell/screens/Main.h",
                                                     "app/main.cpp -> shell/Start.h"}
                                      << false << false;
        QTest::newRow("record includes a feature")
            << QStringList{"records/Buy_Sell.cpp -> person/Person.h"} << true << false;
        QTest::newRow("record includes a screen")
            << QStringList{"records/Cheque.cpp -> treasury/screens/ActivityViewCheque.h"} << true << false;
        QTest::newRow("kit includes a record") << QStringList{"ui/TablesUi.cpp -> records/Buy_Sell.h"} << true << false;
        QTest::newRow("db includes a record") << QStringList{"db/Tables.cpp -> records/Buy_Sell.h"} << true << false;
        QTest::newRow("two features both ways")
            << QStringList{"person/Person.cpp -> product/Product.h", "product/Product.cpp -> person/Person.h"} << false
            << true;
        QTest::newRow("three features in a loop")
            << QStringList{"lists/SelectKinds.cpp -> stock/Store.h", "stock/Store.cpp -> product/Product.h",
                           "product/Product.cpp -> lists/SelectKinds.h"}
            << false << true;
        // Each step stays within its layers (screens reach the shell, the shell a feature), yet
        // the folders go round.
        QTest::newRow("loop through the shell")
            << QStringList{"lists/screens/Counter.h -> shell/screens/Main.h", "shell/Search.cpp -> product/Product.h",
                           "product/Kinds.h -> lists/SelectKinds.h"}
            << false << true;
        QTest::newRow("loop beside sound folders") << QStringList{"app/main.cpp -> shell/Start.h",
                                                                  "a/x.cpp -> b/y.h",
                                                                  "b/y.cpp -> c/z.h",
                                                                  "c/z.cpp -> d/w.h",
                                                                  "d/w.cpp -> b/y.h",
                                                                  "shell/Start.cpp -> a/x.h"}
                                                   << false << true;
    }
    void plantedTrees()
    {
        QFETCH(QStringList, edges);
        QFETCH(bool, upward);
        QFETCH(bool, loop);
        const QList<Include> includes = planted(edges);
        QCOMPARE(!upwardIncludes(includes).isEmpty(), upward);
        const QStringList loops = folderLoops(includes);
        QCOMPARE(loops.size(), loop ? 1 : 0);
    }

    void plantedLoopIsNamed()
    {
        const QStringList loops =
            folderLoops(planted({"d/w.cpp -> b/y.h", "b/y.cpp -> c/z.h", "c/z.cpp -> d/w.h", "a/x.cpp -> b/y.h"}));
        QCOMPARE(loops.size(), 1);
        QVERIFY2(loops.first().startsWith(QStringLiteral("b -> c -> d -> b: b/y.cpp -> c/z.h; c/z.cpp -> d/w.h; "
                                                         "d/w.cpp -> b/y.h")),
                 qPrintable(loops.first()));
    }

    void nothingIncludesUpward()
    {
        const QStringList wrong = upwardIncludes(includesBelow(m_src));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void noLoopBetweenFolders()
    {
        const QStringList loops = folderLoops(includesBelow(m_src));
        QVERIFY2(loops.isEmpty(), qPrintable(loops.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestIncludeRules)
#include "tst_include_rules.moc"
