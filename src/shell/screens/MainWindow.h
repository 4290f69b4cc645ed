#pragma once

#include <QMainWindow>
#include <QPointer>

class MyApp;

// What the window tells the screens: resized, focused, asked to close. The close request
// reaches the listeners only while closing is prevented.
class WindowListener
{
public:
    virtual ~WindowListener() = default;
    virtual void onWindowResize() { }
    virtual void onWindowFocus() { }
    virtual void onWindowClose() { }
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    MyApp *app() const { return m_app; }

    // Shows the window at the size and place it was last closed at (else 800 × 600 in the
    // middle of the screen) and gives it the focus.
    void showAndFocus();

    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    bool isPreventClose() const { return m_preventClose; }

    // Listeners are not owned; an object that goes away stops being called.
    void addWindowListener(QObject *listener);

    // Closes without asking, whatever the prevent-close flag says.
    void destroyWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    template <typename F>
    void notify(F call);
    void saveWindowGeometry() const;

    MyApp *m_app = nullptr;
    bool m_preventClose = false;
    QList<QPointer<QObject>> m_listeners;
};
