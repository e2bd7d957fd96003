/*
 * Tests the server-address lookup against a local fake HTTP service. It covers the URL built from
 * a base and a service path, how each response body maps to an address or to one error message,
 * how the POST request is encoded, which path the settings pick for each LookupPurpose, and
 * failures thrown as LookupError. FakeService runs on the test thread's event loop: it parses each
 * request from the bytes received so far, records it, then answers. A synchronous lookup call
 * therefore has to keep that loop running to get a reply. ScriptedPrompter, installed through
 * PrompterGuard, collects the messages the lookup would show.
 */
#include "app/ServerLookup.h"
#include "services/Common.h"
#include "services/Gbk.h"
#include "services/IniFile.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;

namespace {

// One parsed HTTP request as FakeService received it.
struct Request {
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// A minimal HTTP/1.1 server on 127.0.0.1 for the address service: records each request and answers
// with a fixed status and body, or never answers (silent).
class FakeService : public QObject {
public:
    // Sent as it stands after "HTTP/1.1 " in every reply.
    QByteArray status = "200 OK";
    QByteArray body;
    // When set, each request is still recorded but no reply is written, so the client waits until
    // its own time-out.
    bool silent = false;
    // Holds every complete request in the order it arrived; the tests read it after the lookup
    // returns.
    QList<Request> requests;

