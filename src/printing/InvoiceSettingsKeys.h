#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The shop's invoice texts: every field of the invoice settings screen with where it is stored
// and its default. Most are `setting` rows of the account (synchronised); the delivery-note
// texts are the user's encrypted preferences on this machine.
//
// The purchase keys are not named after what they hold, and stored accounts keep them so:
// `buy_invoice_info` is the first purchase number, `buy_invoice_watermark` the purchase footer
// and `buy_invoice_number` the purchase watermark.
namespace InvoiceSettingsKeys {

struct Field
{
    int tab = 0; // the screen's tab, from 0
    QString label;
    QString key; // the setting key, or the preference suffix ("__havaleTitle")
    bool preference = false;
    QString defaultValue;
    int maxLength = 0; // 0: no limit; with a limit the field grows to two lines
};

// The 21 text fields in the order of the screen.
const QList<Field> &fields();
// The index of a field by its key; -1 when none.
int indexOf(const QString &key);

// The preference name of a delivery-note field: the signed-in user name and the suffix.
QString preferenceName(const Field &field);

// Each field's stored text; an empty stored text reads as the default.
QStringList load();
// The "نمایش مشخصات خریدار" flag of the delivery note.
bool loadShowBuyerInfo();

// Writes every setting key as typed (changed or not, no trimming) in one unit of work, then
// the delivery-note texts and the flag ("1" / "0"). `values` follows fields().
void save(const QStringList &values, bool showBuyerInfo);

} // namespace InvoiceSettingsKeys
