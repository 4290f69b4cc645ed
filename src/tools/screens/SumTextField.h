#pragma once

#include "tools/SumOptions.h"
#include "tools/screens/SumFigureLabel.h"
#include "tools/SumResult.h"

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class QBoxLayout;
class QGridLayout;
class FlowLayout;
class TextController;

// The texts of the smart-sum field, in the order the screen gives them.
struct SumTextFieldStrings
{
    QString hint;
    QString sum;
    QString count;
    QString average;
    QString min;
    QString max;
    QString invalid;
    QString calculate;
    QString upToDate;
    QString longText;
    QString autoCalc;
    QString clear;
    QString paste;
    QString copyResult;
    QString copyTable;
    QString tape;
    QString amount;
    QString running;
    QString expression;
    QString sort;
    QString sortTitle;
    QString sortMessage;
    QString sortDescending;
    QString sortAscending;
    QString cancel;
    QString copied;
    QString truncated;
    QString chars;
};

// When the typing pause ends: real timers, or a clock a test moves by hand.
class SumPauseClock
{
public:
    virtual ~SumPauseClock() = default;
    // Runs `fire` once after `ms`; the handle cancels it.
    virtual int start(int ms, std::function<void()> fire) = 0;
    virtual void cancel(int handle) = 0;
};

// A clock that moves only when told: the pauses due by then fire in order.
class SumManualClock : public SumPauseClock
{
public:
    int start(int ms, std::function<void()> fire) override;
    void cancel(int handle) override;
    void advance(int ms);
    int pending() const { return int(m_due.size()); }

private:
    struct Due
    {
        qint64 at;
        std::function<void()> fire;
    };
    qint64 m_now = 0;
    int m_next = 1;
    QMap<int, Due> m_due;
};

// The input of the smart sum with its result: the text is summed after a pause in typing
// (short texts on the interface thread, very long ones on a worker), and the field shows the
// sum, its chips, the tape of every number, and the sort, paste, clear and copy commands.
class SumTextField : public QWidget
{
    Q_OBJECT
public:
    struct Config
    {
        // Never owned: the screen keeps it across fields.
        TextController *controller = nullptr;
        SumOptions options;
        SumTextFieldStrings texts;
        // Longer texts are summed only on request.
        int autoLimit = 3000;
        // Longer texts are summed on a worker.
        int inlineLimit = 20000;
        int pauseMs = 220;
        int minLines = 8;
        int maxLines = 18;
        bool persianDigits = false;
        std::function<void(const SumResult &)> onResult;
    };

    explicit SumTextField(Config config, QWidget *parent = nullptr);
    ~SumTextField() override;

    // Changing the digits only redraws.
    void setPersianDigits(bool on);
    // Tests (and the benchmark) time the pause on their own clock; none puts real timers back.
    static void setClock(SumPauseClock *clock);

    QPlainTextEdit *input() const { return m_input; }
    QPushButton *calculateButton() const { return m_calc; }
    QWidget *modeChip() const;
    QWidget *lengthChip() const;
    QToolButton *sortButton() const { return m_sortBtn; }
    QToolButton *pasteButton() const { return m_pasteBtn; }
    QToolButton *clearButton() const { return m_clearBtn; }
    QToolButton *copyResultButton() const { return m_copyBtn; }
    QToolButton *copyTableButton() const { return m_copyTableBtn; }
    QPushButton *tapeButton() const { return m_tapeBtn; }
    SumFigureLabel *sumLabel() const { return m_sumLabel; }
    // The result card, with the tape inside it.
    QFrame *card() const { return m_card; }
    QTableView *tape() const { return m_tapeView; }
    QLabel *truncatedNote() const { return m_truncNote; }
    // The chips of the card by their label (count, average, min, max, invalid).
    QWidget *resultChip(const QString &label) const;
    QString chipText(QWidget *chip) const;

    const SumResult &result() const { return m_result; }
    bool needsCalculation() const { return m_needsCalc; }
    bool busy() const { return m_busy; }
    int textLength() const { return m_length; }
    bool tapeOpen() const { return m_tapeOpen; }
    int generation() const { return m_generation; }
    bool pausePending() const { return m_pauseHandle != 0; }
    // Two columns (the input beside the card) when the field is wide.
    bool sideBySide() const { return m_sideBySide; }

    void _onTextChanged();
    void _calculate();
    void _copy(const QString &text);
    QString _tapeAsTsv() const;
    void _paste();
    void _clear();
    void _askSort();
    // The sort once its direction is chosen.
    void sortNow(bool descending);
    void setTapeOpen(bool open);
    void copySum();
    void copyTable();

    QString _num(qint64 n) const;
    QString _fmt(const Decimal &value) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class _Chip;
    class _Tape;

    void setResult(const SumResult &result);
    void setNeedsCalculation(bool on);
    void setBusy(bool on);
    void setLength(int length);
    void cancelPause();
    void finishCalculation(int generation, const std::optional<SumResult> &result, const QString &error);
    void showTextInInput(const QString &text);
    void fitInputHeight();
    void keepShapesOfEditedLine();
    void redrawStatus();
    void redrawCard();
    void redrawTape();
    void placeColumns();

    Config m_cfg;
    QPointer<TextController> m_ctrl;
    SumResult m_result = SumResult::empty;
    bool m_needsCalc = false;
    bool m_busy = false;
    int m_length = 0;
    bool m_tapeOpen = false;
    // The arrow the tape's button shows: none yet, 1 closed, 2 open.
    int m_tapeArrow = 0;
    // The digits the tape's rows were last written in.
    bool m_tapeDigits = false;
    int m_pauseHandle = 0;
    QTimer *m_pauseTimer = nullptr;
    QString m_lastText;
    int m_generation = 0;
    bool m_sideBySide = false;
    bool m_syncing = false;
    // The controller is being given the input's own text.
    bool m_fromInput = false;
    QString m_pushedText;
    // The paragraph of the input whose laid-out lines keep their shapes.
    int m_shapedBlock = -1;
    int m_spinFrame = 0;
    QTimer *m_spin = nullptr;

    QBoxLayout *m_columns = nullptr;
    QPlainTextEdit *m_input = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_calc = nullptr;
    _Chip *m_modeChip = nullptr;
    _Chip *m_lengthChip = nullptr;
    QToolButton *m_sortBtn = nullptr;
    QToolButton *m_pasteBtn = nullptr;
    QToolButton *m_clearBtn = nullptr;
    QFrame *m_card = nullptr;
    QLabel *m_sumTitle = nullptr;
    QToolButton *m_copyBtn = nullptr;
    SumFigureLabel *m_sumLabel = nullptr;
    QWidget *m_chipsBox = nullptr;
    FlowLayout *m_chips = nullptr;
    QPushButton *m_tapeBtn = nullptr;
    QToolButton *m_copyTableBtn = nullptr;
    _Tape *m_tapeBox = nullptr;
    QTableView *m_tapeView = nullptr;
    QLabel *m_truncNote = nullptr;
    QList<_Chip *> m_resultChips;
};
