#pragma once

#include "reports/Report.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class MyDateView;
class QComboBox;
class QPushButton;
class QVBoxLayout;

// The report centre, the main screen's reports tab: a section, a period and the filter sheet;
// "محاسبه کن" computes the section's totals on a worker behind the wait overlay (which can
// stop it) and shows them as one panel per section. A total line's buttons list the records
// behind it, hand them to the export, or open a ranking.
class ReportCentre : public QWidget
{
    Q_OBJECT
public:
    // openDrawerWith opens the side menu with the routine it calls after a change.
    using OpenDrawerWith = std::function<void(std::function<void()> onChange)>;
    explicit ReportCentre(OpenDrawerWith openDrawerWith = {}, QWidget *parent = nullptr);
    ~ReportCentre() override;

    int section() const { return m_section; }
    int period() const { return m_period; }
    void setSection(int section);
    void setPeriod(int period);
    // The two dates of the range period, as stored date texts.
    void setRange(const QString &from, const QString &to);

    // Computes the chosen section's totals; the panels show when the run has ended well.
    void calculate();
    // The records behind a total line's key, as a list or as export rows.
    void execute(const QString &key, bool isExcel);
    // Stops the running work: nothing it found is kept.
    void cancelRun();

    bool busy() const { return m_busy; }
    bool resultsShown() const { return m_shown; }
    QString periodLabel() const { return m_label; }
    bool showsNoAccess() const { return m_noAccess; }
    // The shown total lines of the panels: label, value (inline markup) and key.
    struct Line
    {
        QString label;
        QString value;
        QString key;
        QWidget *row = nullptr;
    };
    const QList<Line> &lines() const { return m_lines; }
    QWidget *body() const { return m_body; }
    // Rebuilds the whole page from the state.
    void rebuild();

private:
    void buildChoosers(QVBoxLayout *col);
    void buildFilterSheet(QVBoxLayout *col);
    QWidget *personsPanel();
    QWidget *productsPanel();
    QWidget *financialPanel();
    QWidget *profitPanel();
    QWidget *line(int index, const QString &label, const QString &value, const QString &key);
    void runWorker(std::function<ReportOutput(const ReportQuery &)> work, ReportQuery query, int steps,
                   std::function<void(ReportOutput)> done);
    void endRun();
    void onSideMenuChanged();

    OpenDrawerWith m_openDrawerWith;
    int m_section = Report::Persons;
    int m_period = Report::AllTime;
    QString m_label;
    QString m_from, m_to;
    bool m_shown = false;
    bool m_busy = false;
    bool m_noAccess = false;
    std::shared_ptr<ReportRunControl> m_control;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_root = nullptr;
    QList<Line> m_lines;
};
