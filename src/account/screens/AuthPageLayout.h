#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// The page frame of the welcome, sign-in and sign-up pages: a title row (with an optional back
// button) over a scrolling column no wider than maxWidth, on a decorative background. Geometry
// is start/end so the page mirrors with the direction.
class AuthPageLayout : public QWidget
{
    Q_OBJECT
public:
    AuthPageLayout(const QString &title, const QString &subtitle, QWidget *child, std::function<void()> onBack,
                   bool showBack, QWidget *parent = nullptr);

    QWidget *header() const { return m_header; }
    QToolButton *backButton() const { return m_back; } // null without showBack
    QWidget *content() const { return m_content; }
    static constexpr int maxWidth = 480;
    // A column limited to maxWidth and centred in the space it is given.
    static QWidget *centred(QWidget *inner);

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QWidget *m_header = nullptr;
    QToolButton *m_back = nullptr;
    QWidget *m_content = nullptr;
    bool m_animated = false;
};