    // Each accepted socket is made a child of the service, so it is deleted along with it. All of
    // its data is handled in onData.
    FakeService() {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
            }
        });
    }
    // Port 0 lets the system choose; base() then reports the port actually bound.
    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    // Stops listening, so new connections to base() are refused.
    void close() { server_.close(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    // Runs on every readyRead and adds the new bytes to that socket's buffer. It returns early
    // until the header end and the whole Content-Length body have arrived, so a request split
    // across reads is parsed exactly once.
    void onData(QTcpSocket* s) {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request r;
        // Splitting on '\n' leaves the '\r' on each line; the later trimmed() calls remove it.
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        r.method = requestLine.value(0);
        r.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // colon > 0 skips the request line and any line without a header name.
            if (colon > 0)
                r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        // A request without Content-Length is treated as having an empty body.
        const qsizetype length = r.headers.value("content-length", "0").toLongLong();
        // For example, with the blank line found at index 100 and Content-Length 20, the request
        // is complete only once 100 + 4 + 20 = 124 bytes are buffered.
        if (buf.size() < end + 4 + length) return;
        r.body = buf.mid(end + 4, length);
        // Clearing the buffer lets a later request on the same socket start fresh.
        buf.clear();
        requests << r;
        if (silent) return;
        // Every reply says Connection: close and the socket is then disconnected, so the client
        // sees the end of the body.
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

// One item "name=value" of a query or form body, value decoded ('+' is a blank in form data).
std::pair<QByteArray, QString> singleItem(const QByteArray& encoded, bool form) {
    const QList<QByteArray> items = encoded.split('&');
    // Any count other than one becomes a marker in the name, so the comparison fails and shows the
    // count. For example, "a=1&b=2" gives "<2 items>".
    if (items.size() != 1) return {"<" + QByteArray::number(items.size()) + " items>", {}};
    const qsizetype eq = items[0].indexOf('=');
    QByteArray value = items[0].mid(eq + 1);
    // The '+' is replaced before percent-decoding, so a '+' that was sent as %2B still decodes to
    // '+'.
    if (form) value.replace('+', ' ');
    return {items[0].left(eq), QUrl::fromPercentEncoding(value)};
}

// The '&' and the blank, left unencoded, would split the query or change the value, and the
// Chinese characters test non-ASCII encoding.
const QString kUser = QStringLiteral("张三 & Co");
// Contains every character with a meaning in form data ('&', '=', '+' and a blank) as well as
// non-ASCII text.
const QString kPassword = QStringLiteral("a&b=c+d 密码");

}  // namespace

class TestServerLookup : public QObject {
    Q_OBJECT

private slots:
    void lookupUrl_data();
    void lookupUrl();
    void answers_data();
    void answers();
    void requestIsEncoded();
    void fromSettings_data();
    void fromSettings();
    void failures_data();
    void failures();
};

// Covers these rules: a bare host gets https, surrounding blanks are trimmed, the scheme is
// lower-cased, a trailing slash is not doubled, and a path in the base is kept in front of the
// service path.
void TestServerLookup::lookupUrl_data() {
    QTest::addColumn<QString>("webUrl");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host only: https") << "tavrel.example.cn"
                                      << "https://tavrel.example.cn/TavrelSvc/getip.asp?strUserName=u";
    QTest::newRow("host with blanks") << " tavrel.example.cn "
                                      << "https://tavrel.example.cn/TavrelSvc/getip.asp?strUserName=u";
    QTest::newRow("explicit http and port") << "http://127.0.0.1:8080"
                                            << "http://127.0.0.1:8080/TavrelSvc/getip.asp?strUserName=u";
    QTest::newRow("explicit https") << "https://h"
                                    << "https://h/TavrelSvc/getip.asp?strUserName=u";
    QTest::newRow("trailing slash") << "HTTP://h:81/"
                                    << "http://h:81/TavrelSvc/getip.asp?strUserName=u";
    QTest::newRow("base with a path") << "https://h/svc"
                                      << "https://h/svc/TavrelSvc/getip.asp?strUserName=u";
}

void TestServerLookup::lookupUrl() {
    QFETCH(QString, webUrl);
    QFETCH(QString, expected);
    QCOMPARE(zv::lookupUrl(webUrl, QStringLiteral("/TavrelSvc/getip.asp"), QStringLiteral("u"))
                 .toString(QUrl::FullyEncoded),
             expected);
}

void TestServerLookup::answers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // An empty error column means no message may be shown at all.
    QTest::addColumn<QString>("error");  // empty: no message

    QTest::newRow("address") << QByteArray("10.0.0.1") << "10.0.0.1" << QString();
    QTest::newRow("address with blanks")
        << QByteArray(" 192.168.10.254\r\n") << "192.168.10.254" << QString();
    // Even well-formed dotted numbers can be refused; the result is then kInvalidAddress with the
    // generic message.
    QTest::newRow("not an address") << QByteArray("0.1.2.3") << kInvalidAddress << "返回服务器信息错误";
    QTest::newRow("empty") << QByteArray() << kInvalidAddress << "返回服务器信息错误";
    QTest::newRow("unknown user") << QStringLiteral("  用户名不存在\r\n").toUtf8() << kInvalidAddress
                                  << "您的ZorvanTavrel用户名或密码不正确";
    QTest::newRow("disabled") << QStringLiteral("\n用户已停用 ").toUtf8() << kInvalidAddress
                              << "您的ZorvanTavrel帐户已停用";
    QTest::newRow("expired") << QStringLiteral("帐户失效\r\n").toUtf8() << kInvalidAddress
                             << "您的ZorvanTavrel帐户已失效或余额不足";
    // The same phrase, sent as GBK bytes instead of UTF-8, must still be recognised.
    QTest::newRow("expired, GBK body")
        << toGbk(QStringLiteral("帐户失效")) << kInvalidAddress << "您的ZorvanTavrel帐户已失效或余额不足";
    // A known phrase wrapped in HTML is not recognised. Only the phrase alone, blanks aside, maps
    // to its own message.
    QTest::newRow("html error page") << QByteArray("<html>用户名不存在</html>") << kInvalidAddress
                                     << "返回服务器信息错误";
}

void TestServerLookup::answers() {
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(QString, error);

    FakeService service;
    QVERIFY(service.listen());
    service.body = body;
    ScriptedPrompter p;
    PrompterGuard guard(&p);

    const QUrl url =
        zv::lookupUrl(service.base(), QStringLiteral("/TavrelSvc/getip.asp"), QStringLiteral("u"));
    QCOMPARE(lookupServerAddress(url, QStringLiteral("pw")), expected);
    if (error.isEmpty()) {
        QVERIFY(p.messages.isEmpty());
    } else {
        // An error must be shown exactly once, as an error, under the caption 错误提示.
        QCOMPARE(p.messages.size(), 1);
        QCOMPARE(p.last()->kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(p.last()->text, error);
        QCOMPARE(p.last()->caption, QStringLiteral("错误提示"));
    }
}

// The user name goes in the query string and the password in a form-encoded POST body. Each must
// arrive as a single item that decodes back to the original string.
void TestServerLookup::requestIsEncoded() {
    FakeService service;
    QVERIFY(service.listen());
    service.body = "10.0.0.1";

    lookupServerAddress(zv::lookupUrl(service.base(), QStringLiteral("/TavrelSvc/getip.asp"), kUser),
                        kPassword);

    QCOMPARE(service.requests.size(), 1);
    const Request& r = service.requests.first();
    QCOMPARE(r.method, QByteArray("POST"));
    const qsizetype q = r.target.indexOf('?');
    QCOMPARE(r.target.left(q), QByteArray("/TavrelSvc/getip.asp"));
    QCOMPARE(singleItem(r.target.mid(q + 1), false), std::make_pair(QByteArray("strUserName"), kUser));
    QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(singleItem(r.body, true), std::make_pair(QByteArray("strUserPsw"), kPassword));
}

void TestServerLookup::fromSettings_data() {
    QTest::addColumn<LookupPurpose>("purpose");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("list database") << LookupPurpose::ListDatabase << QByteArray("/TavrelSvc/getip.asp");
    QTest::newRow("account set") << LookupPurpose::AccountSet << QByteArray("/TavrelSvc/checkuserinfo.asp");
}

// The settings supply the user, the Base64-encoded password and the base URL; the purpose chooses
// the service path.
void TestServerLookup::fromSettings() {
    QFETCH(LookupPurpose, purpose);
    QFETCH(QByteArray, path);

    FakeService service;
    QVERIFY(service.listen());
    // The trailing CRLF must be stripped from the returned address.
    service.body = "10.0.0.2\r\n";
    QTemporaryDir dir;
    settings::Settings iniSettings(dir.filePath(QStringLiteral("SysSet.ini")), QString());
    IniFile& ini = iniSettings.file();
    ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("WanUser"), kUser);
    // The password is stored encoded, and the form body must carry the decoded kPassword, so the
    // lookup decodes it before sending.
    ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("WanPsw"), EncodeBase64Text(kPassword));
    ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("WEBURL"), service.base());

    QCOMPARE(lookupServerAddress(iniSettings, purpose), QStringLiteral("10.0.0.2"));
    QCOMPARE(service.requests.size(), 1);
    const Request& r = service.requests.first();
    const qsizetype q = r.target.indexOf('?');
    QCOMPARE(r.target.left(q), path);
    QCOMPARE(singleItem(r.target.mid(q + 1), false).second, kUser);
    QCOMPARE(singleItem(r.body, true).second, kPassword);
}

