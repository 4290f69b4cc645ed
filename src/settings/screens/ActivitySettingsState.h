#pragma once

#include "core/MyIcons.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ActivitySettings;
class MyAppBar;
class MyCheckBox;
class MyEditText;
class QComboBox;
class QScrollArea;
class QVBoxLayout;
class RemovalCountdown;
class SegmentedControl;

// One entry of the settings list (and the cards of the alerts section): an icon tile, the bold
// title, the grey subtitle and an arrow. Reached with Tab and the arrow keys; Enter, Space or a
// click runs its action.
class SettingsRowCard : public QWidget
{
    Q_OBJECT
public:
    SettingsRowCard(const QString &title, const QString &subtitle, MyIcons::Kind icon, bool red,
                    std::function<void()> action, QWidget *trailing = nullptr, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void activate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_title;
    std::function<void()> m_action;
};

// The wheel of the alert days picker: the values 0 … 30, the chosen one at the centre drawn
// bold, larger and in the primary colour. The arrow keys and the mouse wheel turn it; a click
// on a row brings that value to the centre.
class AlertDaysWheel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int itemHeight = 48;
    static constexpr int shownRows = 5;

    explicit AlertDaysWheel(int value, QWidget *parent = nullptr);
    int value() const { return m_value; }
    void setValue(int value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_value = 0;
    int m_wheelRest = 0; // the part of a wheel turn not yet a whole step
};

// The preview of the dashboard picture: the picture covering the area, or a plain placeholder
// with an image icon.
class DashboardPicturePreview : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardPicturePreview(const QImage &image, QWidget *parent = nullptr);
    bool showsPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

// The settings screen's state and its views.
class ActivitySettingsState : public QWidget
{
    Q_OBJECT
public:
    enum class Section { List, Backup, Security, Sync, Removal, View, Currency, Alerts };

    // The four interface fonts and the five text sizes the display section offers.
    struct Choice
    {
        QString shown;
        QString font; // the stored font name (fonts only)
        int size = 0; // the stored step (sizes only)
    };
    static const QList<Choice> &fonts();
    static const QList<Choice> &fontSizes();
    static constexpr qint64 maxPictureBytes = 20LL * 1024 * 1024;

    explicit ActivitySettingsState(ActivitySettings *screen);

    Section section() const { return m_section; }
    QString title() const { return m_title; }
    MyAppBar *appBar() const { return m_appBar; }
    QWidget *content() const { return m_column; }

    // The app bar, the back handling and the shown section.
    void build();
    // Shows a section under the entry's title.
    void open(Section section, const QString &title);
    // From a section to the list; from the list the screen closes.
    void back();
    // Puts the keyboard on the first entry shown.
    void focusFirst();

    QWidget *root();
    QWidget *_settingsSection(const QString &title, MyIcons::Kind icon, const QList<QWidget *> &rows);
    QWidget *row(const QString &title, const QString &subtitle, MyIcons::Kind icon, std::function<void()> action = {},
                 bool red = false);

    QWidget *backup_ui();
    QWidget *securty_ui();
    QWidget *view_ui();
    QWidget *dashboardBackgroundSettings();
    QWidget *currency_ashaar_ui();
    QWidget *alerts_ui();
    QWidget *_alertSettingCard(const QString &key, const QString &title, const QString &note, MyIcons::Kind icon,
                               int value);
    static QString _daysBeforeLabel(int days);
    void _showAlertDaysPicker(const QString &key, const QString &title, MyIcons::Kind icon, int value);
    QWidget *sync_ui();
    QWidget *remove_data_ui();

    // The synchronisation repairs: download the account again, offer every row to the server
    // again, recompute the stored totals and optimise the database.
    void downloadAgain();
    void sendAgain();
    void recomputeDatabase();

    // The three degrees of removal: the document history (device and server), the device's
    // data (downloaded again), the data on the server and the device.
    enum class Removal { History = 1, Device = 2, Server = 3 };
    // An entry tapped: the backup first, then the degree's question, the start-up password and
    // the countdown.
    void removalEntry(Removal degree);
    // The degree's action, when its countdown has run out.
    void runRemoval(Removal degree);
    // Raised by a backup taken from the removal section since it was opened.
    bool removalBackupTaken() const { return m_removalBackupTaken; }
    // The countdown showing, if any.
    RemovalCountdown *countdown() const;

    // The backup entry: one saved account backs it up at once, otherwise the choice between
    // all accounts and the current one.
    void takeBackup();
    // The import entry: the warning, then the restore.
    void askRestore();
    // The start-up password request box changed.
    void setRequestIntroPass(bool on);
    void chooseFont(int index);
    void chooseFontSize(int index);
    void chooseDigits(int index);
    void chooseCalendar(int index);
    void saveCurrency();

    void loadDashboardBackground();
    void selectDashboardBackground();
    // Stores a chosen picture file; false (after the error message) when it is refused.
    bool storeDashboardBackground(const QString &path);
    void removeDashboardBackground();
    const std::optional<QByteArray> &dashboardPicture() const { return m_picture; }

    // The open-file dialog of the dashboard picture, with its one file-type group; tests
    // replace it. An empty answer cancels.
    using ImageFileChooser =
        std::function<QString(QWidget *parent, const QString &groupName, const QStringList &extensions)>;
    static void setImageFileChooser(ImageFileChooser chooser);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitWidth();

    QPointer<ActivitySettings> m_screen;
    Section m_section = Section::List;
    QString m_title;
    std::optional<QByteArray> m_picture;
    int m_calendar = 0;

    QVBoxLayout *m_layout = nullptr;
    MyAppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QPointer<MyEditText> edtCurency;
    QPointer<MyEditText> edtMinDecimal;
    bool m_removalBackupTaken = false;
    QPointer<RemovalCountdown> m_countdown;
};
