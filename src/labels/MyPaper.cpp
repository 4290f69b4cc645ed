#include "labels/MyPaper.h"
#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

QList<MyPaper> MyPaper::decode(const QString &value)
{
    QList<MyPaper> out;
    const QJsonDocument doc = JsonText::readDocument(value.toUtf8());
    if (!doc.isArray())
        return out;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            return {};
        MyPaper p;
        p.json = v.toObject();
        p.name = p.json.value(QStringLiteral("name")).toString();
        out << p;
    }
    return out;
}

bool MyPaper::hasCustomLayout(const MyPaper &paper)
{
    const QJsonValue layout = paper.json.value(QStringLiteral("custom_layout"));
    return layout.isObject() && !layout.toObject().value(QStringLiteral("elements")).toArray().isEmpty();
}
