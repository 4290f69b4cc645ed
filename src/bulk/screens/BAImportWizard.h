#pragma once

#include "bulk/BAImportMapping.h"
#include "bulk/screens/BAImportDialogs.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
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

// The import wizard's body: the size of the table, the title option, one line per incoming
// column with its drop-down, the options, the preview and the two buttons.
class BAImportWizardBody : public QWidget
{
    Q_OBJECT
public:
    BAImportWizardBody(const BATable &table, int dateType, int height, QWidget *parent = nullptr);

    // Called once with the built rows, or none when the wizard is left.
    std::function<void(const std::optional<BAImportResult> &result)> finish;

    QSize sizeHint() const override;
    const BAImportMapping &mapping() const { return m_mapping; }
    bool hasHeader() const { return m_hasHeader; }
    QComboBox *comboOf(int column) const { return m_combos.value(column); }
    BAImportCheckLine *checkLine(const QString &objectName) const;
    QWidget *previewBlock() const { return m_preview; }
    QAbstractButton *applyButton() const { return m_apply; }
    QAbstractButton *cancelButton() const { return m_cancel; }

    void setHasHeader(bool on);
    void choose(int column, const QString &key);
    void apply();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void rebuildPreview();

    BATable m_table;
    QList<BAImportField> m_fields;
    BAImportMapping m_mapping;
    int m_columns = 1;
    int m_dateType = 0;
    bool m_hasHeader = false;
    bool m_skipNameless = false;
    bool m_replaceAll = false;
    bool m_createGroups = false;
    bool m_rememberMapping = true;
    bool m_syncing = false;
    int m_height = 320;

    QLabel *m_size = nullptr;
    QList<QLabel *> m_titles;
    QList<QComboBox *> m_combos;
    QList<BAImportCheckLine *> m_checks;
    BAImportCheckLine *m_header = nullptr;
    BAImportCheckLine *m_groups = nullptr;
    QVBoxLayout *m_previewHolder = nullptr;
    QWidget *m_preview = nullptr;
    QAbstractButton *m_apply = nullptr;
    QAbstractButton *m_cancel = nullptr;
};

namespace BAImport {

// The wizard over the incoming table; `dateType` is the grid's calendar. None at once for an
// empty table.
MyPopupDialog *showWizardDialog(QWidget *context, const BATable &table, int dateType, Answer answer);
// The preview block: the mapped columns' titles and up to three data rows, 110-pixel cells.
QWidget *_preview(const BATable &table, const BAImportMapping &mapping, bool hasHeader,
                  const QList<BAImportField> &fields);
QWidget *_check(const QString &label, bool value, std::function<void(bool)> action, const QString &second = {});

} // namespace BAImport
