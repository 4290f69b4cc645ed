#pragma once

#include "sales/ActivityAddOrEditBuySellState.h"
#include "sales/screens/DocumentEditorFrame.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MyEditText;
class MyImageView;
class MyText;
class QVBoxLayout;

// The sale and purchase editor: opened on a saved invoice, from a pre-invoice or an order, or
// empty. The form and its work are ActivityAddOrEditBuySellState; this page lays it out.
class ActivityAddOrEditBuySell : public DocumentEditorPage
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditBuySell(BuySellArgs args, QWidget *parent = nullptr);
    ~ActivityAddOrEditBuySell() override;

    ActivityAddOrEditBuySellState &state() { return *m_state; }
    bool hasUnsavedWork() const override;
    void askBeforeQuit(std::function<void()> quit) override;
    void build() override;

    QWidget *bottomBar() const { return m_bottomBar; }
    QWidget *speedPanelWidget() const { return m_speedPanel; }
    MyText *bottomTextView() const { return m_bottomText; }
    // The amount and the cash box or account field of a payment row (none when the row is not
    // listed).
    MyEditText *payAmountField(qint64 draftId) const;
    MyEditText *payFundField(qint64 draftId) const;

    void openPersonPicker();
    // The app bar's slot buttons of the three parallel sales (none outside them).
    QList<QWidget *> _saleSessionButtons();
    // The gear's dialogs: the purchase and the sale settings.
    void buySettingsPopup();
    void sellSettingsPopup();
    // Whether this page answers the keyboard and auto-saves: always outside the three sales.
    bool isActive() const { return m_state->_isActiveSaleSession(); }
    MyImageView *imageView() const { return m_img; }
    // The quick product panel: its items as shown, and a tap on one.
    struct SpeedItem
    {
        QString item;
        qint64 productId = 0;
        qint64 skuId = 0;
        QString label;
    };
    static QList<SpeedItem> speedItems();
    void tapSpeedItem(const SpeedItem &item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *personBox(bool buyer);
    QWidget *payPanel();
    QWidget *otherPanel();
    QWidget *saveButtons(bool inBar);
    QWidget *speedPanel();
    QWidget *saveDraftBtn();
    QWidget *editorOptions(const std::function<void()> &redraw);
    void makeImageView();
    QString signature() const;
    QString pref(const QString &suffix, const QString &def) const;
    void setPref(const QString &suffix, bool on) const;

    std::unique_ptr<ActivityAddOrEditBuySellState> m_state;
    MyImageView *m_img = nullptr;
    QWidget *m_bottomBar = nullptr;
    QWidget *m_speedPanel = nullptr;
    MyText *m_bottomText = nullptr;
    // The payment rows by working row id, kept across rebuilds while the row is listed (a row
    // whose cash box or account, or whose room for its picture, changed is made anew).
    struct PayRowWidget
    {
        QPointer<QWidget> row;
        qint64 fundAccId = 0;
        bool wide = false;
    };
    QHash<qint64, PayRowWidget> m_payRows;
    QWidget *payRow(const ActivityAddOrEditBuySellState::PayRow &p);
    // The payment field that has the focus (by row and kind, with its caret and selection), so
    // that a rebuild gives the focus back to the same field, kept or made anew.
    struct PayFieldFocus
    {
        qint64 draftId = 0;
        bool fund = false;
        int cursor = -1;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    std::optional<PayFieldFocus> focusedPayField() const;
    void focusPayField(const PayFieldFocus &focus);
};
