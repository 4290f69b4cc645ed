#pragma once

#include "core/LongAmounts.h"
#include "db/Tables.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct RecordKind;

// One service as the screens and the line-item editor use it.
struct Service_i
{
    qint64 ID = 0;
    QString NAME;
    double FIX_PRICE = 0; // cost price of one unit
    double PRICE = 0;
    double TAX = 0;
    QString UNIT;
    QString INVOICE_INFO;
    QString INFO;
    qint64 SEARCH_SCORE = 0; // set by the service list's search
    // The stored texts of the prices and tax that their doubles cannot hold whole, by column
    // (getInstance keeps those of the three, the list those of its prices). A save writes such
    // a text in place of its double.
    LongAmounts LONG_AMOUNTS;
};

class Service : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("service");
    static inline const QString ID = QStringLiteral("service_id");
    static inline const QString preImageName = QStringLiteral("service_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString FIX_PRICE = QStringLiteral("fix_price");
    static inline const QString PRICE = QStringLiteral("price");
    static inline const QString TAX = QStringLiteral("tax");
    static inline const QString UNIT = QStringLiteral("unit");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString INFO = QStringLiteral("info");

    static const QStringList &priceColumns();

    // The readers find soft-deleted services too (old lines keep their names); no row gives
    // the empty record, "", the default unit and 0.
    static Service_i getInstance(qint64 id);
    static QString getName(qint64 id);
    static QString getUnit(qint64 id, const QString &def);
    // A column that is not one of priceColumns() reads 0.
    static double getPrice(qint64 id, const QString &column);
    // A user change: stamped and sent. A column that is not one of priceColumns() writes nothing.
    static void updatePrice(qint64 id, const QString &column, double value);
    static double getTax(qint64 id);
    // A user change; movement rows of the service stay.
    static void remove(qint64 id);
    static void view(qint64 id);

    // The live services in creation order, each with its id, name, unit, price and cost price;
    // at right 1 only those the user inserted, at 0 none.
    static QList<Service_i> listServices(int right, const QString &userName);
    // The services that score above 0 for the text, best first (equal scores in list order);
    // an empty text gives the list as it is.
    static QList<Service_i> search(const QList<Service_i> &services, const QString &text);
    // The quantities received (input) and provided (output) over every fiscal year.
    static QPair<double, double> receivedAndProvided(qint64 id);
    // What the save refuses by itself, as the editor's fields do: no name, or a price, cost or
    // tax that is not a number or is negative; the field's message, or empty.
    static QString refusal(const Service_i &values);
    // The editor's save, a user change: a new row under the id, or the row's update. A refused
    // row is not written; the refusal is returned.
    [[nodiscard]] static QString save(qint64 id, bool isNew, const Service_i &values);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
