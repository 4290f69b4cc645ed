#pragma once

#include "lineitems/screens/ListMakerView.h"
#include "preinvoice/ActivityAddOrEditPreInvoiceState.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class MyText;
class QVBoxLayout;

// The pre-invoice editor: a new pre-invoice for a person, for a walk-in buyer or for nobody yet,
// or a saved one, which it also prints and turns into a sale. The form and its work are
// ActivityAddOrEditPreInvoiceState; this page lays it out.
class ActivityAddOrEditPreInvoice : public QWidget
{
    Q_OBJECT
public:
    ActivityAddOrEditPreInvoice(qint64 preInvoiceId, qint64 personId, QWidget *parent = nullptr);
    ~ActivityAddOrEditPreInvoice() override;

    ActivityAddOrEditPreInvoiceState &state() { return *m_state; }
    void build();
    int screenWidth() const;
    void setScreenWidth(int width)
    {
        m_forcedWidth = width;
        build();
    }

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
    class Prompts;
    QWidget *buildForm();
    QWidget *buyerPart();
    QWidget *otherPanel();
    QWidget *buttons(bool inBar);
    QString signature() const;

    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<ActivityAddOrEditPreInvoiceState> m_state;
    QVBoxLayout *m_col = nullptr;
    QPointer<QWidget> m_frame;
    QPointer<ListMakerView> m_lines;
    QWidget *m_bottomBar = nullptr;
    MyText *m_totalText = nullptr;
    int m_forcedWidth = 0;
    int m_builtWidth = 0;
    QString m_builtSignature;
    bool m_rebuildQueued = false;
};
