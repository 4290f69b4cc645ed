#pragma once

#include "core/Decimal.h"
#include "db/Tables.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct RecordKind;

class SqlStatement;

// One movement row as the screens and the profit read it.
struct InOut_i
{
    qint64 ID = 0;
    qint64 PRODUCT_ID = 0;
    qint64 SKU_ID = 0;
    qint64 STORE_ID = 0;
    qint64 FROM_STORE_ID = 0;
    qint64 BUY_SELL_ID = 0;
    qint64 PERSON_ID = 0;
    QString NAME;
    double INPUT = 0;
    double OUTPUT = 0;
    double FEE = 0;
    double PRICE = 0;
    double OFF = 0;
    double OFF_PERCENT = 0;
    qint64 IS_SUB = 0;
    qint64 IS_FINISH = 0;
    qint64 NO_BENEFIT = 0;
    QString EXPIRY_DATE;
    QString INVOICE_INFO;
    qint64 EXPIRY_DATE_TYPE = 0;
    qint64 SERVICE_ID = 0;
    double SERVICE_FIX_PRICE = 0;
    qint64 INVOICE_COST_ID = 0;
    qint64 BACK_BUY_SELL_ID = 0;
    QString DATE_TIME;
    QString INFO;
    qint64 INSERT_TIME_MILLI = 0;
    QString INSERT_BY_USER;
};

class InOut : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("in_out");
    static inline const QString ID = QStringLiteral("in_out_id");
    static inline const QString PRODUCT_ID = QStringLiteral("product_id");
    static inline const QString SKU_ID = QStringLiteral("sku_id");
    static inline const QString STORE_ID = QStringLiteral("store_id");
    static inline const QString BUY_SELL_ID = QStringLiteral("buy_sell_id");
    static inline const QString PERSON_ID = QStringLiteral("person_id");
    static inline const QString SERVICE_ID = QStringLiteral("service_id");
    static inline const QString INVOICE_COST_ID = QStringLiteral("invoice_cost_id");
    static inline const QString BACK_BUY_SELL_ID = QStringLiteral("back_buy_sell_id");
    static inline const QString preImageName = QStringLiteral("in_out_");
    static inline const QString FROM_STORE_ID = QStringLiteral("from_store_id");
    static inline const QString PRODUCTION_INOUT_ID = QStringLiteral("production_inout_id");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString INVOICE_ROW_ID = QStringLiteral("invoice_row_id");
    static inline const QString INPUT = QStringLiteral("input");
    static inline const QString OUTPUT = QStringLiteral("output");
    static inline const QString FEE = QStringLiteral("fee");
    static inline const QString OFF = QStringLiteral("off");
    static inline const QString OFF_PERCENT = QStringLiteral("off_percent");
    static inline const QString TAX = QStringLiteral("tax");
    static inline const QString PRICE = QStringLiteral("price");
    static inline const QString IS_SUB = QStringLiteral("is_sub");
    static inline const QString IS_FINISH = QStringLiteral("is_finish");
    static inline const QString NO_BENEFIT = QStringLiteral("no_benefit");
    static inline const QString EXPIRY_DATE = QStringLiteral("expiry_date");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString UNIT = QStringLiteral("unit");
    static inline const QString EXPIRY_DATE_TYPE = QStringLiteral("expiry_date_type");
    static inline const QString SERVICE_FIX_PRICE = QStringLiteral("service_fix_price");
    static inline const QString BACK_ATTACH_ID = QStringLiteral("back_attach_id");
    static inline const QString DATE_TIME = QStringLiteral("date_time");
    static inline const QString INFO = QStringLiteral("info");

    // The row with this business id, removed or not; the empty record when there is none.
    static InOut_i getInstance(qint64 id);
    // Only the fields the profit of a line needs.
    static InOut_i getInOutInstancForBenefit(qint64 id);
    // Soft-deletes the row as a user write and flags what its totals depend on: the product,
    // the return, the invoice and the person. A produced line takes its live material rows with
    // it (their goods were taken for it) and flags their products. All in one unit of work; a
    // missing id changes nothing.
    static void remove(qint64 id);
    // The transfer view for a row with a source store, else the movement view; onClose runs
    // when it has closed.
    static void view(qint64 id, std::function<void()> onClose = {});
    static double getTax(qint64 id);
    static void setFinish(qint64 id, bool finish);
    // Σ output × price (incomes) and Σ price × input (pay) of the live rows of the current
    // fiscal year of a product, or of a variant when the kind is "sku".
    static double getProductAllIncomes(qint64 id, const QString &kind = {});
    static double getProductAllPay(qint64 id, const QString &table_name = {});

    // The figures of those rows in one reading. `pay` and `incomes` are the two sums above; a
    // side holds, for its average price, the exact sums of quantity × price and of quantity,
    // sub-unit rows' quantity apart (the caller knows the zarib), without transfers and, on the
    // sale side, without returns.
    struct Figures
    {
        struct Side
        {
            Decimal amount, quantity, subQuantity;
        };
        double pay = 0, incomes = 0;
        Side buy, sell;
    };
    static Figures getProductFigures(qint64 id, bool ofSku);
    // Those figures summed one row at a time, for a reading of the same rows that serves more:
    // the reading selects `columns` and hands each row over with the position of the first.
    class FiguresSum
    {
    public:
        static const QString columns;
        void add(const SqlStatement &st, int first);
        // One row of a reading that selects these columns in an order of its own: the positions
        // of its input, output and price with what stocknum::whole gives for each, and its kind.
        struct Row
        {
            int input, output, price;
            std::optional<qint64> in, out, p;
            bool sub, isReturn, transfer;
        };
        void add(const SqlStatement &st, const Row &row);
        Figures result() const;

    private:
        // An exact sum: whole numbers added as integers, the rest as decimals.
        struct Exact
        {
            qint64 whole = 0;
            Decimal rest;
            void add(qint64 v);
            void add(const Decimal &v) { rest += v; }
            Decimal value() const { return rest + Decimal::fromInt(whole); }
        };
        struct Side
        {
            Exact amount, quantity, subQuantity;
        };
        // Each number comes with its whole value when it has one.
        static void addSide(Side &side, const SqlStatement &st, int quantity, std::optional<qint64> q, int price,
                            std::optional<qint64> p, bool sub);
        // price × quantity as Common::sum adds them: whole products apart, the others as doubles.
        struct Products
        {
            Exact whole;
            QList<double> rest;
        };
        static void addProduct(Products &sum, const SqlStatement &st, int price, std::optional<qint64> p, int quantity,
                               std::optional<qint64> q);
        static double total(const Products &sum);

        Products m_pay, m_incomes;
        Side m_buy, m_sell;
    };

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
