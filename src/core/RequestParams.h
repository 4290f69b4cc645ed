#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The text fields of one server request, in the order they were first set. Setting a field that
// is already present replaces its value in place, so a caller's field overrides a common one.
class RequestFields
{
public:
    using Field = QPair<QString, QString>;

    void insert(const QString &name, const QString &value);
    QString value(const QString &name, const QString &def = QString()) const;
    bool contains(const QString &name) const;
    void remove(const QString &name);
    qsizetype size() const { return m_fields.size(); }
    QStringList names() const;
    const QList<Field> &fields() const { return m_fields; }

    // "name=value&..." with both sides percent-encoded (so "+" and "&" in values survive).
    QByteArray toFormEncoded() const;

    bool operator==(const RequestFields &other) const = default;

private:
    QList<Field> m_fields;
};

namespace Common {

// A new set of the twelve fields every request carries, read afresh from the signed-in account.
RequestFields params();

// Reads the device description once at start-up; params() carries it as "device_model".
void getDeviceModel();
QString deviceModel();

} // namespace Common
