#pragma once

#include "tools/BarcodeLookup.h"

#include <QPainterPath>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BarcodeScannerController;
class MyBtn;
class MyEditText;
class MyPopupDialog;
class MyText;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;
class ScanRowHolder;
class ScannerCameraArea;
class TextController;

// The frame of the scan window: four red quadratic corners, 2 pixels wide with round caps,
// each from 20 pixels along one edge to 20 pixels along the other about the corner.
struct BorderPainter
{
    static void paint(QPainter &painter, const QSizeF &size);
};

// The clip of the scan window's box: the same four corners, each closed into a small region,
// with a tenth of the box's height in place of 20.
struct BorderClipper
{
    static QPainterPath getClip(const QSizeF &size);
};

// The screen's state: what it holds while it is open.
struct _BarcodeScanerState
{
    BarcodeScannerController *_controller = nullptr;
    double _scanWindowSize = 240;
    QList<std::shared_ptr<ScanStruct>> _items; // newest first
    bool _isProcessing = false;
    bool _isNotFoundShown = false;
    bool _isPaused = false;
    QTimer *_pauseTimer = nullptr; // none until the first pause
    int _delaySeconds = 1;
    std::optional<QString> _highlightCode;
    int _highlightPulse = 0;
    bool _firstCameraError = true;
    QWidget *_listKey = nullptr; // the shown list's column of rows
};

// Reads barcodes with the camera. Single mode hands the first code read to `onScan` and
// closes; list mode (`multi`) looks each code up among the live products, then the live
// variants, counts the items in a list and hands the whole list over with one button. After a
// successful read in list mode the scanner pauses for the user's number of seconds.
class BarcodeScaner : public QWidget
{
    Q_OBJECT
public:
    // Single mode: the text read (QString); list mode: the rows, newest first.
    using OnScan = std::function<void(const QVariant &result)>;
    // List mode's rows as they are handed over.
    static QVariantList rowsOf(const QList<std::shared_ptr<ScanStruct>> &items);

    BarcodeScaner(OnScan onScan, bool multi, bool useBuyPrice, QWidget *parent = nullptr);
    ~BarcodeScaner() override;

    // The setting key of the pause: the user name followed by "_barcode_scanner_delay_seconds".
    static QString _scanDelaySettingKey();
    // Milliseconds in one second of the pause (tests shorten it).
    static void setPauseSecondMs(int ms);

    const _BarcodeScanerState &state() const { return m_state; }
    BarcodeScannerController *controller() const { return m_state._controller; }
    bool isMulti() const { return m_multi; }

    // One detection report of the camera scanner: the texts of the codes in the scan window.
    void _onDetect(const QStringList &codes);
    void _startSuccessfulScanDelay();
    void _increaseScannedItemCount(const std::shared_ptr<ScanStruct> &item);
    void _showBarcodeNotFoundPopup(const QString &code);
    void _openScanDelaySettings();
    void increaseCount(const std::shared_ptr<ScanStruct> &item);
    void decreaseCount(const std::shared_ptr<ScanStruct> &item);
    void removeRow(const std::shared_ptr<ScanStruct> &item);
    void applyList();
    // The back button and Esc: stops the camera and closes without an answer.
    void leave();
    // The pause dialog's answer.
    void onDelaySaved(int seconds);

    // The scan window in the camera area's coordinates, as the last layout worked it out.
    QRectF scanWindow() const;
    ScannerCameraArea *cameraArea() const { return m_camera; }
    QToolButton *settingsButton() const { return m_settingsBtn; }
    QToolButton *torchButton() const { return m_torchBtn; }
    MyBtn *applyButton() const { return m_apply; }
    QWidget *emptyText() const { return m_empty; }
    // The row of an item, while it is shown.
    ScanRowHolder *rowOf(const std::shared_ptr<ScanStruct> &item) const;
    QList<ScanRowHolder *> shownRows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeLayers();
    void rebuild();
    void onCameraState();
    void insertRow(const std::shared_ptr<ScanStruct> &item);
    void closeScreen();

