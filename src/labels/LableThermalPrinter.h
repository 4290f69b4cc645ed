#pragma once

#include "core/platform/EscPos.h"
#include "printing/PdfPages.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Label pages printed on an ESC/POS thermal printer: every page of the label document as one
// raster image at 203 dpi, one cut after the last. One printer connection serves the whole
// run: chosen once from a scan (the printer connected last offered first) and kept until a new
// choice is asked for or the connection fails. Everything is static; there are no instances.
//
// The byte stream, the roll classes and the printer manager are logic (this file's .cpp); the
// wait overlay, the printer sheet and the messages are the screen side
// (labels/screens/LableThermalPrinterUi.cpp).
class LableThermalPrinter
{
public:
    LableThermalPrinter() = delete;

    // --- The screen side ---

    // Prints every page of the PDF on the roll class of `widthMm`, choosing the printer first
    // when none is connected or `forcePick` is given. Tells the user every outcome itself;
    // `finished` runs when it is over, whatever the outcome. A call while another print runs
    // waits for it, so two tickets never mix on one printer.
    static void printLabels(QWidget *context, const QByteArray &pdfBytes, bool forcePick, double widthMm,
                            std::function<void()> finished = {});
    // Scans every kind of printer at once and lets the user choose one: the device, or none
    // (nothing found, or the sheet dismissed); `failed` gets a failure of the scan itself.
    using Picked = std::function<void(const std::optional<EscPos::Device> &device)>;
    static void _scanAndPick(QWidget *context, Picked picked, std::function<void(const EscPos::Error &)> failed);
    // The printer sheet: the tapped device, or none when the sheet is dismissed.
    static void _showPicker(QWidget *context, const QList<EscPos::Device> &devices, const QString &rememberedName,
                            Picked picked);

    // --- Logic ---

    // A printer manager exists and has a printer connected.
    static bool isConnected();
    // The preference holding the name of the printer connected last (a plain text entry, apart
    // from the invoice printer's).
    static QString _lastKey();
    // The printer manager, made at its first use.
    static EscPos::Manager &_mgr();
    // Forgets the manager after a connection error: the next use makes a fresh, unconnected one.
    static void _dropMgr();

    // Dots per line of the roll that fits the paper: 384 up to 50 mm, 512 up to 74 mm, 576 for
    // anything else (0, negative, not a number, wider).
    static int rollDots(double widthMm);
    // Every page at 203 dpi, white-backed RGB, in page order; pages without pixels are skipped.
    // The whole list at once: for small documents and tests (a print packs page by page).
    static QList<QImage> _rasterToImages(const QByteArray &pdfBytes);
    // The devices named exactly `rememberedName` first, the others after them, each group in
    // the order given.
    static QList<EscPos::Device> rememberedFirst(const QList<EscPos::Device> &devices, const QString &rememberedName);
    // The kind as the sheet names it under the device: "USB", "بلوتوث", "بلوتوث (BLE)", "شبکه",
    // nothing for another kind.
    static QString kindText(EscPos::Kind kind);
    // The device's name, or "پرینتر ناشناس" without one.
    static QString deviceTitle(const EscPos::Device &device);

    // The label ticket of a document, built one page at a time: each page rendered, greyed and
    // packed into its raster image with an empty text line after it, and only the packed bytes
    // kept (a 60 mm label on a 72 mm roll is about 35 KB, its picture 0.8 MB).
    class PageStream
    {
    public:
        // Empty bytes are a document without pages; other bytes that are no PDF fail, with the
        // reason.
        bool load(const QByteArray &pdfBytes, QString *error = nullptr);
        int pageCount() const;
        // Adds page `page` (from 0) at most `dots` wide; false when it gave no pixels (skipped).
        bool add(int page, int dots);
        int added() const { return m_added; }
        // The cut after the last page; the whole stream, handed over.
        QByteArray finish();

    private:
        PdfPages m_pages;
        bool m_loaded = false;
        int m_added = 0;
        EscPos::Ticket m_ticket{EscPos::Ticket::Start::Plain};
    };
    // The stream of the given page pictures (the same commands as PageStream).
    static QByteArray labelStream(const QList<QImage> &pages, int dots);

    // The time each Bluetooth kind and the network are scanned for (tests shorten it).
    static inline int scanMs = 5000;
};
