#pragma once

#include "settings/VersionChanges.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AnimatedClipRect;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

// The gold page of news about the program's versions: the running version with its changes
// and, on request, every older one, all from the built-in release history. It reads nothing
// else and writes nothing. Bookkeeping icons rise over its background on an 11-second loop.
class VersionChangesPage : public QWidget
{
    Q_OBJECT
public:
    using Source = std::function<QList<Version>()>;

    // The history comes from `source` (the built-in one when empty), asked again at each build.
    explicit VersionChangesPage(Source source = {}, QWidget *parent = nullptr);

    // Pushes a new page on the root navigator; nothing when there is none yet. The page comes in
    // over 560 ms and leaves over 360 ms, however it was pushed.
    static void open();

    bool olderVersionsShown() const { return m_olderShown; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The loop of the rising icons (value 0 to 1).
    QVariantAnimation *iconController() const { return m_iconController; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildIntro(const Version &current, QWidget *parent);
    QWidget *buildOlderVersionsButton(QWidget *parent);
    QWidget *buildFooter(const Version &current, QWidget *parent);
    void toggleOlderVersions();
    void closePage();

    Source m_source;
    bool m_olderShown = false;
    bool m_entered = false;
    QWidget *m_background = nullptr;
    QWidget *m_icons = nullptr;
    QScrollArea *m_scroll = nullptr;
    QToolButton *m_closeButton = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPushButton *m_olderButton = nullptr;
    QLabel *m_olderText = nullptr;
    QWidget *m_arrow = nullptr;
    QVariantAnimation *m_arrowTurn = nullptr;
    QPointer<AnimatedClipRect> m_olderArea;
    QVariantAnimation *m_iconController = nullptr;
};
