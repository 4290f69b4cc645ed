#pragma once

#include "core/MyIcons.h"
#include "ui/RecordListFrame.h"
#include "ui/RecordRowsModel.h"

#include <QList>
#include <QStyledItemDelegate>

#include <functional>

class QListView;

// The rows of the service and invoice-cost lists: picture (or the kind's icon), the name in
// bold, "قیمت: " with the price and the currency under it, and a "more" button at the end.
struct CatalogRow
{
    qint64 id = 0;
    QString name;
    double price = 0;
    QString longPrice; // the stored price's text where a double cannot hold it whole, else empty
};

class CatalogRowModel : public RecordRowsModel<CatalogRow>
{
    Q_OBJECT
public:
    CatalogRowModel(const QString &picturePrefix, MyIcons::Kind icon, QObject *parent = nullptr)
        : RecordRowsModel(parent), m_prefix(picturePrefix), m_icon(icon)
    { }

    void setRows(QList<CatalogRow> rows, const QString &currency);
    QString picturePrefix() const { return m_prefix; }
    MyIcons::Kind icon() const { return m_icon; }
    // The line under the name.
    QString priceLine(const CatalogRow &row) const;

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString m_prefix;
    MyIcons::Kind m_icon;
    QString m_currency;
};

class CatalogRowDelegate : public RecordRowDelegate<64>
{
    Q_OBJECT
public:
    using RecordRowDelegate::RecordRowDelegate;

    static QRect moreRect(const QRect &row);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

namespace CatalogRows {

// A click on a row opens it, on its "more" button or with the right button its sheet.
void connect(QListView *view, std::function<void(int row)> open, std::function<void(int row)> sheet);
// The list's look on the page's background.
void style(QListView *view);
// The round floating "new" button of the lists, in the given colour.
QWidget *newButton(QWidget *page, const QString &tooltip, const QColor &color, std::function<void()> onClick);
void placeNewButton(QWidget *button);
// "حذف" with the name over "آیا برای حذف مطمئن هستید؟"; yes runs onYes.
void confirmRemove(const QString &name, std::function<void()> onYes);

} // namespace CatalogRows
