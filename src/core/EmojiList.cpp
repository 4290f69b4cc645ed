/*
 * Builds the list of emoji from a Unicode emoji test file, or from a short built-in table. The
 * load function hands the file's bytes to the parser, which walks the lines once and carries the
 * current group heading forward onto the entries below it. Nothing is cached, so each call reads
 * and parses again.
 */
#include "core/EmojiList.h"

#include <QFile>
#include <QStringList>

namespace EmojiList {

QString systemFile()
{
    for (const char *p : {"/usr/share/unicode/emoji/emoji-test.txt", "/usr/share/unicode-data/emoji-test.txt",
                          "/usr/share/unicode/emoji-test.txt"}) {
        if (QFile::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    }
    return {};
}

QList<EmojiEntry> parse(const QByteArray &text)
{
    QList<EmojiEntry> out;
    QString group;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Must be tested before the general "#" skip below, since a group heading is itself a
        // comment line. "# subgroup:" does not match and is skipped there.
        if (line.startsWith(QLatin1String("# group:"))) {
            group = line.mid(8).trimmed();
            continue;
        }
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype semi = line.indexOf(u';');
        const qsizetype hash = line.indexOf(u'#');
        // With no "#" the index is -1, which is below any valid semicolon position, so this test
        // also drops lines that lack the trailing comment.
        if (semi < 0 || hash < semi)
            continue;
        if (line.mid(semi + 1, hash - semi - 1).trimmed() != QLatin1String("fully-qualified"))
            continue;
        // "# 😀 E1.0 grinning face"
        const QStringList rest = line.mid(hash + 1).trimmed().split(u' ', Qt::SkipEmptyParts);
        if (rest.size() < 3)
            continue;
        EmojiEntry e;
        e.emoji = rest[0];
        // Drops the version word: "😀 E1.0 grinning face" splits into four parts, and parts 2 and 3
        // give "grinning face".
        e.name = rest.mid(2).join(u' ');
        e.group = group;
        e.skinTone = e.name.contains(QLatin1String("skin tone"));
        out.append(e);
    }
    return out;
}

QList<EmojiEntry> load(const QString &path)
{
    if (!path.isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            QList<EmojiEntry> list = parse(f.readAll());
            // A file that opens but yields no entry falls through to the table below, as an empty
            // path or a failed open does.
            if (!list.isEmpty())
                return list;
        }
    }
    static const char *const builtIn[][3] = {
        {"😀", "grinning face", "Smileys & Emotion"},
        {"😂", "face with tears of joy", "Smileys & Emotion"},
        {"😍", "smiling face with heart-eyes", "Smileys & Emotion"},
        {"👍", "thumbs up", "People & Body"},
        {"🙏", "folded hands", "People & Body"},
        {"❤️", "red heart", "Smileys & Emotion"},
        {"🔥", "fire", "Travel & Places"},
        {"⭐", "star", "Travel & Places"},
        {"🎁", "wrapped gift", "Activities"},
        {"🛒", "shopping cart", "Objects"},
        {"📦", "package", "Objects"},
        {"💰", "money bag", "Objects"},
        {"🍎", "red apple", "Food & Drink"},
        {"☕", "hot beverage", "Food & Drink"},
        {"🚚", "delivery truck", "Travel & Places"},
        {"✅", "check mark button", "Symbols"},
    };
    QList<EmojiEntry> out;
    for (const auto &e : builtIn)
        out.append({QString::fromUtf8(e[0]), QString::fromUtf8(e[1]), QString::fromUtf8(e[2]), false});
    return out;
}

} // namespace EmojiList
