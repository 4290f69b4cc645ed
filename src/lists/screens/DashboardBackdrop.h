#pragma once

#include <QPixmap>
#include <QWidget>

// What lies behind the dashboard's body: the account's picture scaled to cover the whole area
// under a veil of the page colour, or, without a picture, a diagonal gradient from the primary
// colour at the top right through the page colour to the reverse accent at the bottom left.
class DashboardBackdrop : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardBackdrop(QWidget *parent = nullptr);

    // A null picture shows the gradient.
    void setPicture(const QPixmap &picture);
    bool showsPicture() const { return !m_picture.isNull(); }

    static double veilOpacity();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};
