#pragma once

#include "reports/EntityReport.h"

#include <QWidget>

#include <memory>

class MyAppBar;
class MyCheckBox;
class MyDateView;
class QAbstractButton;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SegmentedControl;
struct ReportRunControl;

namespace activityreport {
class ReportRowModel;
class HeaderRow;
} // namespace activityreport

// The transaction report of one record: the period segments, the kind boxes, the table of the
// gathered rows (a tap opens a row's document, its more button, a long press or a secondary
// click the document's sheet), the more and settings menus and the summary. Gathering runs on
// a worker behind the wait overlay, which can stop it: the rows shown before stay.
class ActivityReport : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityReport(const EntityReport::Input &input, QWidget *parent = nullptr);
    ~ActivityReport() override;

    static constexpr int rowHeight = 65;
    static constexpr int minTableWidth = 450;
    static constexpr int exportButtonHeight = 48;
    static constexpr int kindColumnWidth = 50;
    static constexpr int moreButtonWidth = 36;

    const EntityReport::MState &state() const { return m_state; }
    QString getTitle() const;

    // Gathers again (a range without both dates reads nothing); a person's report first starts
    // the recount of the person's totals.
    void readReport(bool recount = true);
    void choosePeriod(int segment);
    // The range row's "محاسبه".
    void computeRange();
    void setFlag(const QString &label, bool on);
    // The header's time column: flips the order preference and gathers again.
    void flipOrder();
    void openRow(int index);
    void openSheet(int index);
    void morePopup();
    void settingPopup();
    void showSummury();
    void generateArray();
    // Stops a running gathering; the rows shown stay.
    void cancelRun();

    bool busy() const { return m_control != nullptr; }
    bool showsNoPermission() const { return m_noPermission; }
    bool showsEmpty() const;
    QStringList headerCells() const;
    QStringList rowCells(int index) const;
    QString caption() const;
    bool rangeShown() const;
    QString lastSummary() const { return m_lastSummary; }
    SegmentedControl *segments() const { return m_segments; }
    MyDateView *fromField() const { return m_from; }
    MyDateView *toField() const { return m_to; }
    QAbstractButton *computeButton() const { return m_compute; }
    QList<MyCheckBox *> checkBoxes() const { return m_boxes; }
    QListView *table() const { return m_table; }
    QPushButton *exportButton() const { return m_export; }
    int gatherings() const { return m_gatherings; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void rebuildBoxes();
    void refresh();
    void placeExportButton();
    void updatePerson();

    EntityReport::MState m_state;
    std::shared_ptr<ReportRunControl> m_control;
    bool m_noPermission = false;
    int m_gatherings = 0;
    QString m_lastSummary;
    MyAppBar *m_appBar = nullptr;
    SegmentedControl *m_segments = nullptr;
    QLabel *m_caption = nullptr;
    QWidget *m_range = nullptr;
    MyDateView *m_from = nullptr;
    MyDateView *m_to = nullptr;
    QAbstractButton *m_compute = nullptr;
    QWidget *m_boxPanel = nullptr;
    QList<MyCheckBox *> m_boxes;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_tableArea = nullptr;
    QWidget *m_empty = nullptr;
    activityreport::HeaderRow *m_header = nullptr;
    activityreport::ReportRowModel *m_model = nullptr;
    QListView *m_table = nullptr;
    QPushButton *m_export = nullptr;
    class QTimer *m_longPress = nullptr;
    int m_pressedRow = -1;
};
