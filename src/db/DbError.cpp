/*
 * Composes the what() text once, at construction: message "busy" with code 5 gives "busy (5)".
 */
#include "DbError.h"

DbError::DbError(int code, QString message, QString sql)
    : m_code(code), m_message(std::move(message)), m_sql(std::move(sql))
{
    QString w = m_message + QStringLiteral(" (") + QString::number(m_code) + QLatin1Char(')');
    if (!m_sql.isEmpty())
        w += QStringLiteral(" in: ") + m_sql;
    m_what = w.toStdString();
}
