#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The online shops the stand-in keeps, by shop code: settings (none until the first
// "update_settings"), the logo, sliders, discount codes, customers' comments and online sales.
struct StandInShopState
{
    struct Shop
    {
        std::optional<QJsonObject> settings;
        QByteArray logo; // PNG bytes; served at the logo address of the shop code
        QJsonArray sliders;
        QJsonArray offCodes;
        QJsonArray comments;
        QJsonArray sales;
    };

    QHash<QString, Shop> shops;

    Shop &shop(const QString &shopCode) { return shops[shopCode]; }
    // The lower-case hex SHA-256 of the shop code, the logo's file name.
    static QString logoName(const QString &shopCode);
};