    _BarcodeScanerState m_state;
    OnScan m_onScan;
    bool m_multi;
    bool m_useBuyPrice;
    bool m_leaving = false;
    QWidget *m_body = nullptr;
    ScannerCameraArea *m_camera = nullptr;
    QWidget *m_listArea = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_empty = nullptr;
    MyBtn *m_apply = nullptr;
    QToolButton *m_settingsBtn = nullptr;
    QToolButton *m_torchBtn = nullptr;
    QList<QPointer<ScanRowHolder>> m_holders;
    QPointer<MyPopupDialog> m_notFound;
};

// The picture of the camera scaled to cover the area, the dimming layer with the scan window's
// hole and the framed box; in place of the picture, the error view when the camera fails.
class ScannerCameraArea : public QWidget
{
    Q_OBJECT
public:
    ScannerCameraArea(BarcodeScannerController *controller, QWidget *parent = nullptr);

    void setWindowRect(const QRectF &window);
    QRectF windowRect() const { return m_window; }
    // Shows or hides the error view; `noCamera` adds the line saying there is none.
    void showError(bool shown, bool noCamera, std::function<void()> onRetry);
    bool errorShown() const;
    QPushButton *errorButton() const { return m_errorBtn; }
    MyText *noCameraText() const { return m_noCamera; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    BarcodeScannerController *m_controller;
    QRectF m_window;
    QWidget *m_box = nullptr;
    QWidget *m_error = nullptr;
    QPushButton *m_errorBtn = nullptr;
    MyText *m_noCamera = nullptr;
    std::function<void()> m_onRetry;
};

// One row of the list with its animations: sliding in, the highlight of a repeated read, and
// the collapse of a removed row. The row takes the keyboard: plus, minus and Delete.
class ScanRowHolder : public QWidget
{
    Q_OBJECT
public:
    ScanRowHolder(std::shared_ptr<ScanStruct> item, BarcodeScaner *screen, QWidget *parent = nullptr);

    std::shared_ptr<ScanStruct> item() const { return m_item; }
    // "table_id": the row's identity.
    QString key() const;
    MyText *text() const { return m_text; }
    QToolButton *plusButton() const { return m_plus; }
    QToolButton *minusButton() const { return m_minus; }
    QToolButton *deleteButton() const { return m_delete; }
    QWidget *row() const { return m_row; }
    // The three lines in the program's markup.
    QString markup() const;
    void refresh();
    void slideIn();
    // Plays the highlight once for each new key ("table_id_pulse").
    void highlight(const QString &key);
    QString highlightKey() const { return m_highlightKey; }
    int highlightPlays() const { return m_highlightPlays; }
    // Leaves the list: the row gives way to an empty one that collapses, then goes.
    void collapse();
    bool isCollapsing() const { return m_collapsing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    std::shared_ptr<ScanStruct> m_item;
    BarcodeScaner *m_screen;
    QWidget *m_row = nullptr;
    MyText *m_text = nullptr;
    QToolButton *m_plus = nullptr;
    QToolButton *m_minus = nullptr;
    QToolButton *m_delete = nullptr;
    class ScanRowEffect *m_effect = nullptr;
    double m_slide = 0; // 0: in place; 1: 30% of its height above
    int m_collapseHeight = -1;
    bool m_collapsing = false;
    QString m_highlightKey;
    int m_highlightPlays = 0;
};

// The pause dialog's body: the seconds to pause after a successful read, 0 to 60.
class _ScanDelaySettingsDialog : public QWidget
{
    Q_OBJECT
public:
    _ScanDelaySettingsDialog(int initialSeconds, std::function<void(int)> onSave, QWidget *parent = nullptr);
    ~_ScanDelaySettingsDialog() override;

    // Opens the dialog over the current screen; a tap outside closes it without saving.
    static MyPopupDialog *open(int initialSeconds, std::function<void(int)> onSave);

    // The field's text read as the seconds: the initial value when it is no whole number,
    // then limited to 0..60.
    static int valueOf(const QString &text, int initialSeconds);
    void _save();
    MyEditText *field() const { return m_field; }
    MyBtn *saveButton() const { return m_saveBtn; }

private:
    int m_initialSeconds;
    std::function<void(int)> m_onSave;
    TextController *_delayController;
    MyEditText *m_field = nullptr;
    MyBtn *m_saveBtn = nullptr;
    bool m_saved = false;
};
