#pragma once

#include "db/Tables.h"

#include <functional>

struct RecordKind;

struct Store_i
{
    qint64 ID = 0;
    QString NAME;
    QString PHONE;
    QString ADDRESS;
    QString INFO;
};

class Store : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("store");
    static inline const QString ID = QStringLiteral("store_id");
    static inline const QString preImageName = QStringLiteral("store_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString PHONE = QStringLiteral("phone");
    static inline const QString ADDRESS = QStringLiteral("address");
    static inline const QString INFO = QStringLiteral("info");

    // Exactly one live store 1 "انبار اولیه".
    static void addPreStore();
    // The default store ("def_store_id", 1 when unset).
    static qint64 defStore();
    static void setDefStore(qint64 storeId, bool sendServer = true);

    // Live stores only, in table order.
    static QList<qint64> getStoresId();
    static int getCount();
    // "" for a store without a live row.
    static QString getName(qint64 storeId);
    // Removed or not; the empty record when there is no row.
    static Store_i getInstance(qint64 storeId);
    static void view(qint64 storeId);
    // The store chooser: one row per live store; the choice reaches onSelect after the dialog
    // has closed, and closing it without a choice calls nothing.
    static void selectPopup(std::function<void(qint64 storeId)> onSelect);

    // The live stores a list shows for a right value (1: those the user added; 0: none), in
    // table order, with their id and name.
    static QList<Store_i> listStores(int right, const QString &userName);
    // Writes the store as the user's change: a new store (isNew) is inserted under `storeId`,
    // an existing one has its four texts updated.
    static void save(qint64 storeId, bool isNew, const Store_i &texts);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
