/*
 * Keeps one time per picture name in the `img` table and moves a picture taken in the editor to
 * its record's file. ImageFetch reads the time to decide on a fetch and writes it when one is
 * settled; user updates reach the same setters through the handlers installed here. saveImage puts
 * the file in place first and only then updates the row.
 */
#include "db/Img.h"

#include "db/DB.h"
#include "db/DbNumbers.h"
#include "db/RowUpdate.h"
#include "db/TableRegistry.h"
#include "core/G.h"
#include "core/JsonText.h"

#include <QDir>
#include <QFile>

QList<Colume> Img::first_columes() const
{
    return {
        {NAME, QStringLiteral("VARCHAR(30)")},
        {UPDATED, INTEGER_DEFAULT},
    };
}

void Img::setLastTryGetImage(const QString &name, qint64 timeMs)
{
    SqlConnection &c = DB::db();
    SqlStatement up = c.prepare(QStringLiteral("UPDATE img SET updated = ? WHERE name = ?"));
    up.bind(1, timeMs).bind(2, name);
    up.exec();
    // SQLite counts matched rows even when the value stays the same, so storing an equal time
    // again does not add a second row.
    if (c.changes() > 0)
        return;
    SqlStatement ins = c.prepare(QStringLiteral("INSERT INTO img (name, updated) VALUES (?, ?)"));
    ins.bind(1, name).bind(2, timeMs);
    ins.exec();
}

void Img::setLastTryGetImages(const QStringList &namesIn, qint64 timeMs)
{
    if (namesIn.size() == 1) {
        setLastTryGetImage(namesIn.first(), timeMs);
        return;
    }
    if (namesIn.isEmpty())
        return;
    // Each name once, so the insert below adds one row per missing name.
    QStringList names = namesIn;
    names.removeDuplicates();
    QString list;
    list.reserve(names.size() * 16);
    // The names travel as one JSON array, such as ["doc_1","doc_2"], so both statements keep the
    // same text and two parameters however many names there are.
    list += u'[';
    for (const QString &n : std::as_const(names)) {
        if (list.size() > 1)
            list += u',';
        list += JsonText::quote(n);
    }
    list += u']';
    SqlConnection &c = DB::db();
    SqlStatement up =
        c.prepare(QStringLiteral("UPDATE img SET updated = ? FROM json_each(?) AS j WHERE img.name = j.value"));
    up.bind(1, timeMs).bind(2, list);
    up.exec();
    // The writer keeps one row per name, so as many changed rows as names means none is missing.
    if (c.changes() >= names.size())
        return;
    // With three names and two rows updated above, only the third is inserted; NOT EXISTS passes
    // over the two already there.
    SqlStatement ins =
        c.prepare(QStringLiteral("INSERT INTO img (name, updated) SELECT j.value, ? FROM json_each(?) AS j "
                                 "WHERE NOT EXISTS (SELECT 1 FROM img WHERE img.name = j.value)"));
    ins.bind(1, timeMs).bind(2, list);
    ins.exec();
}

qint64 Img::getLastTryGetImage(const QString &name)
{
    // 0 stands for "no time recorded", which ImageFetch::decide takes as a reason to fetch when
    // the row exists.
    if (!DB::isOpen())
        return 0;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT updated FROM img WHERE name = ? LIMIT 1"));
    st.bind(1, name);
    if (!st.step())
        return 0;
    return DbNumbers::toInt(st.text(0));
}

void Img::installFetchTimeRecorder()
{
    DB::setImageFetchTimeHandler(&Img::setLastTryGetImage);
    RowUpdate::setImageFetchTimesHandler(&Img::setLastTryGetImages);
}

bool Img::saveImage(TakenPicture &view, const QString &prefix, qint64 id)
{
    if (!view.is_edited || view.name.isEmpty())
        return false;
    const QString dir = G::imgDir();
    if (dir.isEmpty())
        return false;
    const QString source = view.cropFilePath.isEmpty() ? dir + QStringLiteral("crop.jpg") : view.cropFilePath;
    if (!QFile::exists(source))
        return false;
    const QString target = dir + prefix + QString::number(id) + QStringLiteral(".jpg");
    // When both paths name the same file, removing the target would delete the only copy, so the
    // move is skipped. Otherwise the old target goes first, because QFile::rename does not
    // overwrite.
    if (QDir::cleanPath(source) != QDir::cleanPath(target)) {
        if (QFile::exists(target) && !QFile::remove(target))
            return false;
        if (!QFile::rename(source, target))
            return false;
    }
    view.cropFilePath.clear();
    // The picture goes out with its row: a row already sent is the user's change again, or a
    // run that marked it in between would leave the new picture on this device alone.
    if (prefix.endsWith(u'_')) {
        // "doc_" becomes "doc". A prefix without the closing "_" moves the file but touches no
        // row.
        const QString table = prefix.chopped(1);
        if (TableRegistry::synchronisedTables().contains(table)) {
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ")
                                               + table + QStringLiteral("_id = ? LIMIT 1"));
            st.bind(1, id);
            const bool saved = st.step();
            // Ends the read before DB::update writes to the same table.
            st.reset();
            // Reached only when the row is already stored; for a record not yet saved, just the
            // file is moved.
            if (saved)
                DB::update(table, {}, {KeyValue(table + QStringLiteral("_id"), id)}, true);
        }
    }
    return true;
}
