#pragma once

#include "records/BackBuySell.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// What the last build of the return view read: the view keeps nothing else, every build
// recomputes the return's amount and reads it again.
struct _ActivityViewBackFromBuySellState
{
    BackBuySell_i record;
};

// One saved return: its buyer and seller, date, texts, lines, picture and document
// information, the edit button and the action sheet (edit, remove).
class ActivityViewBackFromBuySell : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewBackFromBuySell(qint64 back_buy_sell_id, QWidget *parent = nullptr);

    // Checks the view right, recomputes the stored amount, reads the return and rebuilds.
    void build();
    void refresh() { build(); }

    // The action sheet of a return (the view's menu button, the record lists, the person's
    // ledger): "ویرایش" runs `refresh` once the editor closes; "حذف برگشت کالا" asks for the
    // edit right and a confirmation, removes the return, then runs `removed`.
    static void openBottomSheet(const BackBuySell_i &record, QWidget *context, std::function<void()> refresh,
                                std::function<void()> removed);

    qint64 backBuySellId() const { return m_id; }
    const _ActivityViewBackFromBuySellState &state() const { return m_state; }
    bool isDenied() const { return m_denied; }

private:
    qint64 m_id;
    _ActivityViewBackFromBuySellState m_state;
    bool m_denied = false;
    QVBoxLayout *m_col = nullptr;
    QPointer<QWidget> m_frame;
};
