/*
 * Shows one picture, from held bytes, a local file or a network address, and in edit mode replaces
 * it through the crop editor. _buildImage chooses the source, takes the scaled pixmap from the
 * shared cache or decodes it, stores it in m_picture and emits rebuilt; paintEvent then draws what
 * is stored. m_name is the name the owner gave and m_current the one being shown; they part when a
 * crop writes a new file. Cache keys carry m_version, so raising it makes the view stop using its
 * older entries.
 */
#include "ui/MyImageView.h"

#include "core/CustomHttpClient.h"
#include "core/ImageDecode.h"
#include "core/MyColors.h"
#include "db/ImageCrop.h"
#include "db/ImageFetch.h"
#include "db/LogoUtils.h"
#include "db/RecordKind.h"
#include "ui/ActivityViewImageFullScreen.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyCrop.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSet>

#include <algorithm>

namespace {

// Checked against the file's size before reading, since the whole file is then loaded into memory.
constexpr qint64 kMaxPickedFileBytes = 256LL * 1024 * 1024;

// Which cache keys belong to which file, so one file's pictures can be dropped together.
QHash<QString, QSet<QString>> &keysByFile()
{
    static QHash<QString, QSet<QString>> k;
    return k;
}

QString cacheKey(const QString &file, int version, const QSize &px)
{
    // The separator keeps the parts apart: without it file "a1" at version 2 and file "a" at
    // version 12 would share a key.
    return file + QChar(0x1f) + QString::number(version) + QChar(0x1f) + QString::number(px.width()) + u'x'
           + QString::number(px.height());
}

bool findCached(const QString &key, QPixmap *out) { return QPixmapCache::find(key, out); }

void insertCached(const QString &file, const QString &key, const QPixmap &px)
{
    // The key is noted only if the cache took the pixmap. The cache may later drop entries by
    // itself, so a noted key can be stale; removing it then does nothing.
    if (QPixmapCache::insert(key, px))
        keysByFile()[file].insert(key);
}

MyImageView::FilePicker &filePicker()
{
    // The default asks through the system dialog, which returns an empty string on cancel;
    // setFilePicker replaces this one shared function for all views.
    static MyImageView::FilePicker p = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.bmp *.webp)"));
    };
    return p;
}

// A picture scaled and cut to cover the square exactly.
QPixmap covering(const QImage &img, const QSize &px)
{
    if (img.isNull())
        return {};
    // Expanding makes the shorter side fit and the cut removes the overhang evenly: 400 by 200 for
    // a square of 100 is scaled to 200 by 100 and cut from x = 50.
    const QImage scaled = img.scaled(px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect cut((scaled.width() - px.width()) / 2, (scaled.height() - px.height()) / 2, px.width(), px.height());
    return QPixmap::fromImage(scaled.copy(cut));
}

bool isAcceptableNetworkName(const QString &name)
{
    // _buildImage sends a name to the network branch on the text "http" alone; here it must also
    // parse strictly, have one of the two schemes and name a host.
    const QUrl u(name, QUrl::StrictMode);
    return u.isValid() && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http"))
           && !u.host().isEmpty();
}

bool hasBytes(const QString &path)
{
    // An empty file counts as no picture, so the placeholder is shown for it.
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.size() > 0;
}

} // namespace

// is_edited is declared before m_options and so is read before options is moved from. No picture
// is built here; that waits for showEvent.
MyImageView::MyImageView(const QString &imageName, Options options, QWidget *parent)
    : QWidget(parent), is_edited(options.is_edited), m_name(imageName), m_current(imageName),
      m_options(std::move(options))
{
    setObjectName(QStringLiteral("myImageView"));
    setFixedSize(m_options.size, m_options.size);
    setAcceptDrops(m_options.accept_drop && m_options.edit_mode);
    // The same limit as in mouseReleaseEvent: frames of 50 or less ignore taps and so get no hand.
    if (m_options.size > 50)
        setCursor(Qt::PointingHandCursor);
    loadLogoStamp();
}

MyImageView::~MyImageView() = default;

bool MyImageView::isLogoStamp(const QString &name) { return ImageCrop::isLogoStamp(name); }

