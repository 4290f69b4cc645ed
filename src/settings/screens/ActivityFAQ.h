#pragma once

#include "account/screens/ServerPage.h"
#include "settings/HelpRequests.h"
#include "settings/screens/HelpPages.h"

#include <QList>

class MyAppBar;
class QLabel;
class QVBoxLayout;

// One question of the FAQ: a closed tile with the question; opened, it shows the answer, whose
// web and mail addresses are links. Enter or Space opens and closes it, Up and Down go to the
// tile before or after.
class FaqTile : public HelpTile
{
    Q_OBJECT
public:
    FaqTile(const HelpRequests::Question &question, QWidget *parent = nullptr);
    bool isOpen() const;
    void toggle();
    QLabel *answer() const { return m_answer; }
    QString question() const { return m_question; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void activate() override;

private:
    QString m_question;
    QWidget *m_head = nullptr;
    QLabel *m_answer = nullptr;
};

// The questions the information service publishes, searched in their question, tags and answer.
class ActivityFAQ : public ServerPage
{
    Q_OBJECT
public:
    // Loads its questions at once unless `load` is false (the gallery gives them itself).
    explicit ActivityFAQ(bool load = true, QWidget *parent = nullptr);
    void setQuestions(const QList<HelpRequests::Question> &questions);

    void readData();
    bool isLoaded() const { return m_loaded; }
    const QList<HelpRequests::Question> &questions() const { return arrayAll; }
    // The questions shown, as indexes into questions().
    const QList<int> &shown() const { return arrayToShow; }
    MyAppBar *appBar() const { return m_bar; }
    QList<FaqTile *> tiles() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void filter();
    void showRows();

    QList<HelpRequests::Question> arrayAll;
    QList<int> arrayToShow;
    bool m_loaded = false;
    MyAppBar *m_bar = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
