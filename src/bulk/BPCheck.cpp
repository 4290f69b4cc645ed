/*
 * Checks the rows of a bulk person entry and words each objection in Persian. validate() takes the
 * whole list: it compares names and phones among the rows, asks BPIndex about persons that already
 * exist, and files its findings by cell, by row and as a list of distinct messages. refusals()
 * looks at one row alone and repeats only the blank-name, debt and length rules, so a change to
 * one of those belongs in both.
 */
#include "bulk/BPCheck.h"

#include "bulk/BPIndex.h"
#include "bulk/BPNorm.h"
#include "core/InputFormatters.h"
#include "core/grid/BulkNumPadTools.h"

namespace {

QString bpCheckRowText(int n) { return QStringLiteral("ردیف ") + QString::number(n) + QStringLiteral(" : "); }

// One finding can be filed on two cells, as a repeated name is; its message is still listed once,
// in order of first appearance.
void bpCheckAddOnce(QStringList &list, const QString &text)
{
    if (!list.contains(text))
        list.append(text);
}

} // namespace

namespace BPCheck {

QString debtRefusal(const QString &typed)
{
    QString text = BulkNumPadTools::toEn(typed).trimmed();
    // One leading sign is dropped, a hyphen or U+2212, so "-500" is judged as "500"; a lone "-"
    // becomes empty and draws no objection.
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QChar(0x2212)))
        text = text.mid(1).trimmed();
    if (text.isEmpty())
        return QString();
    return AmountField::message(AmountField::judge(text), QStringLiteral("مانده حساب"));
}

QStringList refusals(const Row &row)
{
    QStringList out;
    if (row.name.trimmed().isEmpty())
        out << bpCheckRowText(row.number) + QStringLiteral("نام شخص نمی‌تواند خالی باشد.");
    if (const QString debt = debtRefusal(row.debt); !debt.isEmpty())
        out << bpCheckRowText(row.number) + debt;
    // A maxLen of 0 means no limit. The trimmed text is measured, so "abcde " passes a limit of 5.
    for (const Cell &cell : row.typed)
        if (cell.maxLen > 0 && cell.text.trimmed().size() > cell.maxLen)
            out << bpCheckRowText(row.number) + QStringLiteral("«") + cell.title + QStringLiteral("» بیش از ")
                       + QString::number(cell.maxLen) + QStringLiteral(" نویسه است.");
    return out;
}

Findings validate(const QList<Row> &rows)
{
    Findings f;
    // Both maps point into rows, which stays unchanged for the whole call.
    QHash<QString, const Row *> nameHolder;
    QHash<QString, const Row *> phoneHolder;
    const auto error = [&f](const QString &rowKey, const QString &column, const QString &text) {
        f.errors.insert(rowKey + QLatin1Char('|') + column, text);
        f.errorRows.insert(rowKey);
        bpCheckAddOnce(f.errorList, text);
    };
    const auto warning = [&f](const QString &rowKey, const QString &column, const QString &text) {
        f.warnings.insert(rowKey + QLatin1Char('|') + column, text);
        f.warnRows.insert(rowKey);
        bpCheckAddOnce(f.warningList, text);
    };
    for (const Row &row : rows) {
        const int n = row.number;
        const QString name = row.name.trimmed();
        if (name.isEmpty()) {
            error(row.key, QStringLiteral("name"),
                  bpCheckRowText(n) + QStringLiteral("نام شخص نمی‌تواند خالی باشد."));
        } else {
            const QString k = BPNorm::name(name);
            // The first row stays the holder: one name in rows 1, 3 and 5 gives the messages 1
            // with 3 and 1 with 5. BPIndex is asked only for the holder, since the later rows
            // already carry an error.
            if (const Row *first = nameHolder.value(k)) {
                const QString text = QStringLiteral("نام شخص در ردیف ") + QString::number(first->number)
                                     + QStringLiteral(" و ") + QString::number(n) + QStringLiteral(" تکراری است.");
                error(row.key, QStringLiteral("name"), text);
                error(first->key, QStringLiteral("name"), text);
            } else {
                nameHolder.insert(k, &row);
                if (BPIndex::nameExists(name, row.personId))
                    warning(row.key, QStringLiteral("name"),
                            bpCheckRowText(n) + QStringLiteral("شخصی با نام «") + name
                                + QStringLiteral("» از قبل وجود دارد."));
            }
        }
        const QString phone = row.phone.trimmed();
        // A phone that normalizes to nothing is skipped. A repeat only warns, and only on the
        // later row, unlike a repeated name, which is an error on both.
        if (const QString p = BPNorm::phone(phone); !p.isEmpty()) {
            if (const Row *first = phoneHolder.value(p)) {
                warning(row.key, QStringLiteral("phone"),
                        QStringLiteral("شماره تلفن در ردیف ") + QString::number(first->number) + QStringLiteral(" و ")
                            + QString::number(n) + QStringLiteral(" تکراری است."));
            } else {
                phoneHolder.insert(p, &row);
                if (BPIndex::phoneExists(phone, row.personId))
                    warning(row.key, QStringLiteral("phone"),
                            bpCheckRowText(n) + QStringLiteral("شماره «") + phone
                                + QStringLiteral("» قبلاً ثبت شده است."));
            }
        }
        // What the person editor's fields refuse, the save refuses too.
        if (const QString debt = debtRefusal(row.debt); !debt.isEmpty())
            error(row.key, QStringLiteral("__debt"), bpCheckRowText(n) + debt);
        for (const Cell &cell : row.typed)
            if (cell.maxLen > 0 && cell.text.trimmed().size() > cell.maxLen)
                error(row.key, cell.column,
                      bpCheckRowText(n) + QStringLiteral("«") + cell.title + QStringLiteral("» بیش از ")
                          + QString::number(cell.maxLen) + QStringLiteral(" نویسه است."));
    }
    return f;
}

} // namespace BPCheck
