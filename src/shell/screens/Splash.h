#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The first page. When first shown it guards the window's close button (closing asks for
// confirmation for the whole run) and starts the start-up sequence, which is installed with
// setStartRoutine. While the last database check has failed it offers "تلاش دوباره", which
// runs the sequence again.
class Splash : public QWidget
{
    Q_OBJECT
public:
    using StartRoutine = std::function<void(Splash &splash)>;

    explicit Splash(QWidget *parent = nullptr);

    static void setStartRoutine(StartRoutine routine);

    void startLoad();
    bool isRetryShown() const;
    QPushButton *retryButton() const { return m_retry; }

public slots:
    // Rereads what the page shows (the retry button follows the last database check).
    void rebuild();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();

    QPushButton *m_retry = nullptr;
    bool m_started = false;
};
