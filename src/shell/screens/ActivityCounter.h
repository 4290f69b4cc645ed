#pragma once

#include "lists/DashboardMenu.h"
#include "lists/DashboardPrefs.h"
#include "lists/SalesChart.h"
#include "lists/screens/DashboardAccountSelector.h"
#include "lists/screens/DashboardBackdrop.h"
#include "lists/screens/DashboardBell.h"
#include "lists/screens/DashboardSyncButton.h"
#include "shell/screens/ActivityMain.h"

#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <QScrollArea>
#include <QToolButton>

class MyPopupDialog;
class QTimer;
class QVBoxLayout;

// The home dashboard, tab 0 of the main screen. Each arrival builds a new one, and each new one
// starts the work that follows an arrival: the account's status and then a synchronisation
// run, the profile picture, the message check and the update check. Above its body sit the
// account bar (side menu, avatar, account selector, display menu, messages) and the toolbar
// (fiscal year, synchronisation, clock); below them the alerts and sales chart cards, the quick
// actions and the lists menu, over the account's background picture or a gradient.
class ActivityCounter : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityCounter(const MainTabContext &host, QWidget *parent = nullptr);
    ~ActivityCounter() override;

    // Figures of the sales chart and the alerts (kept by their cards).
    double todaySales = 0;
    double yesterdaySales = 0;
    double salesChangePercent = 0;
    bool showChart = true;
    bool showAlerts = true;
    bool monthlyChart = false;
    int chartRevision = 0;
    int dueSoonChequeCount = 0;
    int birthdayAlertCount = 0;
    std::optional<QByteArray> backgroundBytes;

    // The chart's days, shared by every dashboard: the current and the previous period.
    static QList<SalesData> this_week;
    static QList<SalesData> previos_week;

    // The chart's and the alerts' figures (ActivityCounterCards.cpp).
    void calculateChart();
    void refreshDashboardAlerts();
    void changeChartPeriod(bool monthly);
    // The day summary of a tapped point.
    MyPopupDialog *viewSummury(const SalesData &point);
    // The actions of the alert rows.
    void _openExpiryAlert();
    void _openLowInventoryAlert();
    void _openDueSoonCheques();
    void _openBirthdayAlerts();

    void loadDashboardBackground();
    void _rebuildChart();
    void startDashboardSync();
    void onDashboardSyncDone(bool newData);
    void setChartVisibility(bool show);
    void setAlertsVisibility(bool show);
    // The sales chart is for owners and admin employees only, whatever the display menu says.
    bool chartCardShown() const;

    // The account selector's change: "0" adds an account, a user name switches to it.
    void switchAccount(const QString &userName);
    // What the side menu calls after it changed the account, the theme or the settings.
    void onSideMenuChanged();
    // Pulling the main column down: a synchronisation run; the indicator stays until it ends.
    void pullToRefresh();
    bool isRefreshing() const { return m_refreshing; }

    // One entry of the account selector: "0" is the add-account entry.
    static QWidget *get_account_view(const QString &userName, const QString &storeName);

    // The quick actions' screens and the tools and other-lists menus.
    void openTarget(const DashboardMenu::Target &target);
    void onQuickAction(const DashboardMenu::QuickAction &action);
    MyPopupDialog *openToolsMenu();
    MyPopupDialog *openOtherListsMenu();
    void openMessages();

    // Rebuilds everything from the state, as after any change it shows.
    void build();

    // The look of the dashboard's scrolling areas.
    static QString scrollStyle();

    // For the tests and the screenshots.
    DashboardAccountSelector *accountSelector() const { return m_selector; }
    DashboardBell *bell() const { return m_bell; }
    DashboardSyncButton *syncButton() const { return m_sync; }
    QToolButton *displayMenuButton() const { return m_displayMenu; }
    QWidget *mainColumn() const { return m_column; }
    QWidget *listsMenu() const { return m_lists; }
    QWidget *quickActionsGrid() const { return m_icons; }
    QWidget *sideColumn() const { return m_side; }
    DashboardBackdrop *backdrop() const { return m_backdrop; }
    int builds() const { return m_builds; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildDashboardToolbar(int width);
    QToolButton *buildDashboardDisplayMenu(QWidget *parent);
    QWidget *buildProfileAvatar();
    // The cards of the sales chart and the alerts; none until those are built.
    QWidget *buildDashboardAlertsCard(int width);
    QWidget *buildSalesChartCard(int width);
    QWidget *buildChartPeriodButton(const QString &label, bool monthly, QWidget *parent);
    QWidget *_dashboardAlertRow(int count, const QString &subtitle, int icon, std::function<void()> onTap,
                                const QString &title, QWidget *parent);
    void confirmCloseChart();
    QWidget *buildSectionTitle();
    QWidget *getIcons(int width);
    QWidget *getList(int width);
    QWidget *listTilesGrid(bool twoPerRow);
    QWidget *addOnsColumn();
    void openMergeTool();
    void listenToSync();
    void redrawToolbar();
    // A saved document: the figures are read again shortly after (several saves in a row make
    // one reading), or when the dashboard is next shown.
    void onDocumentsChanged();
    void refreshAfterDocuments();
    int layoutClass(int width) const;

    MainTabContext m_host;
    DashboardPrefs m_prefs;
    QPixmap m_backgroundPicture;
    QPointer<QWidget> m_avatar;
    bool m_refreshing = false;
    bool m_documentsStale = false;
    QTimer *m_documentsTimer = nullptr;
    int m_builds = 0;
    int m_layoutClass = -1;

    QVBoxLayout *m_root = nullptr;
    QPointer<QWidget> m_content;
    QPointer<DashboardBackdrop> m_backdrop;
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_column;
    QPointer<QWidget> m_lists;
    QPointer<QWidget> m_icons;
    QPointer<QWidget> m_side;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_refreshBar;
    QPointer<DashboardAccountSelector> m_selector;
    QPointer<DashboardBell> m_bell;
    QPointer<DashboardSyncButton> m_sync;
    QPointer<QToolButton> m_displayMenu;
};
