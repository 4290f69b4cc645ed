/*
 * Lists the teaching videos under a button to the FAQ, and offers the sites of a picked video in a
 * dialog. readData() fetches and parses the list, setVideos() stores it, and build() makes a new
 * page with one line per video. A line keeps its own copy of the video and calls the static
 * openPopUp(), so it needs no pointer back to the page. openPopUp() splits the stored link text
 * into separate addresses and makes rows from those it finds.
 */
#include "settings/screens/ActivityHelpVideo.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "settings/screens/ActivityFAQ.h"
#include "settings/screens/HelpPages.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Used for the title bar of the finished page and passed to the loader too, so both carry the same
// title.
const QString kVideosTitle = QStringLiteral("راهنما - فیلم‌های آموزشی");

// A video's line: its icon and description; a tap, Enter or Space opens its sites.
class VideoLine : public HelpTile
{
public:
    // The icon keeps its own width and the description takes the rest of the row, wrapping onto
    // more lines when it is long. The tile accepts focus by Tab and by click, which the keyboard
    // route needs.
    VideoLine(const HelpRequests::Video &video) : m_video(video)
    {
        setObjectName(QStringLiteral("videoLine"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(10);
        auto *icon = new QLabel;
        icon->setPixmap(MyIcons::icon(MyIcons::Kind::PlayCircle,
                                      MyColors::legibleOn(MyColors::color_attention(), MyColors::bg_white()), 24)
                            .pixmap(24, 24));
        row->addWidget(icon);
        MyText::Options o;
        o.bold = true;
        o.align = Qt::AlignLeading | Qt::AlignVCenter;
        auto *text = new MyText(video.description, o);
        text->setWordWrap(true);
        row->addWidget(text, 1);
    }

protected:
    // Mouse and keyboard meet in activate(), so a change to what opening does belongs there.
    void mouseReleaseEvent(QMouseEvent *) override { activate(); }
    void activate() override { ActivityHelpVideo::openPopUp(m_video.description, m_video.link); }

private:
    HelpRequests::Video m_video;
};

} // namespace

ActivityHelpVideo::ActivityHelpVideo(bool load, QWidget *parent) : ServerPage(parent)
{
    setObjectName(QStringLiteral("ActivityHelpVideo"));
    if (load)
        readData();
}

// Replaces the whole list and rebuilds, so an empty list is a valid result: the page then counts
// as loaded and shows the empty note.
void ActivityHelpVideo::setVideos(const QList<HelpRequests::Video> &videos)
{
    arrayAll = videos;
    m_loaded = true;
    build();
}

void ActivityHelpVideo::readData()
{
    QPointer<ActivityHelpVideo> self(this);
    HelpPages::load(
        this, kVideosTitle,
        [](QObject *context, std::function<void(const HttpReply &)> done) {
            HelpRequests::postInfo(QStringLiteral("getEducationVideos"), {}, context, std::move(done));
        },
        [self](const QByteArray &body) {
            // False is kept for a body that could not be parsed; an empty but readable list is
            // still a success. The page is tested separately, because it may have been closed
            // while the request was running.
            const auto list = HelpRequests::parseVideos(body);
            if (!list)
                return false;
            if (self)
                self->setVideos(*list);
            return true;
        },
        PageLook::call(this, &ActivityHelpVideo::readData));
}

void ActivityHelpVideo::build()
{
    QVBoxLayout *col = nullptr;
    QWidget *page = HelpPages::page(QStringLiteral("helpVideoPage"), &col);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, kVideosTitle)));

    QVBoxLayout *rows = nullptr;
    QScrollArea *scroll = HelpPages::listArea(QStringLiteral("helpVideoList"), QStringLiteral("helpVideoInner"),
                                              QMargins(12, 12, 12, 12), &rows);
    // The button stands inside the scrolled rows, ahead of the list, so it is there whether or not
    // any videos came.
    auto *faq = new MyBtn([] { Common::openActivity(new ActivityFAQ); }, QStringLiteral("سوالات متداول"));
    faq->setObjectName(QStringLiteral("faqButton"));
    rows->addWidget(faq, 0, Qt::AlignHCenter);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // The colour is read once and written into the style sheet, so the line takes another theme's
    // colour only when build() runs again.
    line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(MyColors::text_gray().name()));
    rows->addWidget(line);
    MyText::Options to;
    to.bold = true;
    to.align = Qt::AlignLeading | Qt::AlignVCenter;
    rows->addWidget(new MyText(QStringLiteral("فیلم‌های آموزشی"), to));
    // The empty note takes the place of the video lines alone; the button and heading above it
    // stay.
    if (arrayAll.isEmpty()) {
        rows->addWidget(Common::emptyUi());
    } else {
        for (const HelpRequests::Video &v : std::as_const(arrayAll))
            rows->addWidget(new VideoLine(v));
    }
    // Takes up the spare height, so a short list stays at the top.
    rows->addStretch(1);
    col->addWidget(scroll, 1);
    showContent(page);
}

void ActivityHelpVideo::openPopUp(const QString &description, const QString &link)
{
    const HelpRequests::VideoLinks links = HelpRequests::videoLinks(link);
    QList<BottomSheetStruct> rows;
    // Adds a row only for a site that has an address: a video with just a YouTube link gets one
    // row. The address is copied into the action, since links is gone by the time the row is
    // clicked.
    const auto add = [&rows](const QString &title, MyIcons::Kind icon, const QString &address) {
        if (address.isEmpty())
            return;
        // The dialog stays open after a row: another site may be tried.
        rows << BottomSheetStruct{.title = title, .icon = icon, .onClick = [address] { HelpPages::openLink(address); }};
    };
    // The order of these calls is the order of the rows.
    add(QStringLiteral("مشاهده در اینستاگرام"), MyIcons::Kind::Link, links.instagram);
    add(QStringLiteral("نمایش در یوتیوب"), MyIcons::Kind::PlayCircle, links.youtube);
    add(QStringLiteral("نمایش در آپارات"), MyIcons::Kind::PlayCircle, links.aparat);
    MyPopup::ListOptions o;
    o.title = description;
    o.title_icon = MyIcons::Kind::PlayCircle;
    MyPopup::listAlert(rows, o);
}
