#pragma once

#include "shop/SmsPanelRequests.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class MyCheckBox;
class MyEditText;
class MyText;
class QBoxLayout;
class QProgressBar;
class QStackedLayout;

// The shop's templates on the text-message panel: a header and a footer for each of the three
// kinds of message around the panel's own middle part, the attachments, a live preview and the
// panel's review of each kind. Without the text-message right it shows only the no-permission
// view and neither fetches nor saves.
class ActivitySmsPanelDraft : public QWidget
{
    Q_OBJECT
public:
    enum Kind { Sell = 0, Recive = 1, Debt = 2 };

    // With `shown` the form shows that reply and nothing is asked of the server (the gallery).
    explicit ActivitySmsPanelDraft(const std::optional<SmsPanelRequests::PanelDraft> &shown = std::nullopt,
                                   QWidget *parent = nullptr);

    bool loaded() const { return m_loaded; }
    // The view in front: "noPermission", "loading", "form" or "retry".
    QString shownView() const;
    bool fetching() const { return m_fetching; }

    MyEditText *header(Kind kind) const { return m_kinds[kind].header; }
    MyEditText *footer(Kind kind) const { return m_kinds[kind].footer; }
    MyCheckBox *debtInSell() const { return m_debtInSell; }
    MyCheckBox *attachLink() const { return m_attachLink; }
    MyCheckBox *debtInRecive() const { return m_debtInRecive; }
    QString previewText(Kind kind) const;
    SmsPanelRequests::ReviewState reviewState(Kind kind) const { return m_kinds[kind].review; }
    MyText *reviewView(Kind kind) const { return m_kinds[kind].reviewView; }
    int maxLength() const { return m_maxLength; }
    // Whether the preview boxes stand beside the fields (a window wider than 700 pixels).
    bool previewsBeside() const { return m_beside; }

    // What the fields and switches hold now.
    SmsPanelRequests::Templates templates() const;
    bool hasChanges() const { return m_loaded && templates() != m_baseline; }

    // The pull, F5: asks the panel for the templates again.
    void fetch();
    // The save button, Ctrl+S.
    void save();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct KindViews
    {
        MyEditText *header = nullptr;
        MyEditText *footer = nullptr;
        MyText *previewView = nullptr;
        MyText *reviewView = nullptr;
        QBoxLayout *row = nullptr;
        QWidget *divider = nullptr;
        QString body; // the panel's middle part
        QString startHeader;
        SmsPanelRequests::ReviewState review;
    };

    void showView(QWidget *view);
    void buildForm();
    QWidget *kindBlock(Kind kind, const QString &title);
    void apply(const SmsPanelRequests::PanelDraft &draft);
    void applyKind(Kind kind, const SmsPanelRequests::KindTemplate &t);
    void updatePreview(Kind kind);
    void updateReview(Kind kind);
    void placePreviews();
    void sendSave();
    void saved(const HttpReply &reply);
    void leave();

    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_form;
    QPointer<QWidget> m_retry;
    QProgressBar *m_refreshBar = nullptr;
    std::array<KindViews, 3> m_kinds;
    MyCheckBox *m_debtInSell = nullptr;
    MyCheckBox *m_attachLink = nullptr;
    MyCheckBox *m_debtInRecive = nullptr;
    int m_maxLength = 35;
    bool m_allowed = false;
    bool m_loaded = false;
    bool m_fetching = false;
    bool m_beside = false;
    SmsPanelRequests::Templates m_baseline;
};
