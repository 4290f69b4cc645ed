#pragma once

#include "core/MyIcons.h"
#include "db/Img.h"

#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

struct MyImageViewOptions
{
    bool accept_drop = true;
    bool circle_mode = false;
    bool edit_mode = false;
    std::function<void()> finishWorkAfterCrop{};
    MyIcons::Kind icon = MyIcons::Kind::AddPhoto;
    bool is_edited = false;
    double max_size_for_crop = 1000;
    int size = 50;
};

// The picture frame of records, the account, the shop's logo, stamp and signature and network
// pictures. In view mode a large enough frame opens the picture full screen; in edit mode a tap
// or a dropped file takes a picture through the editor (MyCrop), shown in place while the
// record's own file stays untouched until Img::saveImage.
//
// The name is "logo", "stamp" or "sign" (the shop's pictures), an address containing "http",
// "f" (no picture yet) or the path of a local file; a file named <table>_<id>.jpg of a
// synchronised table is fetched from the account's server when its row has changed.
class MyImageView : public QWidget
{
    Q_OBJECT
public:
    using Options = MyImageViewOptions;

    explicit MyImageView(const QString &imageName, Options options = {}, QWidget *parent = nullptr);
    ~MyImageView() override;

    // Read by the holding screen when it saves its record.
    bool is_edited = false;
    std::optional<QString> cropFilePath;

    static bool isLogoStamp(const QString &name);

    // The owner rebuilt the control with a new name: nothing changes for the same name.
    void setImageName(const QString &name);

    QString imageName() const { return m_name; }
    QString currentImageName() const { return m_current; }
    bool imageShown() const { return m_imageShown; }
    bool dragHover() const { return m_dragHover; }
    int version() const { return m_version; }
    bool hasPictureBytes() const { return m_bytes.has_value(); }
    const Options &options() const { return m_options; }
    // What the frame shows now: empty for the placeholder.
    QPixmap shownPicture() const { return m_picture; }

    // What Img::saveImage moves into place, and the view's fields after it.
    Img::TakenPicture takenPicture() const;
    void takenPictureSaved(const Img::TakenPicture &saved);

    // The build of the picture (rules of the frame), run on show and whenever something changed.
    void _buildImage();
    void _pickImage();
    void loadToCrop(const QByteArray &bytes);
    // The editor's completion: the written file, or the PNG bytes of a shop picture.
    void onCropFinished(const QString &path, const QByteArray &bytes);
    void openImageInPopup();

    static QString getCropExtention(const QString &imageName);
    static QString _newCropName(const QString &imageName);
    static QString _cropOutputFilePath(const QString &cropName, const QString &extention);

    // The shared picture cache (QPixmapCache), keyed by file, version and size.
    static void _evict(const QString &path);
    static void clearImageCache();

    // Where the file dialog is asked for a picture (tests answer it themselves).
    using FilePicker = std::function<QString(QWidget *parent)>;
    static void setFilePicker(FilePicker picker);
    // Asks through that seam: the chosen file, or "" when cancelled.
    static QString askFile(QWidget *parent);

signals:
    void rebuilt();
    // The editor was opened for a picture (tests look at the page).
    void cropOpened(QWidget *page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void loadLogoStamp();
    void showNetworkPicture();
    void startFetchCheck();
    QSize pixelSize() const;
    void setPlaceholder();

    QString m_name;
    QString m_current;
    Options m_options;
    std::optional<QByteArray> m_bytes;
    QPixmap m_picture;
    bool m_imageShown = false;
    bool m_dragHover = false;
    int m_version = 0;
    bool m_networkPending = false;
};
