#pragma once

#include "StandInHttp.h"
#include "StandInSync.h"
#include "TestCertificates.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QColor>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSslServer;
class QSslSocket;
struct StandInShopState;
struct StandInSmsPanelState;
struct StandInHeldReply;

// A stand-in for the sign-in service (primary and secondary host) and an account's server:
// HTTPS on 127.0.0.1, one port per role, with a certificate from a test CA made at start.
// It logs every request, answers from a script per (role, action, n-th call) when one is set,
// and otherwise from a small state of accounts, employees and sessions.
class StandInServer : public QObject
{
    Q_OBJECT
public:
    enum class Role { SignInPrimary = 0, SignInSecondary = 1, Account = 2 };

    struct Request
    {
        Role role;
        HttpRequestData http;
        QString action; // the "action" field, or the path when there is none
        int callIndex; // 1 for the first call of this action on this role
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=UTF-8";
        int delayMs = 0;
        bool drop = false; // close the connection without answering
        int trickleMs = 0; // send the body one byte at a time, this often
        qint64 streamBytes = 0; // a body of this many bytes, written as fast as the peer reads
        bool announceLength = true; // with Content-Length; else the body ends when the connection does
        qint64 cutAfter = -1; // announce the whole body, send only this many of its bytes and close
        int blockBytes = 0; // held: the body goes out one block of this many bytes per releaseBlock()
        QByteArray headers; // further header lines, each ending in "\r\n"

        static Reply json(const QByteArray &body, int status = 200);
        static Reply text(const QByteArray &body, int status = 200);
        static Reply stall(int delayMs);
        static Reply dropped();
        static Reply trickle(int everyMs, int bytes);
        static Reply endless(qint64 bytes, bool announceLength);
        static Reply cutShort(const QByteArray &body, qint64 keepBytes);
        static Reply held(const QByteArray &body, int blockBytes, bool announceLength = true);
        static Reply redirect(const QByteArray &location);
    };

    struct AccountState
    {
        QString userName;
        QString password;
        QString shopCode;
        QString storeName;
        QString server; // empty: this stand-in's account server
        QString mobile;
        bool marketer = false; // an employee of `owner`
        QString owner;
        QString permitions; // the employee's permissions JSON text
        std::optional<int> lastYearId; // the last fiscal year id the server knows; none answers 0
        QByteArray picture;
        int maxSessions = 0; // 0: no limit
        bool mobileValid = false; // the owner confirmed the mobile with a texted code
    };

    struct Session
    {
        QString userName;
        QString token;
        QString platform;
        QString deviceModel;
        QString ip;
        QString lastSeen;
    };

    explicit StandInServer(QObject *parent = nullptr);
    ~StandInServer() override;

    // Makes the certificates (into `certDir`, or a temporary folder) and listens on the three
    // ports (0: any free port).
    bool start(QString *error = nullptr, std::array<quint16, 3> ports = {0, 0, 0}, const QString &certDir = QString());

    quint16 port(Role role) const;
    QString host(Role role) const; // "127.0.0.1:<port>"
    QString caCertificateFile() const { return m_certs.caCertificateFile(); }

    // The map tiles on the account server's port: "https://127.0.0.1:<port>/tiles".
    QString tileAddress() const;
    // The installation settings that point the program at this stand-in.
    void writeInstallSettings(const QString &iniPath) const;

    // nth: 1 for the first call of the action on the role; 0 for every call without its own.
    void script(Role role, const QString &action, int nth, const Reply &reply);
    void clearScripts();

    // The account server's synchronisation store ("add_date_to_server", "add_date_to_device").
    StandInSyncStore &syncStore() { return m_syncStore; }
    // A fault of the n-th call of a synchronisation action (1 for the first), beside the answer
    // of the store: `before` runs on the store before the request is handled (a write of the
    // server's own between two pages), and the store's answer is then sent `stallMs` late (the
    // request applied, the answer past the client's limit) or cut after `cutAfter` bytes of
    // the announced body.
    struct SyncFault
    {
        int stallMs = 0;
        qint64 cutAfter = -1;
        std::function<void(StandInSyncStore &)> before;
    };
    void syncFault(const QString &action, int nth, SyncFault fault);
    void clearSyncFaults() { m_syncFaults.clear(); }

