#pragma once

#include "records/InOut.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// One transfer between stores, read anew at every redraw: the item, both stores, the quantity,
// the time and the remark, with the edit button and the sheet of actions.
class ActivityViewTransfer : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewTransfer(qint64 transferId, QWidget *parent = nullptr);

    // "ویرایش" opens the editor (onEdit when it closes); "حذف انتقال" asks "edit_input" of the
    // row, confirms, removes and runs onDelete.
    static void openBottomSheet(QWidget *context, const InOut_i &row, std::function<void()> onDelete,
                                std::function<void()> onEdit);
    // The removal behind "حذف انتقال": refused without the right, else confirmed.
    static void askRemove(const InOut_i &row, std::function<void()> onDelete);

    void refresh();
    void edit();
    qint64 transferId() const { return m_id; }
    bool showsNoAccess() const { return m_noAccess; }
    const InOut_i &row() const { return m_row; }
    // The shown table as label → value (for the tests and the gallery).
    QList<QPair<QString, QString>> tableRows() const;

private:
    qint64 m_id;
    bool m_noAccess = false;
    InOut_i m_row;
    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
};
