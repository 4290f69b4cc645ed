#pragma once

#include "returns/ActivityAddOrEditProductBackState.h"
#include "sales/screens/DocumentEditorFrame.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class MyDateView;
class MyImageView;
class QVBoxLayout;

// The return editor: a new return of a sale or of a purchase, or a saved one. The form and its
// work are ActivityAddOrEditProductBackState; this page lays it out in the add/edit frame.
class ActivityAddOrEditProductBack : public DocumentEditorPage
{
    Q_OBJECT
public:
    ActivityAddOrEditProductBack(qint64 buyer_id, qint64 seller_id, qint64 back_buy_sell_id, QWidget *parent = nullptr);
    ~ActivityAddOrEditProductBack() override;

    ActivityAddOrEditProductBackState &state() { return *m_state; }
    // Before the program quits: a form holding lines (an edit always) asks whether to leave it.
    bool hasUnsavedWork() const override;
    void askBeforeQuit(std::function<void()> quit) override;
    void build() override;
    void save();
    // What a tap on the buyer or the seller field does: only the return's person side opens
    // the person picker.
    void tapPerson(bool buyer);

    MyImageView *imageView() const { return m_img; }

private:
    QWidget *personField(bool buyer);

    std::unique_ptr<ActivityAddOrEditProductBackState> m_state;
    MyImageView *m_img = nullptr;
    MyDateView *m_date = nullptr;
};