    QList<Request> requests() const { return m_log; }
    QList<Request> requests(Role role, const QString &action) const;
    void clearLog();

    // State.
    bool seed(const QJsonObject &seed, QString *error = nullptr);
    void addAccount(const AccountState &account);
    AccountState *account(const QString &userName);
    void addSession(const Session &session);
    QList<Session> sessions(const QString &userName) const;
    QStringList errorReports() const { return m_errorReports; }
    // Body bytes handed to the sockets by trickled and streamed replies since the last call.
    qint64 takeStreamedBytes() { return std::exchange(m_streamed, 0); }
    void setMinimumVersion(int version) { m_minVersion = version; }
    // A product the online-link action answers "not_found" for.
    void missProduct(qint64 productId) { m_missingProducts.insert(productId); }
    // A catalogue the catalogue-link action answers "not_found" (with a message) for.
    void missCatalog(qint64 catalogId) { m_missingCatalogs.insert(catalogId); }
    // Record pictures served under "/app/zolvani/img/<shop code>/<name>.jpg" (404 otherwise).
    void addRecordPicture(const QString &shopCode, const QString &name, const QByteArray &bytes);
    // A JPEG of a colour wash with a disc, for seeds that name no file.
    static QByteArray samplePicture(int width, int height, const QColor &color);

    // Employees, messages and the referral programme (StandInStaff.cpp).
    struct StaffDetails
    {
        qint64 id = 0;
        QString name;
        QString phone;
        QString info;
    };
    struct ServerMessage
    {
        QString id;
        QString title;
        QString message;
        QString dateTime;
    };
    struct Referral
    {
        QJsonArray transactions;
        qint64 allCash = 0;
        qint64 minWithdraw = 0;
        QString inventCode;
        int subUsers = 0;
        bool hasCard = false;
        QString cardNum;
        QString ownerName;
        int isAccept = 0;
        QList<qint64> payouts; // amounts of the payout requests received
    };
    // An employee of `owner` with the given rights; its id is given by the stand-in.
    qint64 addEmployee(const QString &owner, const QString &userName, const QString &password,
                       const QString &permitions, const StaffDetails &details);
    StaffDetails staffDetails(const QString &userName) const { return m_staff.value(userName); }
    void addMessage(const QString &userName, const ServerMessage &message);
    void setReferral(const QString &userName, const Referral &referral);
    Referral referral(const QString &userName) const { return m_referrals.value(userName); }
    // The code the stand-in "texts" to a mobile, and the seconds before it texts another.
    void setSmsCode(const QString &code) { m_smsCode = code; }
    QString smsCode() const { return m_smsCode; }
    void setCodeWaitSeconds(int seconds) { m_codeWaitSeconds = seconds; }
    // Forgets when codes were texted, so the next request texts one at once.
    void forgetTextedCodes() { m_codeSentAt.clear(); }

    // The online shops by shop code (StandInShop.cpp, StandInShop.h).
    StandInShopState &shopState();
    // The text-message panels by the owner's user name (StandInSmsPanel.cpp, StandInSmsPanel.h).
    StandInSmsPanelState &smsPanelState();
    // The help content: the questions and the teaching videos of the information service (a few
    // of each until set), the support channels' answers by key, and each account's API data.
    struct ApiInfo
    {
        QString key;
        qint64 request = 0;
        QString helpLink;
        QString message;
    };
    void setFaq(const QJsonArray &items) { m_faq = items; }
    void setVideos(const QJsonArray &items) { m_videos = items; }
    void setContact(const QString &key, const QString &answer) { m_contacts.insert(key, answer); }
    void setApiInfo(const QString &userName, const ApiInfo &info) { m_apiInfo.insert(userName, info); }
    ApiInfo apiInfo(const QString &userName) const { return m_apiInfo.value(userName); }

