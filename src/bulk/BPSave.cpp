/*
 * Saves the rows of the person grid, new or edited, as one transaction and then settles their
 * picture files. The same comparison of typed, cleared and stored text decides the change count,
 * the refusal check and the columns written. writeAll first replaces new ids that are already
 * taken, then checks every row, writes persons, opening debts and pending groups together, and
 * only after the commit touches pictures. Until then a picture is held in the row's memory or in a
 * staging file named by the person's id, so an id and its staging file have to change together.
 */
#include "bulk/BPSave.h"

#include "bulk/BPCheck.h"
#include "bulk/BPIndex.h"
#include "bulk/BPPickersPending.h"
#include "bulk/BPKeys.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/grid/BPPickers.h"
#include "core/grid/BPText.h"
#include "core/grid/BulkNumPadTools.h"
#include "db/DB.h"
#include "db/Sqlite.h"
#include "db/Tables.h"
#include "person/Person.h"
#include "records/Pay_Recive.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace {

// Queries made by the latest resolveIdClashes run, which resets it at its start.
int g_bpSaveClashQueries = 0;

QString bpSaveError(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Writes the bytes through a temporary file, so that a picture is whole or absent.
bool bpSaveWriteFile(const QString &path, const QByteArray &bytes, bool overwrite)
{
    // With overwrite off, a file already there is kept and counts as success.
    if (!overwrite && QFile::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // Returning before commit makes QSaveFile discard its temporary file, so a short write leaves
    // the target as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

// Moves the staging file into place (replacing the final one when overwrite is set).
bool bpSaveMoveFile(const QString &from, const QString &to, bool overwrite)
{
    if (QFile::exists(to)) {
        if (!overwrite)
            return true;
        // QFile::rename refuses an existing target, so it has to go first.
        QFile::remove(to);
    }
    if (QFile::rename(from, to))
        return true;
    // When the rename fails the bytes are copied instead. The source file stays behind in that
    // case, and writeAll deletes it afterwards.
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return bpSaveWriteFile(to, in.readAll(), true);
}

void bpSaveWriteDebt(const BPSave::Row &row, const QString &user, const QString &now)
{
    // The sign picks the direction and the amount is stored without it: 250 makes the person the
    // receiver and -1 the payer with amount 250, while -40 makes the person the payer with amount
    // 40. Zero writes no record.
    const Decimal x = BPSave::debt(row);
    if (x.isZero())
        return;
    const bool owes = x.sign() > 0;
    const qint64 shop = -1;
    KeyValues values{
        {Pay_Recive::AMOUNT, x.abs().toAmountText()},
        {Pay_Recive::DATE_TIME, now},
        {QStringLiteral("insert_by_user"), user},
        {QStringLiteral("update_by_user"), user},
    };
    if (owes) {
        values.append({Pay_Recive::RECEIVER_ID, row.id});
        values.append({Pay_Recive::PAYER_ID, shop});
        values.append({Pay_Recive::INFO, QStringLiteral("بدهی قبلی شخص")});
    } else {
        values.append({Pay_Recive::PAYER_ID, row.id});
        values.append({Pay_Recive::RECEIVER_ID, shop});
        values.append({Pay_Recive::INFO, QStringLiteral("طلب قبلی شخص")});
    }
    DB::insert(Pay_Recive::TABLE, values, true);
    Tables::mustUpdate(Person::TABLE, row.id);
}

} // namespace

namespace BPSave {

QString imgAddress(const QString &imgDir, qint64 id)
{
    return imgDir + Person::preImageName + QString::number(id) + QStringLiteral(".jpg");
}

QString imgWorkAddress(const QString &imgDir, qint64 id)
{
    // Same folder as the final picture, with a prefix that keeps the two names apart, so that
    // putting it in place is normally a plain rename.
    return imgDir + QStringLiteral("bp_tmp_") + Person::preImageName + QString::number(id) + QStringLiteral(".jpg");
}

bool isChanged(const Row &row, const QString &column)
{
    // Clearing wins over any typed text, and it counts even when the stored value was empty.
    if (row.cleared.contains(column))
        return true;
    const QString typed = row.typed.value(column).trimmed();
    if (typed.isEmpty())
        return false;
    // A loaded person's cell counts only when it differs from the stored text, outer spaces aside:
    // "Ali " over a stored "Ali" is no change.
    if (!row.isNew)
        return typed != row.stored.value(column).trimmed();
    return true;
}

int changes(const Row &row, const QStringList &columns)
{
    // The picture counts as one change, however it was altered.
    int n = (row.imageRemoved || !row.image.isEmpty()) ? 1 : 0;
    for (const QString &c : columns)
        if (isChanged(row, c))
            ++n;
    return n;
}

Decimal debt(const Row &row)
{
    return Test::tDecimal(BulkNumPadTools::toEn(row.typed.value(QStringLiteral("__debt"))));
}

QList<QPair<QString, QString>> values(const Row &row, const Job &job)
{
    QList<QPair<QString, QString>> out;
    for (const QString &column : job.columns) {
        // Opening debt and the like have no column in this table; the debt is written as its own
        // payment record.
        if (BPKeys::isVirtual(column))
            continue;
        // An empty text is passed on so that the column gets emptied; a cell that is merely blank
        // is left out below, and the stored value stays.
        if (row.cleared.contains(column)) {
            out.append({column, QString()});
            continue;
        }
        const QString typed = row.typed.value(column).trimmed();
        if (typed.isEmpty())
            continue;
        // Leaves untouched cells out of the update. The comparison is between texts, before any
        // number is normalised, so it agrees with isChanged.
        if (!row.isNew && typed == row.stored.value(column).trimmed())
            continue;
        if (job.numberColumns.contains(column))
            out.append({column, BulkNumPadTools::norm(Test::tDecimal(BulkNumPadTools::toEn(typed)))});
        else
            out.append({column, typed});
    }
    return out;
}

QString confirmText(const Job &job)
{
    const int n = int(job.rows.size());
    if (job.edit) {
        int total = 0;
        for (const Row &row : job.rows)
            total += changes(row, job.columns);
        return BPText::saveEditConfirm(n, total);
    }
    QString text = BPText::saveConfirm(n);
    int count = 0;
    Decimal sum;
    for (const Row &row : job.rows) {
        const Decimal x = debt(row);
        if (x.isZero())
            continue;
        ++count;
        // The sum keeps its signs: debts of 100 and -30 give a count of 2 and a total of 70.
        sum += x;
    }
    if (count > 0)
        text += QLatin1Char('\n') + BPText::debtSummary(count, Formater::format(sum, Formater::currentStyle()));
    return text;
}

int lastClashQueries() { return g_bpSaveClashQueries; }

int resolveIdClashes(Job &job)
{
    g_bpSaveClashQueries = 0;
    QList<qint64> candidates;
    // Loaded persons are left out: their ids are in the table by right and would all look like
    // clashes.
    for (const Row &row : job.rows)
        if (row.isNew && row.id > 0)
            candidates.append(row.id);
    if (candidates.isEmpty())
        return 0;
    QSet<qint64> taken;
    try {
        // The ids go in groups so that no statement has more than kIdsPerQuery placeholders; the
        // last group takes what is left.
        for (qsizetype from = 0; from < candidates.size(); from += kIdsPerQuery) {
            const qsizetype count = std::min<qsizetype>(kIdsPerQuery, candidates.size() - from);
            // There is no filter on remove here, because a removed person's row still occupies its
            // id.
            QString sql = QStringLiteral("SELECT person_id FROM person WHERE person_id IN (");
            for (qsizetype i = 0; i < count; ++i)
                sql += i ? QStringLiteral(",?") : QStringLiteral("?");
            sql += QLatin1Char(')');
            SqlStatement st = DB::db().prepareOnce(sql);
            // SQLite numbers its parameters from 1, the list from 0.
            for (qsizetype i = 0; i < count; ++i)
                st.bind(int(i + 1), candidates[from + i]);
            ++g_bpSaveClashQueries;
            while (st.step())
                taken.insert(st.int64(0));
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("bulk_person id check : ") + bpSaveError(e);
        // A failed check changes no id, and the save goes on with those already drawn.
        return 0;
    }
    int fixed = 0;
    for (Row &row : job.rows) {
        if (!row.isNew || row.id <= 0 || !taken.contains(row.id))
            continue;
        const qint64 old = row.id;
        row.id = job.newId ? job.newId() : 0;
        // A picture chosen for the row waits in the staging file of its id: it moves with it.
        const QString oldWork = imgWorkAddress(job.imgDir, old);
        bool staged = false;
        if (QFile::exists(oldWork)) {
            const QString newWork = imgWorkAddress(job.imgDir, row.id);
            // A leftover file under the new name would make the rename fail.
            QFile::remove(newWork);
            staged = QFile::rename(oldWork, newWork);
        }
        // With no bytes in memory and no file moved there is no picture to settle later, so the
        // row stops claiming one.
        if (row.image.isEmpty() && !staged)
            row.hasImage = false;
        ++row.imageVersion;
        qDebug().noquote() << QStringLiteral("bulk_person id clash : ") + QString::number(old) + QStringLiteral(" -> ")
                                  + QString::number(row.id);
        ++fixed;
    }
    return fixed;
}

void cleanStaging(const QString &imgDir, const QList<qint64> &ids)
{
    for (qint64 id : ids) {
        const QString work = imgWorkAddress(imgDir, id);
        if (QFile::exists(work) && !QFile::remove(work))
            qDebug().noquote() << QStringLiteral("bulk_person staging : ") + work;
    }
}

Result writeAll(Job &job)
{
    Result r;
    r.fixed = resolveIdClashes(job);

    // Nothing reaches the unit that the person editor's fields would have refused.
    QStringList refused;
    // Counts by index because the messages number the rows from 1.
    for (qsizetype i = 0; i < job.rows.size(); ++i) {
        const Row &row = job.rows[i];
        BPCheck::Row check;
        check.number = int(i + 1);
        // Only a new person's debt is written, so a loaded row's is not checked.
        check.debt = row.isNew ? row.typed.value(QStringLiteral("__debt")) : QString();
        const QString typedName = row.typed.value(Person::NAME).trimmed();
        // The name the person will have after the save: empty when cleared, else the typed one,
        // else the stored one.
        check.name = row.cleared.contains(Person::NAME) ? QString()
                     : !typedName.isEmpty()             ? typedName
                                                        : row.stored.value(Person::NAME);
        // Checks the very list the write loop will use, with numbers already normalised. A column
        // without a title is reported by its key.
        for (const auto &[column, text] : values(row, job))
            check.typed.append({column, job.titles.value(column, column), job.maxLen.value(column), text});
        refused << BPCheck::refusals(check);
    }
    if (!refused.isEmpty()) {
        // At most 12 messages are shown. Nothing has been written to the database yet, though ids
        // replaced above stay replaced in the job.
        r.error = refused.mid(0, 12).join(QLatin1Char('\n'));
        return r;
    }

    // Taken once, so that the debt records of one save share the same user and time.
    const QString user = Login::getLoginUserName();
    const QString now = MyDate::currentDateTime();
    QSet<qint64> used;
    int done = 0;
    try {
        // One unit, written without returning to the event loop: nothing else of the program
        // can write inside it and be undone with it.
        Transaction unit;
        for (const Row &row : job.rows) {
            const QList<QPair<QString, QString>> vals = values(row, job);
            // Resolved as the name is, and stored groups count too. Ids that are not pending are
            // harmless, since flushPending writes only groups found in the pending map.
            const QString groups = row.cleared.contains(Person::PERSON_GROUP) ? QString()
                                   : !row.typed.value(Person::PERSON_GROUP).trimmed().isEmpty()
                                       ? row.typed.value(Person::PERSON_GROUP).trimmed()
                                       : row.stored.value(Person::PERSON_GROUP).trimmed();
            if (!groups.isEmpty())
                for (qint64 g : BPPickers::parse(groups))
                    used.insert(g);
            KeyValues kv;
            for (const auto &[column, text] : vals)
                kv.append({column, text});
            if (!row.isNew) {
                // A new or removed picture alone still updates the row, so that it is sent and
                // its picture settled on every device.
                const bool pictureChanged = row.imageRemoved || !row.image.isEmpty();
                if (!kv.isEmpty() || pictureChanged) {
                    kv.append({QStringLiteral("update_by_user"), user});
                    DB::update(Person::TABLE, kv, {{Person::ID, row.id}}, true);
                }
            } else {
                kv.append({Person::ID, row.id});
                kv.append({QStringLiteral("insert_by_user"), user});
                kv.append({QStringLiteral("update_by_user"), user});
                DB::insert(Person::TABLE, kv, true);
                // Inside the same transaction, so a person is never stored without the opening
                // debt typed for it.
                bpSaveWriteDebt(row, user, now);
            }
            // Counts every row gone through, including a loaded one with nothing to update.
            ++done;
        }
        // Has to come before the commit, so that persons and the groups they refer to are stored
        // together or not at all.
        r.groupsWritten = BPPickers::flushPending(used);
        unit.commit();
    } catch (const std::exception &e) {
        r.error = bpSaveError(e);
        // If the commit itself throws, the groups have already been counted; the count goes back
        // to 0 because they were not kept.
        r.groupsWritten = 0;
        return r;
    }
    r.ok = true;
    r.done = done;
    if (r.groupsWritten > 0)
        BPPickers::afterFlush(used);
    // The maps were read before these persons were stored, so the next duplicate check has to read
    // again.
    BPIndex::invalidate();

    // The pictures, only now that their persons are stored.
    for (Row &row : job.rows) {
        const QString target = imgAddress(job.imgDir, row.id);
        const QString work = imgWorkAddress(job.imgDir, row.id);
        if (!row.image.isEmpty()) {
            if (!bpSaveWriteFile(target, row.image, job.edit)) {
                // The persons are already committed, so a failed picture is only flagged and the
                // result stays ok.
                r.pictureFailed = true;
                qDebug().noquote() << QStringLiteral("bulk_person image write : ") + target;
            }
        } else if (row.hasImage && QFile::exists(work)) {
            if (!bpSaveMoveFile(work, target, job.edit)) {
                r.pictureFailed = true;
                qDebug().noquote() << QStringLiteral("bulk_person image write : ") + target;
            }
        }
        if (row.imageRemoved && QFile::exists(target) && !QFile::remove(target))
            qDebug().noquote() << QStringLiteral("bulk_person image delete : ") + target;
        // The staging file is still there when the picture came from memory or was copied instead
        // of renamed.
        if (row.hasImage && QFile::exists(work) && !QFile::remove(work))
            qDebug().noquote() << QStringLiteral("bulk_person staging : ") + work;
    }
    return r;
}

} // namespace BPSave
