#pragma once

#include "bulk/BAImportMapping.h"
#include "bulk/screens/BAImportDialogs.h"

#include <QAbstractButton>
#include <QList>
#include <QListView>
#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QStandardItemModel;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class MyPopupDialog;

// One tappable option line of the import wizard: a check box, the label and an optional dimmed
// second line; a tap (or Space) calls the action with the negated value.
class BAImportCheckLine : public QAbstractButton
{
    Q_OBJECT
public:
    BAImportCheckLine(const QString &label, bool value, std::function<void(bool)> action, const QString &second = {},
                      QWidget *parent = nullptr);
    void setValue(bool value);
    bool value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_value;
    QString m_second;
    std::function<void(bool)> m_action;
};

// What sets one grid's wizard apart: its fields, its proposal and conversion, its texts.
struct BAImportWizardKind
{
    QList<BAImportField> fields;
    std::function<bool(const QStringList &firstRow)> looksLikeHeader;
    std::function<void(const BATable &, int columnCount, bool hasHeader, const QList<BAImportField> &,
                       BAImportMapping &)>
        autoMap;
    std::function<void(const BATable &, const BAImportMapping &, bool hasHeader)> saveMapping;
    std::function<BAImportResult(const BATable &, const BAImportMapping &, bool hasHeader, bool skipNameless,
                                 bool createGroups, bool replaceAll)>
        build;
    // The same conversion a slice of rows at a time, so that a long table shows its progress;
    // none: `build` at once.
    std::function<std::unique_ptr<BAImport::_BuildRun>(const BATable &, const BAImportMapping &, bool hasHeader,
                                                       bool skipNameless, bool createGroups, bool replaceAll)>
        startBuild;
    QString groupKey; // the field whose mapping shows the create-groups option
    QString capped; // a warning line under the size (empty: none)
    QString columnsLabel;
    QString skipLabel;
    QString replaceLabel;
    QString groupsLabel;
    QString groupsSecond;
    QString rememberLabel;
    QString nameMissing;

    // The product grid's; `dateType` is its calendar.
    static BAImportWizardKind product(int dateType);
};

class BAImportWizardBody;

// The wizard's lines, one per incoming column: its number, its title (with a title row), its
// samples and the field it goes to. Only the lines in view are drawn and only the current line
// holds a real drop-down (Tab and Shift+Tab move it from line to line and out at the ends), so a
// table of thousands of columns opens and changes as fast as one of three.
class BAImportColumnLines : public QListView
{
    Q_OBJECT
public:
    static constexpr int kLineHeight = 44;

    explicit BAImportColumnLines(BAImportWizardBody *body);
    // Makes the column's line current, with its drop-down.
    void openLine(int column);
    QComboBox *editor() const;
    // The body's mapping or title option changed.
    void sync();
    BAImportWizardBody *body() const { return m_body; }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeEditor();

    BAImportWizardBody *m_body;
    QAbstractListModel *m_model;
    QPersistentModelIndex m_open;
};

// The import wizard's body: the size of the table, the title option, one line per incoming
// column with its drop-down, the options, the preview and the two buttons.
class BAImportWizardBody : public QWidget
{
    Q_OBJECT
public:
    BAImportWizardBody(const BATable &table, int dateType, int height, QWidget *parent = nullptr);
    BAImportWizardBody(const BATable &table, BAImportWizardKind kind, int height, QWidget *parent = nullptr);
    ~BAImportWizardBody() override;

    // Called once with the built rows, or none when the wizard is left.
    std::function<void(const std::optional<BAImportResult> &result)> finish;

    QSize sizeHint() const override;
    // The body keeps its own height: a wrapped line inside must not make the dialog taller.
    bool hasHeightForWidth() const override { return false; }
    const BAImportMapping &mapping() const { return m_mapping; }
    bool hasHeader() const { return m_hasHeader; }
    // The drop-down of a column: its line becomes the current one.
    QComboBox *comboOf(int column);
    int columnCount() const { return m_columns; }
    QString columnTitle(int column) const;
    QString samples(int column) const { return m_samples.value(column); }
    // The title of the field the column goes to ("نادیده بگیر" for none).
    QString fieldTitle(int column) const;
    QStandardItemModel *choices() const { return m_choices; }
    BAImportColumnLines *lines() const { return m_lines; }
    // Where Tab goes after the last line and Shift+Tab before the first.
    QWidget *afterLines() const;
    QWidget *beforeLines() const { return m_header; }
    QScrollArea *scrollArea() const { return m_scroll; }
    BAImportCheckLine *checkLine(const QString &objectName) const;
    QWidget *previewBlock() const { return m_preview; }
    QAbstractButton *applyButton() const { return m_apply; }
    QAbstractButton *cancelButton() const { return m_cancel; }

    void setHasHeader(bool on);
    void choose(int column, const QString &key);
    void apply();
    void cancel();
    // True while the rows are being built in slices behind the wait overlay.
    bool building() const { return bool(m_run); }
    // How long the first slice (before the overlay shows) and each later one may take.
    void setBuildSlices(int firstMs, int laterMs)
    {
        m_firstSliceMs = firstMs;
        m_sliceMs = laterMs;
    }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void rebuildPreview();
    void buildSlice();
    void updateSamples();
    void endBuild(bool finished);

    BATable m_table;
    BAImportWizardKind m_kind;
    QList<BAImportField> m_fields;
    BAImportMapping m_mapping;
    int m_columns = 1;
    bool m_hasHeader = false;
    bool m_skipNameless = false;
    bool m_replaceAll = false;
    bool m_createGroups = false;
    bool m_rememberMapping = true;
    bool m_syncing = false;
    int m_height = 320;

    QStandardItemModel *m_choices = nullptr;
    BAImportColumnLines *m_lines = nullptr;
    QScrollArea *m_scroll = nullptr;
    QStringList m_samples; // of each column, for the title option in force
    QLabel *m_size = nullptr;
    QList<BAImportCheckLine *> m_checks;
    BAImportCheckLine *m_header = nullptr;
    BAImportCheckLine *m_groups = nullptr;
    QVBoxLayout *m_previewHolder = nullptr;
    QWidget *m_preview = nullptr;
    QAbstractButton *m_apply = nullptr;
    QAbstractButton *m_cancel = nullptr;
    std::unique_ptr<BAImport::_BuildRun> m_run;
    bool m_waiting = false; // the overlay of a long build is shown
    bool m_buildCancelled = false;
    int m_firstSliceMs = 150;
    int m_sliceMs = 40;
};

namespace BAImport {

// The wizard over the incoming table; `dateType` is the grid's calendar. None at once for an
// empty table.
MyPopupDialog *showWizardDialog(QWidget *context, const BATable &table, int dateType, Answer answer);
// The same with another grid's kind.
MyPopupDialog *showWizardDialog(QWidget *context, const BATable &table, BAImportWizardKind kind, Answer answer);
// The preview block: the mapped columns' titles and up to three data rows, 110-pixel cells.
QWidget *_preview(const BATable &table, const BAImportMapping &mapping, bool hasHeader,
                  const QList<BAImportField> &fields);
QWidget *_check(const QString &label, bool value, std::function<void(bool)> action, const QString &second = {});

} // namespace BAImport
