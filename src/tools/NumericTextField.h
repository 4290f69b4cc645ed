#pragma once

#include "core/TextController.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The behaviour of the calculator's display: whoever changes the text of its holder, the text
// is regrouped with "," and cut to the account's decimals, and a text with a second point goes
// back to the last one accepted. The widget that shows the holder only reads it.
class NumericTextField : public QObject
{
    Q_OBJECT
public:
    NumericTextField(TextController *text, int decimals, QObject *parent = nullptr);

    // The integer part freed of everything but digits, "-" and leading zeros and grouped by
    // thousands; then, when the text has a point, the point and the piece up to a second
    // point cut to `decimals` characters (none at all for 0 decimals).
    // "1234" → "1,234", "-1234" → "-1,234", "-123" → "-123", "007" → "7", "0." → "0.".
    static QString format(const QString &text, int decimals);

    QString lastAcceptedText() const { return _lastAcceptedText; }

private:
    void _afterTextChanged();
    void _setTextInternal(const QString &text);
    void attach();

    QPointer<TextController> m_text;
    QMetaObject::Connection m_listener;
    int m_decimals;
    QString _lastAcceptedText;
};
