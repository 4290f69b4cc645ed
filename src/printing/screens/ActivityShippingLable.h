#pragma once

#include "core/ScreenHooks.h"
#include "printing/ShippingLableState.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class InvoicePreview;
class MyNumberPicker;
class QComboBox;
class QVBoxLayout;

// The postal labels of a list of invoices: the preview of their pages, the paper size, margin
// and orientation (each stored as it changes), printing and saving as PDF. Opened with `ids`,
// the invoices' business ids in print order, and `flag`, which it does not read.
class ActivityShippingLable : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityShippingLable(const ScreenHooks::Args &args, QWidget *parent = nullptr);
    ~ActivityShippingLable() override;

    static void install();

    ShippingLableState &state() { return m_state; }
    void build();
    void startPrint();
    // The written file, or nothing after a cancel or a failure.
    std::optional<QString> saveAsPdf();

    InvoicePreview *preview() const { return m_preview; }
    int builds() const { return m_builds; }

private:
    QWidget *bottomBar();

    ShippingLableState m_state;
    QVBoxLayout *m_previewSlot = nullptr;
    QVBoxLayout *m_barSlot = nullptr;
    QPointer<InvoicePreview> m_preview;
    QPointer<QWidget> m_bar;
    int m_builds = 0;
};
