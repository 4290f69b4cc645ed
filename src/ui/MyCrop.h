#pragma once

#include "core/MyIcons.h"
#include "db/ImageCrop.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QToolButton;
class QLabel;

// The crop area over the picture: eight handles and the area itself can be dragged; a fixed
// ratio holds while dragging. Each finished drag is one step for undo.
class CropCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit CropCanvas(QWidget *parent = nullptr);

    // The picture as shown (already turned and mirrored), and the edit it shows.
    void setPicture(const QImage &shown);
    void setEdit(const ImageCrop::Edit &edit, double pixelRatio);
    const ImageCrop::Edit &edit() const { return m_edit; }
    // Where the picture and the crop area are drawn, in widget coordinates.
    QRectF pictureRect() const;
    QRectF cropRect() const;
    void setMessage(const QString &text);

signals:
    void editCommitted(const ImageCrop::Edit &edit);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int handleAt(const QPointF &pos) const;
    QRectF dragged(const QPointF &pos) const;

    QImage m_shown;
    QPixmap m_preview;
    ImageCrop::Edit m_edit;
    double m_ratio = 0; // width / height in pixels; 0 free
    int m_handle = -1;  // bits: 1 left, 2 top, 4 right, 8 bottom; 15 the whole area
    QPointF m_pressPos;
    QRectF m_pressCrop;
    QString m_message;
};

// The image editor page: crop and rotate with undo and redo, opened on a picture the user has
// chosen or dropped. "تأیید" hands the finished picture, as PNG bytes, to _finishCrop, which
// writes the file or stores the shop's picture and calls onDone before the page closes;
// "انصراف" (and Esc) ask first and then close without storing anything.
class MyCrop : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        QString imageName{};
        QByteArray imageBytes{};
        // The written file, or the PNG bytes of a shop picture.
        std::function<void(const QString &path, const QByteArray &png)> onDone{};
        double maxSide = 1000;
        QString extention = QStringLiteral("jpg");
        QString outputFilePath{}; // empty: "crop.<ext>" in the image folder
    };

    explicit MyCrop(Params params, QWidget *parent = nullptr);

    bool pictureLoaded() const { return !m_source.isNull(); }
    const ImageCrop::Edit &edit() const { return m_history.current(); }
    CropCanvas *canvas() const { return m_canvas; }
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }

    void rotate();
    void flip();
    void setRatio(int index);
    void reset();
    void undo();
    void redo();
    void commit(const ImageCrop::Edit &edit);

    // The finished picture as the editor hands it back.
    QByteArray editedPng() const;
    void confirm();
    // The close question; its "تأیید" closes the page.
    void askClose();
    void _finishCrop(const QByteArray &bytes);

    static void clearCropFile();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    QToolButton *tool(const QString &text, MyIcons::Kind icon, std::function<void()> action);

    Params m_params;
    QImage m_source;
    ImageCrop::History m_history;
    CropCanvas *m_canvas = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_redo = nullptr;
    QToolButton *m_done = nullptr;
    QToolButton *m_ratioButton = nullptr;
    bool m_finished = false;
};
