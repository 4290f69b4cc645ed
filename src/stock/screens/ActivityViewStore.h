#pragma once

#include "records/Store.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// One store's information, read anew at every redraw (a removed store still shows), with its
// edit button and sheet of actions.
class ActivityViewStore : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewStore(qint64 storeId, QWidget *parent = nullptr);

    // The store's sheet: make it the default store, its movements, edit.
    static void openBottomSheet(QWidget *context, std::function<void()> onChange, const Store_i &store);

    void refresh();
    void edit();
    void openReport();
    qint64 storeId() const { return m_id; }
    bool showsNoAccess() const { return m_noAccess; }

private:
    qint64 m_id;
    bool m_noAccess = false;
    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
};
