#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;

// The zoom view of the full-screen picture: the whole picture at first ("contained"), pinch
// and drag to zoom and pan, and the wheel halving or doubling the scale within 0.1 … 10.
class ImageZoomView : public QWidget
{
    Q_OBJECT
public:
    explicit ImageZoomView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    bool hasPicture() const { return !m_picture.isNull(); }
    // Scale 1 shows the picture at its own size; none until a picture is there.
    std::optional<double> scale() const;
    void setScale(double s);
    double containedScale() const;
    double coveredScale() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QImage m_picture;
    std::optional<double> m_scale;
    QPointF m_offset; // of the picture's centre from the view's centre
    QPointF m_lastPos;
};

// One picture large, with zoom, close and share. Opened for an existing picture file, or for a
// web address (shown as a network picture, never read as a file).
class ActivityViewImageFullScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewImageFullScreen(const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }
    // Whether the file exists, has content and decodes; checked off the UI thread.
    static bool _isValidLocalImage(const QString &path);
    bool _isNetworkImage() const { return m_path.startsWith(QLatin1String("http")); }
    QString _networkUrl() const { return _isNetworkImage() ? m_path : QString(); }

    // Pending while the check runs; then whether the file is a picture.
    std::optional<bool> localImageIsValid() const { return m_valid; }
    ImageZoomView *zoomView() const { return m_zoom; }
    QLabel *invalidMessage() const { return m_invalid; }

    void share();

signals:
    void checked(bool valid);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showLocal(bool valid);
    void showNetwork();

    QString m_path;
    std::optional<bool> m_valid;
    QWidget *m_body = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_invalid = nullptr;
    QWidget *m_invalidBox = nullptr;
    ImageZoomView *m_zoom = nullptr;
    QFutureWatcher<bool> m_watcher;
};
