#pragma once

#include "shop/OnlineShop.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QStackedLayout;
class MyEditText;

// The frame of the sliders and the discount-code screens: five rows of two fields, read from
// the server when the screen opens and sent back on saving. Without the online-shop right it
// shows only the no-permission view and sends nothing.
class OnlineShopRowsPage : public QWidget
{
    Q_OBJECT
public:
    using Row = QPair<QString, QString>;

    // The rows as typed, first field then second.
    QList<Row> rows() const;
    MyEditText *field(int row, int column) const;
    bool loaded() const { return m_loaded; }
    // The view in front: "noPermission", "loading", "form" or "retry".
    QString shownView() const;
    // The save button and Ctrl+S; nothing before the form is shown.
    virtual void save() = 0;

protected:
    struct Labels
    {
        QString title;
        QString first; // followed by " 1" … " 5"
        QString second;
    };
    OnlineShopRowsPage(const QString &name, const Labels &labels, QWidget *parent);

    // Builds the views and sends the read; called by the subclass once it is constructed. With
    // `shown` the form shows those rows and nothing is asked of the server (the gallery).
    void start(const std::optional<QList<Row>> &shown = std::nullopt);
    virtual bool sendRead() = 0;
    virtual QList<QWidget *> helpViews() = 0;

    // The read's answer: the rows to fill (at most five) for a list or none.
    void readDone(OnlineShop::Kind kind, const QList<Row> &values);

private:
    void showForm(const QList<Row> &values);
    void showView(QWidget *view);
    void leave();

    Labels m_labels;
    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_form;
    QPointer<QWidget> m_retry;
    QList<MyEditText *> m_fields; // row by row, first then second
    bool m_loaded = false;
    bool m_allowed = false;
};