    // The updater (StandInUpdater.cpp): "check_version" answers this object ({"exist":"no"}
    // until set); a held reply's next block goes out on releaseBlock() (false when none waits;
    // the connection closes after the last), and breakHeld() cuts its connection. holdsReply()
    // tells whether a held reply waits for its next block.
    void setUpdateOffer(const QJsonObject &reply) { m_updateOffer = reply; }
    bool holdsReply() const;
    bool releaseBlock();
    void breakHeld();

signals:
    void requestReceived(int role, const QString &action);

private:
    struct Connection;
    void onConnection(Role role);
    void process(Connection *c);
    Reply answer(Role role, const HttpRequestData &req);
    Reply loginAction(Role role, const HttpRequestData &req);
    Reply accountAction(const HttpRequestData &req);
    std::optional<Reply> syncAction(const HttpRequestData &req);
    // Sign-in by mobile code, sign-up, reading and editing the account, mobile verification.
    std::optional<Reply> accountLifeAction(Role role, const HttpRequestData &req);
    void seedAccountLife(const QJsonObject &seed);
    // Texts a code unless one went out within the wait; the seconds until the next may go.
    int textCode(const QString &mobile, bool *sent);
    AccountState *checkUser(const QString &user, const QString &password);
    QJsonObject sessionRecord(const Session &s, bool forList) const;
    std::optional<Reply> staffAction(Role role, const HttpRequestData &req);
    // The questions, videos and channels of the information service; the account's API data.
    std::optional<Reply> helpAction(Role role, const HttpRequestData &req);
    bool seedStaff(const QJsonObject &seed, QString *error);
    std::optional<Reply> shopAction(Role role, const HttpRequestData &req);
    bool seedShop(const QJsonObject &seed, QString *error);
    std::optional<Reply> smsPanelAction(Role role, const HttpRequestData &req);
    bool seedSmsPanel(const QJsonObject &seed, QString *error);
    std::optional<Reply> updaterAction(Role role, const HttpRequestData &req);
    // "remove_all_history" and "remove_all_data" of the account server's removal script.
    std::optional<Reply> removalAction(Role role, const HttpRequestData &req);
    void sendHeld(QSslSocket *socket, const QByteArray &head, const Reply &reply);

    TestCertificates m_certs;
    std::array<QSslServer *, 3> m_servers{};
    QList<Request> m_log;
    QHash<QString, int> m_calls;
    QMap<QString, Reply> m_scripts;
    QList<AccountState> m_accounts;
    QList<Session> m_sessions;
    QStringList m_errorReports;
    int m_minVersion = 0;
    qint64 m_streamed = 0;
    QHash<QString, QByteArray> m_recordPictures;
    StandInSyncStore m_syncStore;
    QHash<QString, SyncFault> m_syncFaults; // action "|" nth
    QSet<qint64> m_missingProducts;
    QSet<qint64> m_missingCatalogs;
    QHash<QString, StaffDetails> m_staff;
    qint64 m_lastStaffId = 0;
    QHash<QString, QList<ServerMessage>> m_messages;
    QHash<QString, Referral> m_referrals;
    QString m_smsCode = QStringLiteral("123456");
    int m_codeWaitSeconds = 120;
    QHash<QString, qint64> m_codeSentAt; // mobile -> ms since epoch
    std::shared_ptr<StandInShopState> m_shop;
    std::shared_ptr<StandInSmsPanelState> m_smsPanel;
    std::optional<QJsonArray> m_faq, m_videos;
    QHash<QString, QString> m_contacts;
    QHash<QString, ApiInfo> m_apiInfo;
    std::shared_ptr<StandInHeldReply> m_held;
    QJsonObject m_updateOffer;
};
