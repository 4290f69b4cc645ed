#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The text-message panels the stand-in keeps, by the owner's user name: the credit, the
// panel's middle parts, the shop's templates with their review, and the messages sent.
struct StandInSmsPanelState
{
    struct Template
    {
        QString header;
        QString footer;
        QString isValid = QStringLiteral("0"); // "1" approved, "0" waiting, "2" refused
        QString message; // the reviewer's remark
        bool attachDebt = false;
        bool attachLink = false;
    };
    struct Sent
    {
        qint64 messageId = 0;
        QString mobile;
        qint64 personId = 0;
        qint64 sendDateTime = 0; // seconds
        qint64 deliveryDateTime = 0;
        QString messageText;
        QString draftKey;
        int deliveryState = 1;
        int cost = 1;
    };
    struct Panel
    {
        int credit = 0;
        int maxLength = 35;
        int partSize = 10;
        QString sellBody = QStringLiteral("فاکتور شما به مبلغ {price} ثبت شد.");
        QString reciveBody = QStringLiteral("مبلغ {price} از شما دریافت شد.");
        QString debtBody = QStringLiteral("مانده حساب شما {debt} است.");
        // By kind: absent answers no member, an empty object "{}" (nullopt inside: null).
        QHash<QString, std::optional<Template>> templates;
        QList<Sent> sent; // oldest first
        qint64 lastMessageId = 5000;
    };

    QHash<QString, Panel> panels;
    Panel &panel(const QString &owner) { return panels[owner]; }
};
