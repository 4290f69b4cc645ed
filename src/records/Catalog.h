#pragma once

#include "db/Tables.h"

#include <QList>
#include <QString>
#include <QStringList>

struct RecordKind;

// One catalogue row as the screens read it. A missing row gives id 0, empty texts, 0 and false.
struct Catalog_i
{
    qint64 ID = 0;
    QString TITLE;
    QString CONTENT;
    QString DATE_TIME;
    qint64 IS_ONLINE = 0;
    qint64 PRICE_ID = 0; // 0: the first sale price, 1: the second
    bool SHOW_ONLY_AVAILABLE_GOODS = false;
    bool ORDER_UNAVAILABLE_GOODS = false;
    bool INVENTORY_UNLIMIT = false;
    QString INFO;
};

// An item of a catalogue's content as its rows show it: a product with an id above 0, or
// else a variant (id 0 when the item names none).
struct CatalogItem
{
    enum class Kind { Product, Variant };
    Kind kind = Kind::Variant;
    qint64 id = 0;

    bool operator==(const CatalogItem &) const = default;
};

class Catalog : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("catalog");
    static inline const QString ID = QStringLiteral("catalog_id");
    static inline const QString preImageName = QStringLiteral("catalog_");
    static inline const QString TITLE = QStringLiteral("title");
    static inline const QString CONTENT = QStringLiteral("content");
    static inline const QString IS_ONLINE = QStringLiteral("is_online");
    static inline const QString PRICE_ID = QStringLiteral("price_id");
    static inline const QString SHOW_ONLY_AVAILABLE_GOODS = QStringLiteral("show_only_available_goods");
    static inline const QString ORDER_UNAVAILABLE_GOODS = QStringLiteral("order_unavailable_goods");
    static inline const QString INVENTORY_UNLIMIT = QStringLiteral("inventory_unlimit");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    // Removed rows are read too: an order keeps naming the catalogue it came from.
    static Catalog_i getInstance(qint64 id);
    static QString getTitle(qint64 id);
    // What the catalogue view shows: the live rows under the id only (a removed or missing one
    // gives the empty record), the items of every such row one after another.
    static Catalog_i getLive(qint64 id);
    // User writes: stamped, sent and followed by a synchronisation run.
    static void setIsOnline(qint64 id, int online);
    // A soft delete; orders taken from the catalogue keep their lines.
    static void remove(qint64 id);
    static void view(qint64 id);

    // The editor's form as it is written: the title as typed, the items in their order, the
    // price column and the three stock options.
    struct Form
    {
        QString title;
        QStringList items;
        int priceId = 0;
        bool onlyAvailable = false;
        bool orderUnavailable = false;
        bool unlimited = false;
    };
    // The update of the row under `id`, or with `isNew` a new row under a drawn id (put into
    // `id`). The online state, `info` and `date_time` are never written here.
    static void save(qint64 &id, bool isNew, const Form &form);

    // The content's items: the pieces between "#", empty pieces left out, in stored order.
    static QStringList items(const QString &content);
    // Every non-empty item followed by "#"; no items give the empty text.
    static QString contentOf(const QStringList &items);
    static CatalogItem itemOf(QStringView item);
    // The product ids the order screen takes: product items with an id above 0, each once,
    // in the order they first appear. Variant items are not taken.
    static QList<qint64> productIds(const QString &content);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
