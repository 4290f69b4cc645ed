#pragma once

#include "records/Service.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// One service's information and what was received and provided of it over every fiscal year,
// read anew at every redraw, with its edit button and sheet of actions.
class ActivityViewService : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewService(qint64 serviceId, QWidget *parent = nullptr);

    // The service's sheet: its movements, edit, delete. `refresh` follows a screen opened from
    // the sheet, `afterDelete` the removal.
    static void openBottomSheet(QWidget *context, std::function<void()> refresh, std::function<void()> afterDelete,
                                const Service_i &service);

    void refresh();
    void edit();
    void openReport();
    qint64 serviceId() const { return m_id; }
    bool showsNoAccess() const { return m_noAccess; }
    QString unit() const { return m_unit; }

private:
    qint64 m_id;
    QString m_unit;
    bool m_noAccess = false;
    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
};
