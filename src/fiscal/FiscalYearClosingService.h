#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

struct HttpReply;

struct FiscalYearClosingResult
{
    // The recomputation of cached totals after the closing finished without error.
    bool recomputed = false;
};

struct FiscalYearDeletionResult
{
    // Live documents of the deleted year, counted before the deletion.
    int deletedDocuments = 0;
    bool recomputed = false;
};

// Why a closing or a deletion did not happen. A state error carries the text shown to the
// user; the argument error names the argument and the value it was given; any other failure
// (the database, the recomputation beforehand) carries its description for the log. Nothing
// of the closing or deletion is written in any of these cases.
struct FiscalYearFailure
{
    enum class Kind { State, Argument, Other };
    Kind kind = Kind::Other;
    QString message;
    QString argument;
    QString value;

    bool isStateError() const { return kind == Kind::State; }
    QString describe() const;
};

template <typename Result>
struct FiscalYearOutcome
{
    std::optional<Result> result;
    FiscalYearFailure failure; // meaningful only without a result

    bool ok() const { return result.has_value(); }
};

// Closing the current fiscal year (its balances, stock, funds and pending cheques carried into
// a new year as opening documents) and deleting the latest year. Both run on the UI thread as
// a chain of continuations; each keeps the synchronisation-running flag raised for its whole
// run and refuses to start while a synchronisation run is active. The answer comes once,
// later, after the flag is lowered, unless `context` is gone by then; the work itself goes on
// to its end either way.
class FiscalYearClosingService
{
public:
    using CloseDone = std::function<void(const FiscalYearOutcome<FiscalYearClosingResult> &)>;
    using DeleteDone = std::function<void(const FiscalYearOutcome<FiscalYearDeletionResult> &)>;

    static void close(const QString &remark, const QString &name, QObject *context, CloseDone done);
    static void deleteLatestYear(QObject *context, DeleteDone done);

    // The last year id the server knows, from its reply to "get_last_year_id": status 200 and a
    // JSON object with "result" "ok" and a non-negative "last_year_id" (or "year_id"). Any
    // other reply, the server's refusal "error" included, gives nothing.
    static std::optional<qint64> lastYearIdOfReply(const HttpReply &reply);

    // A change of year from the year screen; the full recomputation is owed from before the
    // change until it has completed.
    static void switchYear(qint64 yearId);

    // The texts of the refusals.
    static QString notAdminToClose();
    static QString emptyName();
    static QString notLastYearToClose();
    static QString serverIdUnavailable();
    static QString notAdminToDelete();
    static QString firstYearNotDeletable();
    static QString notCurrentToDelete();
    static QString noPreviousYear();

private:
    struct _PersonOpening
    {
        qint64 personId = 0;
        double balance = 0;
    };
    struct _InventoryOpening
    {
        qint64 productId = 0;
        qint64 skuId = 0;
        qint64 storeId = 0;
        double balance = 0;
        double subBalance = 0;
        double buyPrice = 0;
        double sellPrice = 0;
        double subBuyPrice = 0;
        double subSellPrice = 0;
    };
    struct _FundOpening
    {
        qint64 fundAccId = 0;
        double balance = 0;
    };

    // The openings of the closed year, in the order they are written.
    static QList<_PersonOpening> _readOpeningPersons(qint64 year);
    static QList<_InventoryOpening> _readOpeningInventories();
    static QList<_FundOpening> _readOpeningFunds(qint64 year);
    static QList<QVariantMap> _readOpenCheques(qint64 year);
    static void _getNextYearId(qint64 largestLocal, QObject *context, std::function<void(std::optional<qint64>)> done);
    static void _readServerLastYearId(QObject *context, std::function<void(std::optional<qint64>)> done);
    static void _insertYear(qint64 newYear, const QString &name, const QString &remark, const QString &dateTime);
    static void _insertPersonOpening(const _PersonOpening &opening, qint64 newYear, const QString &dateTime);
    static void _insertInventoryOpenings(const _InventoryOpening &opening, qint64 newYear, const QString &dateTime);
    static void _insertInventoryOpening(const QString &dateTime, bool sub, const _InventoryOpening &opening,
                                        qint64 newYear, double quantity);
    static void _insertFundOpening(const _FundOpening &opening, qint64 newYear, const QString &dateTime);
    static void _insertOpenCheque(const QVariantMap &cheque, qint64 newYear, const QString &dateTime,
                                  const QString &closedYearName);
    static qint64 _int(const QString &text);
};