QString MyImageView::getCropExtention(const QString &imageName) { return ImageCrop::getCropExtention(imageName); }
QString MyImageView::_newCropName(const QString &imageName) { return ImageCrop::_newCropName(imageName); }
QString MyImageView::_cropOutputFilePath(const QString &cropName, const QString &extention)
{
    return ImageCrop::_cropOutputFilePath(cropName, extention);
}

void MyImageView::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

QString MyImageView::askFile(QWidget *parent) { return filePicker()(parent); }

void MyImageView::_evict(const QString &path)
{
    if (path.isEmpty())
        return;
    // take() removes the file's entry from the index as well, so index and cache are emptied
    // together.
    const QSet<QString> keys = keysByFile().take(path);
    for (const QString &k : keys)
        QPixmapCache::remove(k);
}

void MyImageView::clearImageCache()
{
    // Empties the application's whole pixmap cache, including entries put there by other code.
    QPixmapCache::clear();
    keysByFile().clear();
}

void MyImageView::loadLogoStamp()
{
    // Reset first, so that an ordinary name, an empty result or an exception leaves no bytes from
    // before.
    m_bytes.reset();
    if (!isLogoStamp(m_name))
        return;
    try {
        std::optional<QByteArray> b;
        if (m_name == QLatin1String("logo"))
            b = LogoUtils::getLogo();
        else if (m_name == QLatin1String("stamp"))
            b = LogoUtils::getStamp();
        else
            b = LogoUtils::getSign();
        if (b && !b->isEmpty())
            m_bytes = *b;
    } catch (const std::exception &e) {
        qWarning().noquote() << "MyImageView: " << e.what();
    }
}

void MyImageView::setImageName(const QString &name)
{
    // Returning here also keeps a freshly cropped picture when the owner sets the same name again.
    if (name == m_name)
        return;
    m_name = name;
    m_current = name;
    m_bytes.reset();
    m_imageShown = false;
    // Raised before the build, because bytes are cached under name and version, not under their
    // content.
    ++m_version;
    loadLogoStamp();
    _buildImage();
}

Img::TakenPicture MyImageView::takenPicture() const
{
    // An empty string stands for no cropped file.
    return Img::TakenPicture{is_edited, m_name, cropFilePath.value_or(QString())};
}

void MyImageView::takenPictureSaved(const Img::TakenPicture &saved)
{
    // Only an emptied path in saved clears the view's own; one still set leaves it in place.
    if (saved.cropFilePath.isEmpty())
        cropFilePath.reset();
}

QSize MyImageView::pixelSize() const
{
    const qreal dpr = devicePixelRatioF();
    // Device pixels, rounded up: size 50 at a ratio of 1.25 gives 62.5 and so 63. The least value
    // of 1 keeps the later scaling valid.
    const int s = std::max(1, int(std::ceil(m_options.size * dpr)));
    return QSize(s, s);
}

void MyImageView::setPlaceholder() { m_picture = QPixmap(); }

void MyImageView::_buildImage()
{
    const QSize px = pixelSize();
    // 1. Bytes held: the shop's picture, or one just taken for it.
    if (m_bytes) {
        // Held bytes win over the name. The prefix keeps their entries apart from those of files,
        // and _evict with a plain path does not reach them; a change of m_bytes needs a new
        // m_version instead.
        const QString key = QStringLiteral("bytes:") + m_name;
        const QString ck = cacheKey(key, m_version, px);
        QPixmap cached;
        if (!findCached(ck, &cached)) {
            cached = covering(ImageDecode::fromBytesCovering(*m_bytes, ImageDecode::Source::Local, px), px);
            if (!cached.isNull())
                insertCached(key, ck, cached);
        }
        m_picture = cached;
        m_imageShown = false;
        update();
        emit rebuilt();
        return;
    }
    // 2. No name: nothing at all.
    if (m_current.isEmpty()) {
        setPlaceholder();
        m_imageShown = false;
        update();
        emit rebuilt();
        return;
    }
    // 4. A network picture.
    if (m_current.contains(QLatin1String("http"))) {
        showNetworkPicture();
        return;
    }
    // 5. A local file, and the fetch check of the record's own picture.
    startFetchCheck();
    // What is on disk is shown at once; if the fetch check writes a file later, its callback
    // builds again.
    if (hasBytes(m_current)) {
        const QString ck = cacheKey(m_current, m_version, px);
        QPixmap cached;
        if (!findCached(ck, &cached)) {
            cached = covering(ImageDecode::fromFileCovering(m_current, ImageDecode::Source::Local, px), px);
            // A failed decode is not cached, so the next build tries the file again.
            if (!cached.isNull())
                insertCached(m_current, ck, cached);
        }
        m_picture = cached;
        m_imageShown = !cached.isNull();
    } else {
        setPlaceholder();
        m_imageShown = false;
    }
    update();
    emit rebuilt();
}

