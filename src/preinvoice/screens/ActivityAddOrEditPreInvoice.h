#pragma once

#include "ui/UnsavedWork.h"
#include "lineitems/screens/ListMakerView.h"
#include "preinvoice/ActivityAddOrEditPreInvoiceState.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DocumentEditorFrame;
class DocumentEditorPrompts;
class MyText;
class QVBoxLayout;

// The pre-invoice editor: a new pre-invoice for a person, for a walk-in buyer or for nobody yet,
// or a saved one, which it also prints and turns into a sale. The form and its work are
// ActivityAddOrEditPreInvoiceState; this page lays it out.
class ActivityAddOrEditPreInvoice : public QWidget, public UnsavedWork
{
    Q_OBJECT
public:
    ActivityAddOrEditPreInvoice(qint64 preInvoiceId, qint64 personId, QWidget *parent = nullptr);
    ~ActivityAddOrEditPreInvoice() override;

    ActivityAddOrEditPreInvoiceState &state() { return *m_state; }
    // Before the program quits: a form holding lines (an edit always) asks whether to leave it.
    bool hasUnsavedWork() const override;
    void askBeforeQuit(std::function<void()> quit) override;
    void build();
    int screenWidth() const;
    void setScreenWidth(int width);

    ListMakerView *lineEditor() const { return m_lines; }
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

    std::unique_ptr<DocumentEditorPrompts> m_prompts;
    std::unique_ptr<ActivityAddOrEditPreInvoiceState> m_state;
    DocumentEditorFrame *m_editor = nullptr;
    QPointer<ListMakerView> m_lines;
    QWidget *m_bottomBar = nullptr;
    MyText *m_totalText = nullptr;
};
