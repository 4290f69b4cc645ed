#pragma once

#include "account/screens/ServerPage.h"
#include "settings/HelpRequests.h"

#include <QList>

// The teaching videos the information service publishes, each opened on the sites it is on;
// and the way to the frequently asked questions.
class ActivityHelpVideo : public ServerPage
{
    Q_OBJECT
public:
    // Loads its videos at once unless `load` is false (the gallery gives them itself).
    explicit ActivityHelpVideo(bool load = true, QWidget *parent = nullptr);
    void setVideos(const QList<HelpRequests::Video> &videos);

    void readData();
    bool isLoaded() const { return m_loaded; }
    const QList<HelpRequests::Video> &videos() const { return arrayAll; }
    // The dialog of the sites a video is on: one row for each link found.
    static void openPopUp(const QString &description, const QString &link);

private:
    void build();

    QList<HelpRequests::Video> arrayAll;
    bool m_loaded = false;
};
