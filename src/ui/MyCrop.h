#pragma once

#include "core/MyIcons.h"
#include "db/ImageEdit.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class ImageEditorCanvas;
class MyEmojiPicker;
class QLabel;
class QLayout;
class QPlainTextEdit;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QToolButton;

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
    int m_handle = -1; // bits: 1 left, 2 top, 4 right, 8 bottom; 15 the whole area
    QPointF m_pressPos;
    QRectF m_pressCrop;
    QString m_message;
};

// The image editor page, opened on a picture the user has chosen or dropped. Its main bar
// offers the tools paint, text, crop and rotate, tune, filter, blur and emoji; each tool opens
// its own bar with "بازگشت" (leave the tool, dropping its changes) and "تأیید" (keep them).
// The edit is a stack of layers over the picture plus the picture's own changes, kept as one
// value with undo and redo; the picture is flattened at full size only on the main "تأیید",
// which hands it, as PNG bytes, to _finishCrop: that writes the file or stores the shop's
// picture and calls onDone before the page closes. "انصراف" (and Esc) ask first and then close
// without storing anything.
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

    // The tools of the main bar, in its order.
    enum class Tool { None = -1, Paint, Text, Crop, Tune, Filter, Blur, Emoji };

    explicit MyCrop(Params params, QWidget *parent = nullptr);

    bool pictureLoaded() const { return !m_source.isNull(); }
    // True while a large picture is still being decoded (the page says it is preparing).
    bool preparing() const { return m_preparing; }
    // The edit as shown now (with a tool's unconfirmed changes).
    const ImageEdit::State &state() const;
    const ImageCrop::Edit &edit() const { return state().crop; }
    CropCanvas *canvas() const { return m_canvas; }
    ImageEditorCanvas *editorCanvas() const { return m_editor; }
    // The undo and redo of the open tool, or of the whole editor on the main bar.
    bool canUndo() const;
    bool canRedo() const;

    Tool tool() const { return m_tool; }
    void openTool(Tool tool);
    void toolDone();
    void toolBack();

    // Crop and rotate (opening that tool when another bar is shown).
    void rotate();
    void flip();
    void setRatio(int index);
    void reset();
    void undo();
    void redo();
    void commit(const ImageCrop::Edit &edit);

    // Paint.
    void setPaintTool(ImageEdit::Paint tool);
    void setPaintColor(const QColor &color);
    // Tune, filter and blur; `final` false is a step while a slider is held.
    void setTune(int adjust, int value, bool final = true);
    void setFilter(int index);
    void setBlur(int radius, bool final = true);
    // Emoji: a new layer in the middle of the view.
    void addEmoji(const QString &emoji);
    // Text: the text tool for a new layer, or for the selected text layer.
    void editSelected();
    void removeSelected();

    // The finished picture as the editor hands it back.
    QByteArray editedPng() const;
    void confirm();
    // The close question; its "تأیید" closes the page.
    void askClose();
    void _finishCrop(const QByteArray &bytes);

    static void clearCropFile();

signals:
    // The picture has been decoded (or found unreadable) and the tools are ready.
    void prepared();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *tool(const QString &text, MyIcons::Kind icon, std::function<void()> action, QWidget *parent = nullptr);
    QWidget *buildTopBar(Tool tool);
    QWidget *buildMainBar();
    QWidget *buildPaintBar();
    QWidget *buildTextBar();
    QWidget *buildCropBar();
    QWidget *buildTuneBar();
    QWidget *buildFilterBar();
    QWidget *buildBlurBar();
    QWidget *buildEmojiBar();
    QSlider *slider(int min, int max, int value, QWidget *parent);
    static QLayout *labelled(const QString &text, QSlider *slider);
    static QScrollArea *scroller(QWidget *row, int iconSize, int fontSize, QWidget *parent);
    void placeUpright(ImageEdit::Layer &layer) const;
    void setMessage(const QString &text); // on both views, "" none
    void pictureReady();

    void push(const ImageEdit::State &state); // into the tool's steps, or the editor's
    void setLive(const ImageEdit::State &state);
    void refresh();
    void refreshPicture();
    void refreshTextLayer();
    void refreshFilterPreviews();
    void updatePreviewBase();

    Params m_params;
    QImage m_source;
    ImageEdit::History m_history; // the editor's steps
    ImageEdit::History m_session; // the open tool's steps
    std::optional<ImageEdit::State> m_live;
    Tool m_tool = Tool::None;

    QImage m_previewBase; // the picture scaled to the view
    double m_previewScale = 1;
    QImage m_adjusted; // m_previewBase with the tune, filter and blur of m_adjustedFor
    std::optional<ImageEdit::State> m_adjustedFor;

    QStackedWidget *m_tops = nullptr;
    QStackedWidget *m_views = nullptr;
    QStackedWidget *m_bars = nullptr;
    CropCanvas *m_canvas = nullptr;
    ImageEditorCanvas *m_editor = nullptr;
    QWidget *m_layerBar = nullptr;
    QToolButton *m_editLayer = nullptr;
    QList<QToolButton *> m_undoButtons, m_redoButtons;
    QToolButton *m_done = nullptr;
    QToolButton *m_ratioButton = nullptr;
    QList<QToolButton *> m_paintTools;
    QToolButton *m_colorButton = nullptr;
    QToolButton *m_fillButton = nullptr;
    QSlider *m_widthSlider = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QPlainTextEdit *m_textInput = nullptr;
    QToolButton *m_alignButton = nullptr;
    QToolButton *m_backgroundButton = nullptr;
    QSlider *m_fontSlider = nullptr;
    QColor m_textColor = Qt::white;
    int m_textLayer = 0; // the text layer being edited; 0 a new one
    ImageEdit::Layer m_textDraft;
    QList<QToolButton *> m_tuneOptions;
    QSlider *m_tuneSlider = nullptr;
    QLabel *m_tuneValue = nullptr;
    int m_tuneIndex = 0;
    QList<QToolButton *> m_filterButtons;
    QSlider *m_blurSlider = nullptr;
    QLabel *m_blurValue = nullptr;
    MyEmojiPicker *m_emoji = nullptr;
    bool m_finished = false;
    bool m_preparing = false;
    bool m_syncing = false; // setting controls from the state, not from the user
};
