#pragma once

#include "core/MyIcons.h"
#include "pdf/LabelTemplateLayout.h"
#include "pdf/MyPaper.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MyCheckBox;
class MyEditText;
class MyText;
class QComboBox;
class QPushButton;
class QScrollArea;
class QSlider;
class QUndoStack;
class QVBoxLayout;
class TextController;
class _LabelCanvas;

// Designs a free label template: the label on a millimetre canvas where its items are picked,
// dragged, turned, resized and hidden, beside a panel with the template's name, size, inner
// margin, paper, border, the item chips and the selected item's settings. The template is kept
// as one profile row, travels through the clipboard as the same JSON text, and every change is
// a step of the screen's undo history. Opened with the `setting_id` of the row, 0 for a new
// template; it stores the template and closes with no result.
class ActivityLabelDesigner : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityLabelDesigner(qint64 settingId, QWidget *parent = nullptr);
    ~ActivityLabelDesigner() override;

    // Registers "ActivityLabelDesigner", taking `setting_id`.
    static void install();

    qint64 settingId() const { return m_settingId; }

    // What an undo step restores: the layout and every field of the template.
    struct Snapshot
    {
        MyPaper basePaper;
        LabelTemplateLayout layout;
        QString name, width, height, padding, paperSize;
        bool showBorder = true;
        std::optional<int> selectedIndex;
        bool operator==(const Snapshot &) const = default;
    };

    // The state.
    MyPaper _basePaper;
    LabelTemplateLayout _layout;
    TextController *_nameController = nullptr;
    TextController *_widthController = nullptr;
    TextController *_heightController = nullptr;
    TextController *_paddingController = nullptr;
    QString _paperSize;
    bool _showBorder = true;
    std::optional<int> _selectedIndex;

    MyPaper _paper() const;
    void _toggleField(LabelField field, bool on);
    void _addOrShow(LabelField field);
    void _replace(int position, const LabelTemplateElement &element);
    void _updateSelected(const LabelTemplateElement &element);
    void _updateSelectedWithoutRebuild(const LabelTemplateElement &element);
    void _commitFieldEdit();
    void _removeSelected();
    void _copyTemplate();
    void _pasteTemplate();
    void _save();
    static QString _number(double x);
    // A typed number: Persian and Arabic-Indic digits as Latin, "," as "."; nothing for text that
    // is no finite number.
    static std::optional<double> readNumber(const QString &text);
    // The chip labels and the defaults of a new element of each field.
    static QString fieldLabel(LabelField field);
    static LabelTemplateElement fieldDefaults(LabelField field);

    // For tests and the gallery.
    _LabelCanvas *canvas() const { return m_canvas; }
    QUndoStack *undoStack() const { return m_undo; }
    MyEditText *templateField(int which) const { return m_templateFields[which]; } // 0 name … 3 margin
    QComboBox *paperList() const { return m_paperList; }
    MyCheckBox *borderSwitch() const { return m_border; }
    QPushButton *chip(LabelField field) const { return m_chips.value(int(field)); }
    QWidget *controlPanel() const { return m_panel; }
    QWidget *previewPanel() const { return m_previewPanel; }
    QPushButton *saveButton() const { return m_saveButton; }
    // The selected element's panel: its fields by name ("text", "x", "y", "width", "height"),
    // sliders ("rotation", "scale", "fontSize"), "bold" and "alignment"; null when absent.
    MyEditText *inspectorField(const QString &name) const { return m_inspectorFields.value(name); }
    QSlider *inspectorSlider(const QString &name) const { return m_sliders.value(name); }
    QWidget *inspector() const { return m_inspector; }
    int redraws() const { return m_redraws; }
    Snapshot snapshot() const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class LabelDesignerStep;
    void load();
    void fillFields();
    void redraw(bool rebuildInspector = false);
    void arrange();
    void restore(const Snapshot &s);
    // One undo step around a change: begin keeps the state before it, end records it when it
    // differs. Steps nest; only the outermost records.
    void beginStep();
    void endStep();
    void step(const std::function<void()> &change);
    // A typed text, a slider's drag: one step from the first change to the end of the edit.
    void beginFieldStep();
    void endFieldStep();
    double contentWidth() const;
    double contentHeight() const;
    bool validPosition(int i) const { return i >= 0 && i < _layout.elements.size(); }

    QWidget *_preview();
    QWidget *_controls();
    QWidget *_card(QWidget *child);
    QWidget *_sectionTitle(const QString &text, MyIcons::Kind icon);
    MyEditText *_dimensionField(const QString &label, TextController *controller);
    QWidget *_elementInspector(const LabelTemplateElement &element);
    QWidget *_numericGrid(const LabelTemplateElement &element);
    MyEditText *_elementNumberField(const QString &label, std::function<void(double)> setter, double value,
                                    const QString &name);
    QWidget *sliderRow(const QString &name, int min, int max, int position, std::function<void(int)> onMoved);
    void fillPaperList();
    void updateChips();
    void updateInspector();

    qint64 m_settingId = 0;
    _LabelCanvas *m_canvas = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_previewPanel = nullptr;
    QWidget *m_panel = nullptr;
    QPushButton *m_saveButton = nullptr;
    MyEditText *m_templateFields[4] = {};
    QComboBox *m_paperList = nullptr;
    MyCheckBox *m_border = nullptr;
    QHash<int, QPushButton *> m_chips;
    QVBoxLayout *m_inspectorBox = nullptr;
    QWidget *m_inspector = nullptr;
    QWidget *m_hint = nullptr;
    std::optional<int> m_inspectorFor;
    QHash<QString, MyEditText *> m_inspectorFields;
    QHash<QString, QSlider *> m_sliders;
    QHash<QString, MyText *> m_sliderTexts;
    MyCheckBox *m_bold = nullptr;
    QComboBox *m_alignment = nullptr;
    QUndoStack *m_undo = nullptr;
    int m_stepDepth = 0;
    bool m_fieldStep = false;
    Snapshot m_stepStart;
    bool m_filling = false;
    bool m_restoring = false;
    int m_redraws = 0;
    // The content area of the last redraw, in which the canvas's gestures are limited.
    double m_lastContentWidth = 1, m_lastContentHeight = 1;
};
