#pragma once

#include "stock/InOutViewData.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// One movement row of any kind, read-only, read anew at every redraw: the item, quantity and
// prices, store, linked invoice, dates, expiry and (for administrators) the profit, with the
// used-up control of an input, the edit button and the sheet of actions.
class ActivityViewInOut : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewInOut(qint64 movementId, QWidget *parent = nullptr);

    // "ویرایش" opens the editor (afterEdit when it closes); "حذف" asks the edit right of the
    // row's direction and its document, confirms, removes and runs afterRemove.
    static void openBottomSheet(QWidget *context, const InOut_i &row, std::function<void()> afterEdit,
                                std::function<void()> afterRemove);
    // The removal behind "حذف" (after the sheet): refused without the rights, else confirmed.
    static void askRemove(const InOut_i &row, std::function<void()> afterRemove);
    // "آیا برای حذف مطمئن هستید؟"; yes removes the row with its stock brought up to date at
    // once, then runs afterRemove.
    static void confirmRemove(const InOut_i &row, std::function<void()> afterRemove);

    void refresh();
    void edit();
    void setFinished(bool finished);
    const InOutViewData &data() const { return m_data; }
    qint64 movementId() const { return m_id; }
    // The shown table as label → value (for the tests and the gallery).
    QList<QPair<QString, QString>> tableRows() const;

private:
    qint64 m_id;
    InOutViewData m_data;
    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
};
