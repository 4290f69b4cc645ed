#pragma once

#include "records/ListStruct.h"

#include <QWidget>

#include <functional>
#include <memory>

class MyCheckBox;
class MyEditText;
class MyText;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The production formula of a product or variant: its raw materials and services, each with a
// quantity and a unit price, and the price they add up to. The rows are the caller's own list:
// what the screen adds, removes or changes stays there even when it is left by the back
// button. "ادامه" hands back the rows that carry an item; "ذخیره و ادامه" also stores them as
// the formula of the item the key names ("product7", "sku12").
class ActivityProduction : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QList<ListStruct> &rows)>;

    ActivityProduction(Callback callback, std::shared_ptr<QList<ListStruct>> rows, const QString &key,
                       QWidget *parent = nullptr);

    // The buttons.
    void copyFormula();
    void pickMaterials();
    void pickService();
    void proceed();
    void saveAndProceed();
    // What the pickers answer.
    void copyFormulaFrom(const QStringList &keys);
    void addMaterials(const QStringList &keys);
    void addService(qint64 serviceId);
    // A row's delete button (asks first) and its "قیمت روز" box.
    void askRemoveRow(int index);
    void setDayPrice(int index, bool on);

    const QList<ListStruct> &rows() const { return *m_rows; }
    QString title() const { return m_title; }
    QString totalText() const;
    bool totalShown() const;
    // The fields of a shown row (null past the end).
    MyEditText *nameField(int index) const;
    MyEditText *countField(int index) const;
    MyEditText *feeField(int index) const;
    MyCheckBox *dayPriceBox(int index) const;
    QStringList buttonTexts() const;
    bool isWide() const { return m_wide; }
    // How many times the rows were built (typing must not rebuild them).
    int builds() const { return m_builds; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct RowFields
    {
        MyEditText *name = nullptr;
        MyEditText *count = nullptr;
        MyEditText *fee = nullptr;
        MyCheckBox *dayPrice = nullptr;
    };

    void redraw();
    void refreshTotal();
    QWidget *rowWidget(int index);
    void finish(bool store);

    Callback m_callback;
    std::shared_ptr<QList<ListStruct>> m_rows;
    QString m_key;
    QString m_title;
    bool m_wide = true;
    int m_builds = 0;
    QVBoxLayout *m_rowsCol = nullptr;
    QWidget *m_rowsHost = nullptr;
    MyText *m_total = nullptr;
    QWidget *m_buttons = nullptr;
    QList<RowFields> m_fields;
};