void MyImageView::startFetchCheck()
{
    QPointer<MyImageView> self(this);
    ImageFetch::save_img(m_name, this, [self](ImageFetch::Outcome outcome, const QString &file) {
        // The answer may come after the view is gone, hence the QPointer. A hidden view is not
        // rebuilt here, as showEvent will do it. The rebuild starts the check again, and the chain
        // ends with an outcome other than Written.
        if (outcome != ImageFetch::Outcome::Written || !self)
            return;
        _evict(file);
        if (self->isVisible())
            self->_buildImage();
    });
}

void MyImageView::showNetworkPicture()
{
    m_imageShown = false;
    if (!isAcceptableNetworkName(m_current)) {
        setPlaceholder();
        update();
        emit rebuilt();
        return;
    }
    const QSize px = pixelSize();
    // Version 0 in place of m_version lets all views of one address and size share an entry.
    const QString ck = cacheKey(m_current, 0, px);
    QPixmap cached;
    if (findCached(ck, &cached)) {
        m_picture = cached;
        update();
        emit rebuilt();
        return;
    }
    // The placeholder stands in during the request, so rebuilt is emitted now and again when the
    // reply is used.
    setPlaceholder();
    update();
    emit rebuilt();
    if (m_networkPending)
        return;
    m_networkPending = true;
    RequestOptions opt;
    opt.allowPlainHttp = true;
    opt.maxBodyBytes = ReplySize::picture;
    const QString address = m_current;
    CustomHttpClient::getUrl(
        QUrl(address), this,
        [this, address, px, ck](const HttpReply &r) {
            // Cleared before the address test, so that a reply no longer wanted does not block
            // later requests.
            m_networkPending = false;
            // The name may have changed meanwhile; the old address's picture must not replace the
            // new one.
            if (address != m_current)
                return;
            QPixmap picture;
            if (r.isOk())
                picture =
                    covering(ImageDecode::fromBytesCovering(r.body, ImageDecode::Source::Network, QSize(700, 1)), px);
            // A failed or unreadable reply leaves picture null: nothing is cached and the
            // placeholder stays.
            if (!picture.isNull())
                insertCached(address, ck, picture);
            m_picture = picture;
            update();
            emit rebuilt();
        },
        opt);
}

void MyImageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _buildImage();
}

void MyImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    // In circle mode 200 is cut to half the width, so a frame of 96 gets 48, a full circle.
    // Otherwise the radius is 12, or less on frames under 24.
    const qreal radius = std::min<qreal>(m_options.circle_mode ? 200 : 12, r.width() / 2);
    QPainterPath frame;
    frame.addRoundedRect(r, radius, radius);
    QColor bg = MyColors::color_primary();
    bg.setAlphaF(0.3);
    p.fillPath(frame, m_dragHover ? MyColors::color_attention() : bg);

    if (!m_picture.isNull()) {
        QPainterPath clip;
        const qreal inner = std::max<qreal>(0, radius - 1);
        clip.addRoundedRect(r, inner, inner);
        p.save();
        p.setClipPath(clip);
        p.drawPixmap(rect(), m_picture);
        // The clip is lifted before the badge is drawn, since in circle mode it would cut away the
        // corner.
        p.restore();
        if (!m_options.edit_mode && m_options.size >= 100 && m_imageShown) {
            // The zoom badge in the bottom-left corner.
            const QRectF badge(4, r.height() - 4 - 16, 16, 16);
            MyIcons::paint(MyIcons::Kind::Expand, p, badge, MyColors::text_always_white());
        }
        return;
    }
    // With neither name nor bytes the bare frame is left, without icon or caption, even in edit
    // mode.
    if (m_current.isEmpty() && !m_bytes)
        return;
    const qreal s = m_options.size / 3.0;
    const QRectF icon((r.width() - s) / 2, (r.height() - s) / 2, s, s);
    MyIcons::paint(m_options.icon, p, icon, MyColors::text_always_white());
    if (m_options.edit_mode) {
        // The caption keeps inside the frame: a smaller type on a small picture, elided last.
        const QString text = QStringLiteral("افزودن تصویر");
        const qreal room = std::max<qreal>(0, r.width() - 8);
        int pt = 12;
        // The size goes down from 12 to 8 at the least; if the text is still too wide there,
        // elidedText shortens it.
        while (pt > 8 && QFontMetricsF(AppFonts::font(pt, true)).horizontalAdvance(text) > room)
            --pt;
        p.setPen(MyColors::text_always_white());
        p.setFont(AppFonts::font(pt, true));
        const QFontMetricsF fm(p.font());
        const QRectF caption(4, r.height() - 10 - fm.height(), room, fm.height());
        p.drawText(caption, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, room));
    }
}

