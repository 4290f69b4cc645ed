#pragma once

#include <QWidget>

class MyNavi;

// The root view: the one root navigator in a right-to-left frame, with the splash as its first
// page. Every isLightTheme event restyles the whole application (font and palette); the pages
// on the navigator stay where they are.
class MyApp : public QWidget
{
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    MyNavi *navigator() const { return m_navi; }

    void rebuild();

signals:
    void rebuilt();

private:
    MyNavi *m_navi = nullptr;
};
