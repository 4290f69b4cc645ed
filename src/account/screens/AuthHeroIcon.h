#pragma once

#include <QPixmap>
#include <QWidget>

// The round picture badge at the top of a sign-in page, in a gradient ring.
class AuthHeroIcon : public QWidget
{
    Q_OBJECT
public:
    explicit AuthHeroIcon(const QString &asset, QWidget *parent = nullptr);
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap m_picture;
};
