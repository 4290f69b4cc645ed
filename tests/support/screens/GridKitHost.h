#pragma once

#include "core/grid/GridCellStore.h"
#include "core/grid/GridConfig.h"

#include <QWidget>

#include <memory>

class GridModel;
class GridHistory;
class GridValidationMarks;
class GridView;
class QLabel;

// A demo grid on the kit, for tests, the gallery and the benchmark: rows of products with a
// header row before each run of variants, columns of every kind, cells locked on variant rows
// and dashes where a column does not apply, and marks on negative prices and empty names.
class GridKitHost : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        int rows = 60;
        int columns = 10; // up to 20
        bool blockSelection = true;
    };

    explicit GridKitHost(const Options &options, QWidget *parent = nullptr);
    GridKitHost() : GridKitHost(Options{}) { }
    ~GridKitHost() override;

    GridCellStore &store() { return m_store; }
    GridModel *model() const { return m_model; }
    GridHistory *history() const { return m_history; }
    GridValidationMarks *marks() const { return m_marks; }
    GridView *view() const { return m_view; }
    QString lastNotice() const { return m_lastNotice; }
    int rechecks() const { return m_rechecks; }

    // Row r: a header every 8th row (r % 8 == 0), a variant row when r % 8 is 5 to 7.
    static bool isHeader(int r) { return r % 8 == 0; }
    static bool isVariant(int r) { return r % 8 >= 5; }
    // The demo's 20 columns with their groups.
    static QList<GridColumn> demoCatalogue();

private:
    GridConfig makeConfig(const Options &options);
    void recheck();
    QString storedPrice(int row) const;

    GridCellStore m_store;
    int m_rows = 0;
    GridModel *m_model = nullptr;
    GridHistory *m_history = nullptr;
    GridValidationMarks *m_marks = nullptr;
    GridView *m_view = nullptr;
    QLabel *m_notice = nullptr;
    QString m_lastNotice;
    int m_rechecks = 0;
    mutable QStringList m_storedPrices;
};
