#pragma once

#include "preinvoice/ActivityAddOrEditPreInvoiceState.h"
#include "sales/screens/DocumentEditorFrame.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class MyText;
class QVBoxLayout;

// The pre-invoice editor: a new pre-invoice for a person, for a walk-in buyer or for nobody yet,
// or a saved one, which it also prints and turns into a sale. The form and its work are
// ActivityAddOrEditPreInvoiceState; this page lays it out.
class ActivityAddOrEditPreInvoice : public DocumentEditorPage
{
    Q_OBJECT
public:
    ActivityAddOrEditPreInvoice(qint64 preInvoiceId, qint64 personId, QWidget *parent = nullptr);
    ~ActivityAddOrEditPreInvoice() override;

    ActivityAddOrEditPreInvoiceState &state() { return *m_state; }
    // Before the program quits: a form holding lines (an edit always) asks whether to leave it.
    bool hasUnsavedWork() const override;
    void askBeforeQuit(std::function<void()> quit) override;
    void build() override;

    QWidget *bottomBar() const { return m_bottomBar; }
    MyText *totalView() const { return m_totalText; }

    void openPersonPicker();
    // "چاپ" and "تبدیل به فروش": the stored pre-invoice, whatever the form holds now.
    void printBtn();
    void changeToSellBtn();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buyerPart();
    QWidget *otherPanel();
    QWidget *buttons(bool inBar);
    QString signature() const;

    std::unique_ptr<ActivityAddOrEditPreInvoiceState> m_state;
    QWidget *m_bottomBar = nullptr;
    MyText *m_totalText = nullptr;
};