void MyImageView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Letting go outside the frame cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (m_options.size <= 50)
        return;
    if (m_options.edit_mode)
        _pickImage();
    else
        openImageInPopup();
}

void MyImageView::dragEnterEvent(QDragEnterEvent *event)
{
    // An enter event left unaccepted means that Qt offers this widget no drop.
    if (!(m_options.accept_drop && m_options.edit_mode) || !event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    m_dragHover = true;
    update();
}

void MyImageView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    m_dragHover = false;
    update();
}

void MyImageView::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight is taken off here, before the early
    // returns.
    m_dragHover = false;
    update();
    if (!(m_options.accept_drop && m_options.edit_mode))
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first address counts, and it must be a local file.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    QFile f(urls.first().toLocalFile());
    if (f.size() > kMaxPickedFileBytes || !f.open(QIODevice::ReadOnly))
        return;
    loadToCrop(f.readAll());
}

void MyImageView::_pickImage()
{
    const QString path = filePicker()(this);
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.size() > kMaxPickedFileBytes || !f.open(QIODevice::ReadOnly))
        return;
    loadToCrop(f.readAll());
}

void MyImageView::loadToCrop(const QByteArray &bytes)
{
    clearImageCache();
    // Named from m_current, so a second crop starts from the result of the first and not from the
    // record's name.
    const QString cropName = _newCropName(m_current);
    const QString ext = getCropExtention(m_current);
    MyCrop::Params params;
    params.imageName = m_current;
    params.imageBytes = bytes;
    params.maxSide = m_options.max_size_for_crop;
    params.extention = ext;
    params.outputFilePath = _cropOutputFilePath(cropName, ext);
    QPointer<MyImageView> self(this);
    // The editor can outlive the view; its result is then dropped.
    params.onDone = [self](const QString &path, const QByteArray &png) {
        if (self)
            self->onCropFinished(path, png);
    };
    auto *page = new MyCrop(std::move(params));
    Common::openActivity(page);
    emit cropOpened(page);
}

void MyImageView::onCropFinished(const QString &path, const QByteArray &bytes)
{
    // Evicts the old file while m_current still names it. The new path is evicted further down,
    // because an earlier crop may have been cached under the same path.
    _evict(m_current);
    ++m_version;
    // Empty bytes leave m_bytes as it was.
    if (!bytes.isEmpty())
        m_bytes = bytes;
    if (!path.isEmpty()) {
        m_current = path;
        _evict(path);
        cropFilePath = path;
    }
    // Flag, path and picture are all up to date before finishWorkAfterCrop runs, so the callback
    // may read them.
    is_edited = true;
    _buildImage();
    if (m_options.finishWorkAfterCrop)
        m_options.finishWorkAfterCrop();
}

void MyImageView::openImageInPopup()
{
    // Frames under 100 open only if the name contains the table of a record kind that allows it;
    // from 100 up this test is skipped.
    if (m_options.size < 100) {
        const auto kinds = RecordKinds::all();
        if (std::none_of(kinds.cbegin(), kinds.cend(), [this](const auto &kind) {
                return kind->pictureOpensFullScreen && m_name.contains(kind->table);
            }))
            return;
    }
    // The file test turns away network addresses and names without a file on disk.
    if (m_options.edit_mode || !QFileInfo(m_name).isFile())
        return;
    Common::openActivity(new ActivityViewImageFullScreen(m_name));
}
