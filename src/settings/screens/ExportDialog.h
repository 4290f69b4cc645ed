#pragma once

#include "core/ExcelRow.h"
#include "core/ExportHelper.h"
#include "settings/ExportTable.h"
#include "ui/MyPopup.h"

#include <QAbstractButton>
#include <QList>
#include <QSet>
#include <QString>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// The title bar of the export dialog: its icon, title and subtitle, the badge with the number
// of selected columns and the close button.
class ExportDialogHeader : public QWidget
{
    Q_OBJECT
public:
    explicit ExportDialogHeader(QWidget *parent = nullptr);
    void setCount(int count);
    QLabel *badge() const { return m_badge; }
    QToolButton *closeButton() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshBadge();
    QLabel *m_badge = nullptr;
    QToolButton *m_close = nullptr;
    int m_count = 0;
};

// A labelled drop-down field of the dialog; each item carries its value.
class ExportDropdown : public QWidget
{
    Q_OBJECT
public:
    ExportDropdown(const QString &label, QWidget *parent = nullptr);
    void addItem(const QString &text, int value);
    // The chosen item's value; `fallback` when none is chosen.
    int value(int fallback) const;
    QComboBox *combo() const { return m_combo; }

private:
    QComboBox *m_combo = nullptr;
};

// One page orientation to choose for the PDF: a page drawn upright or turned, and its label.
class PdfLayoutChoice : public QAbstractButton
{
    Q_OBJECT
public:
    PdfLayoutChoice(const QString &label, bool portrait, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_portrait;
};

// The export dialog: which columns go into the file, the order of the rows and the PDF page's
// orientation; its buttons hand the rows to the Excel or the PDF writer. Nothing is kept
// between openings.
class ExportDialog : public MyPopupDialog
{
    Q_OBJECT
public:
    ExportDialog(QWidget *host, QList<ExcelRow> rows, QString fileName, QString title,
                 ExportHelper::SummaryRows summaryRows);

    // Builds the dialog for the prepared table and shows it over the program's window.
    static ExportDialog *showFor(const QList<ExcelRow> &rows, const QString &fileName, const QString &title,
                                 const ExportHelper::SummaryRows &summaryRows);
    // The dialog shown now, if any.
    static ExportDialog *current();

    const QList<ExportHelper::ExportColumn> &columns() const { return m_columns; }
    const QSet<int> &selectedColumns() const { return m_selected; }
    int sortColumn() const;
    int sortType() const;
    bool portrait() const { return m_portrait; }
    QList<ExcelRow> sortedRows() const;
    const QList<ExcelRow> &rows() const { return m_rows; }

    void toggleColumn(int index);
    void toggleAll();

    ExportDialogHeader *header() const { return m_header; }
    QList<QToolButton *> chips() const { return m_chips; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    ExportDropdown *sortColumnField() const { return m_sortColumn; }
    ExportDropdown *sortTypeField() const { return m_sortType; }
    PdfLayoutChoice *landscapeChoice() const { return m_landscape; }
    PdfLayoutChoice *portraitChoice() const { return m_portraitChoice; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *excelButton() const { return m_excel; }
    QPushButton *pdfButton() const { return m_pdf; }
    // Whether the two sort fields stand side by side, and the select-all button beside its title.
    bool sortFieldsSideBySide() const;
    bool selectAllBesideTitle() const;

    // The largest the dialog may be over a window of this size.
    static QSize maximumPanelSize(const QSize &window);

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildBody();
    QWidget *buildButtons();
    void refresh();
    void fit();
    void setPortrait(bool portrait);
    void startExcel();
    void startPdf();

    QList<ExcelRow> m_rows;
    QString m_fileName;
    QString m_title;
    ExportHelper::SummaryRows m_summaryRows;
    QList<ExportHelper::ExportColumn> m_columns;
    QSet<int> m_selected;
    bool m_portrait = false;

    ExportDialogHeader *m_header = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_buttonRow = nullptr;
    QBoxLayout *m_columnsTitleRow = nullptr;
    QBoxLayout *m_sortRow = nullptr;
    QPushButton *m_selectAll = nullptr;
    QList<QToolButton *> m_chips;
    ExportDropdown *m_sortColumn = nullptr;
    ExportDropdown *m_sortType = nullptr;
    PdfLayoutChoice *m_landscape = nullptr;
    PdfLayoutChoice *m_portraitChoice = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_excel = nullptr;
    QPushButton *m_pdf = nullptr;
};
