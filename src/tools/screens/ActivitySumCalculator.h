#pragma once

#include "tools/SumOptions.h"
#include "tools/SumResult.h"
#include "tools/screens/SumTextField.h"

#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QVBoxLayout;
class MyCheckBox;
class SegmentedControl;
class TextController;

// What the smart-sum screen holds while it is open; nothing of it is kept when it closes.
struct _ActivitySumCalculatorState
{
    TextController *_ctrl = nullptr;
    bool persianDigits = false;
    SlashMode slashMode = SlashMode::auto_;
    bool quickEntry = false;
    bool parenNegative = false;
    std::optional<int> roundScale;
    SumResult latest = SumResult::empty;

    SumOptions _options() const;
    // The identity of the text field: a change makes a new one on the same text.
    QString _optionsKey() const;
};

// The smart sum: amounts typed or pasted into one box are summed at once, with their count,
// average, extremes, unreadable tokens and a tape; the settings choose how the text is read.
class ActivitySumCalculator : public QWidget
{
    Q_OBJECT
public:
    explicit ActivitySumCalculator(const QString &title, QWidget *parent = nullptr);
    ~ActivitySumCalculator() override;

    static SumTextFieldStrings texts();

    const _ActivitySumCalculatorState &state() const { return m_state; }
    TextController *controller() const { return m_state._ctrl; }
    SumTextField *field() const { return m_field; }
    QWidget *hintBar() const { return m_hintBar; }
    QFrame *settingsPanel() const { return m_settings; }
    bool settingsOpen() const;

    void _openSettings();
    void closeSettings();
    void openHelp();
    // The settings' changes, as their controls make them.
    void setPersianDigits(bool on);
    void setSlashMode(SlashMode mode);
    void setQuickEntry(bool on);
    void setParenNegative(bool on);
    void setRoundScale(std::optional<int> scale);

    MyCheckBox *persianDigitsSwitch() const { return m_faSwitch; }
    MyCheckBox *quickEntrySwitch() const { return m_quickSwitch; }
    MyCheckBox *parenSwitch() const { return m_parenSwitch; }
    SegmentedControl *slashChips() const { return m_slashChips; }
    SegmentedControl *roundChips() const { return m_roundChips; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeField();
    void optionsChanged();
    void redrawSettings();
    void buildSettings();

    _ActivitySumCalculatorState m_state;
    QString m_key;
    QVBoxLayout *m_fieldHolder = nullptr;
    SumTextField *m_field = nullptr;
    QWidget *m_hintBar = nullptr;
    QFrame *m_settings = nullptr;
    MyCheckBox *m_faSwitch = nullptr;
    MyCheckBox *m_quickSwitch = nullptr;
    MyCheckBox *m_parenSwitch = nullptr;
    SegmentedControl *m_slashChips = nullptr;
    SegmentedControl *m_roundChips = nullptr;
    QLabel *m_slashSubtitle = nullptr;
    QLabel *m_roundSubtitle = nullptr;
};
