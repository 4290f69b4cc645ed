#pragma once

#include "lineitems/LinePopupForm.h"

// The rules of the return line popup: a line returned from a movement row of an earlier invoice
// (priced as that row and tied to it) or from a picked item. It sets no tax and shows no
// discount. Opening writes nothing into an existing line.
class ReturnLineForm : public LinePopupForm
{
public:
    // inoutId above 0: the movement row returned; otherwise key names the item. Both are
    // ignored when a line is given.
    ReturnLineForm(ListMakerState &state, const QString &key, qint64 inoutId, std::shared_ptr<ListStruct> line = {});

    QString key() const { return m_key; }
    qint64 inoutId() const { return m_inoutId; }

    // Count, store (its name), return price; the remark has no control and is kept as it is.
    LinePopupField count, store, fee;

    QString countLabel() const { return m_line->isSub ? m_line->sub_unit : m_line->unit; }

    void editCount(const QString &text) { editField(count, text); }
    void editFee(const QString &text) { editField(fee, text); }
    void switchUnit();
    void chooseStore(qint64 storeId);

    Outcome save();
    Outcome addAll() { return addQueued(true); }

private:
    void calculateRowSum() override;

    QString m_key;
    qint64 m_inoutId;
};
