#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>

// Small icons several screens share, drawn from vector paths in the given colour so they
// stay sharp at any size. availableSizes() of each icon holds its usual size.
class MyIcons
{
public:
    enum class Kind {
        MandeHesab,
        Tasviye,
        Sort19,
        Sort91,
        // The glyphs of the controls and dialogs, stroked on the same grid.
        Check,
        Close,
        Clear,
        More,
        Calculator,
        Help,
        Refresh,
        WifiOff,
        NoInternet,
        Copy,
        // A clipboard crossed out: nothing to paste.
        ContentPasteOff,
        Login,
        Exit,
        Badge,
        Info,
        ArrowForward,
        Star,
        // The sign-in pages' glyphs.
        Person,
        Lock,
        Eye,
        EyeOff,
        Phone,
        AddPerson,
        Devices,
        Clock,
        SignOut,
        ArrowBack,
        // Pictures: placeholders, the zoom badge, the editor and sharing.
        AddPhoto,
        Camera,
        Cart,
        Bank,
        Expand,
        Share,
        BrokenImage,
        Rotate,
        Flip,
        Undo,
        Redo,
        AspectRatio,
        Folder,
        Mail,
        Save,
        // The calculator's keys.
        Minus,
        Backspace,
        // Bookkeeping glyphs (the version page's rising icons) and the page's marks.
        Percent,
        BalanceScale,
        LongReceipt,
        Wallet,
        BarChart,
        Payments,
        SumSign,
        PieChart,
        Sparkle,
        Verified,
        ExpandMore,
        // The ledger's marks: arrows, the kinds of document, opening and fetching.
        ArrowUp,
        ArrowDown,
        ShoppingBag,
        CreditCard,
        Cheque,
        OpenInNew,
        Download,
        Search,
        // Stock: stores, record actions and movement details.
        Store,
        Edit,
        Delete,
        ListNumbered,
        Location,
        Add,
        Box,
        CompareArrows,
        // The home dashboard: its bar, its toolbar and its sections.
        Menu,
        Bell,
        Calendar,
        CloudDone,
        CloudSync,
        Dashboard,
        ListLines,
        People,
        // The bars, menus and tabs.
        Keyboard,
        ExpandLess,
        Sun,
        Moon,
        Heart,
        SortArrows,
        Filter,
        GridView,
        ListView,
        Pin,
        Settings,
        Group,
        Warning,
        PlayCircle,
        Support,
        Tag,
        // The persons tab: the filled pin beside the outlined one, the birthday cake.
        PinFilled,
        Cake,
        // The catalogue: a painter's palette (colours, attributes) and a search that found nothing.
        Palette,
        SearchOff,
        // The map screens: the current position's target, back to the point, a folded map.
        MyLocation,
        CenterFocus,
        Map,
        // Records: printing, a text message, not yet backed up online, the repair tools.
        Print,
        Sms,
        Cloud,
        Build,
        // The main screen's tabs: the selected tab shows its filled form.
        DashboardCustomize,
        DashboardCustomizeFilled,
        PeopleFilled,
        StoreFilled,
        // The image editor: its tools, the drawing tools and the text settings.
        Brush,
        TextFields,
        Crop,
        Tune,
        PhotoFilter,
        BlurOn,
        Emoji,
        ZoomIn,
        ArrowDiagonal,
        LineDiagonal,
        Rectangle,
        Circle,
        DashedLine,
        DashDotLine,
        Hexagon,
        Polygon,
        Pixelate,
        Eraser,
        AlignText,
        FormatSize,
        TextBackground,
        Opacity,
        LineWeight,
        FreeArrowStart,
        FreeArrowEnd,
        FreeArrowBoth,
        Triangle,
        // Online links: a chain, and pausing a link that is live.
        Link,
        Pause,
        // The line editor's bar-code entry.
        Barcode,
        // A chat app's mark: a round speech bubble with a telephone handset in it.
        Chat,
        // Printers and how they are reached: Bluetooth, a Bluetooth search, USB, Wi-Fi, and the
        // one used last.
        Bluetooth,
        BluetoothSearch,
        Usb,
        Wifi,
        History
    };

    // Unsettled invoice: a circle broken into short strokes at the upper left, a cross inside.
    static QIcon mande_hesab(const QColor &color);
    // Settled invoice: a filled circle with the check cut out.
    static QIcon tasviye(const QColor &color, int size = 16);
    // Ascending (1 over 9) and descending (9 over 1) order, with a downward arrow.
    static QIcon sort19(const QColor &color);
    static QIcon sort91(const QColor &color);

    // Any of the icons; a size of 0 or less gives its usual size.
    static QIcon icon(Kind kind, const QColor &color, int size = 0);

    static int defaultSize(Kind kind);
    // Draws the icon into rect (scaled from its 24-unit grid).
    static void paint(Kind kind, QPainter &painter, const QRectF &rect, const QColor &color);
};