void TestServerLookup::failures_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reason");  // the message must name the reason
    // Each mode must produce a LookupError whose text names its reason.
    QTest::newRow("time-out") << "silent" << QStringLiteral("连接地址服务超时。");
    QTest::newRow("refused") << "closed" << QStringLiteral("拒绝连接");
    QTest::newRow("http error status") << "404" << QStringLiteral("404");
}

void TestServerLookup::failures() {
    QFETCH(QString, mode);
    QFETCH(QString, reason);

    ScriptedPrompter p;
    PrompterGuard guard(&p);
    FakeService service;
    QVERIFY(service.listen());
    const QUrl url =
        zv::lookupUrl(service.base(), QStringLiteral("/TavrelSvc/getip.asp"), QStringLiteral("u"));
    // Apart from the silent mode, every mode answers with 404, so a received answer can only be an
    // error.
    service.silent = mode == QLatin1String("silent");
    service.status = "404 Not Found";
    service.body = "10.0.0.1";  // an address in the body must not count under an error status
    // Closing before the lookup starts makes the connection be refused.
    if (mode == QLatin1String("closed")) service.close();

    try {
        // The third argument is the time-out; a small value keeps the silent case short.
        lookupServerAddress(url, QStringLiteral("pw"), 300);
        QFAIL("no LookupError");
    } catch (const LookupError& e) {
        const QString what = QString::fromUtf8(e.what());
        QVERIFY2(what.contains(reason), qPrintable(what));
    }
    // Failures are reported only through the exception, never through the prompter.
    QVERIFY(p.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestServerLookup)
#include "tst_serverlookup.moc"
