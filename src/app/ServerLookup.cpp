/*
 * Asks a web service, through an HTTP POST, for the address of the user's database server and
 * turns its plain-text answer into that address or a reason shown to the user. lookupUrl builds
 * the URL from a base, a path and the user name in the query. The URL overload sends the password
 * as a form body and waits in a local event loop bounded by a timer. Transport failures become
 * LookupError through failureMessage. The body is decoded by decodeBody and accepted when
 * IsIPAddress holds; otherwise a reason is shown and kInvalidAddress is returned. The Settings
 * overload only picks the user, password, base URL and path.
 */
#include "app/ServerLookup.h"

#include "services/Common.h"
#include "services/Gbk.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace zv {

namespace {

// application/x-www-form-urlencoded: everything but unreserved characters percent-encoded (UTF-8),
// blanks as '+'.
QByteArray formEncode(const QString& value) {
    // toPercentEncoding encodes everything but unreserved characters and writes blanks as %20,
    // which form encoding spells '+'. For example, "a b&c" becomes "a+b%26c". A literal '+' has
    // already become %2B, so it is not confused with a blank.
    return QUrl::toPercentEncoding(value).replace("%20", "+");
}

// The service answers in plain text; older deployments send GBK without saying so. Use the declared
// charset when there is one, else UTF-8 when the bytes are valid UTF-8, else GBK.
QString decodeBody(const QByteArray& body, const QString& contentType) {
    // The search ignores case, and 8 is the length of "charset=". For "text/plain;
    // charset=\"GBK\"; x=1" the value taken is "\"GBK\"", which loses its quotes, matches the GB
    // names and goes to fromGbk.
    const qsizetype at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
        if (charset.compare(QLatin1String("gbk"), Qt::CaseInsensitive) == 0 ||
            charset.compare(QLatin1String("gb2312"), Qt::CaseInsensitive) == 0 ||
            charset.compare(QLatin1String("gb18030"), Qt::CaseInsensitive) == 0)
            return fromGbk(body);
        // Any other declared charset is tried through QStringDecoder. An unknown name or a
        // decoding error falls through to the UTF-8 test instead of failing.
        QStringDecoder declared(charset.toLatin1().constData());
        if (declared.isValid()) {
            QString text = declared.decode(body);
            if (!declared.hasError()) return text;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body);
    // Bytes that are not valid UTF-8 are taken as GBK. A body of plain ASCII is valid UTF-8 and
    // never reaches fromGbk.
    if (!utf8.hasError()) return text;
    return fromGbk(body);
}

QString failureMessage(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP status of 400 or more takes precedence over the network error code, so the message
    // names the status number.
    if (status.isValid() && status.toInt() >= 400)
        return QStringLiteral("地址服务返回了错误状态 %1。").arg(status.toInt());
    switch (reply.error()) {
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("地址服务拒绝连接（%1）。").arg(reply.url().authority());
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("找不到地址服务的主机 %1。").arg(reply.url().host());
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("地址服务意外断开了连接。");
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            return QStringLiteral("连接地址服务超时。");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("无法与地址服务建立安全连接（证书无效或不受信任）：%1")
                .arg(reply.errorString());
        case QNetworkReply::ProtocolUnknownError:
            return QStringLiteral("不支持的地址服务协议：%1").arg(reply.url().scheme());
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            return QStringLiteral("地址服务的转向地址无效。");
        default:
            return QStringLiteral("连接地址服务失败：%1").arg(reply.errorString());
    }
}

[[noreturn]] void fail(const QString& message) {
    throw LookupError(message);
}

}  // namespace

QUrl lookupUrl(const QString& webUrl, const QString& path, const QString& user) {
    QString base = webUrl.trimmed();
    const bool hasScheme = base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                           base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!hasScheme) base.prepend(QLatin1String("https://"));
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QString tail = path;
    if (!tail.startsWith(QLatin1Char('/'))) tail.prepend(QLatin1Char('/'));

    QUrl url(base + tail, QUrl::TolerantMode);
    // The name is percent-encoded here and set in strict mode, so a '&' or '=' in it stays part of
    // the value instead of splitting the query.
    url.setQuery(QStringLiteral("strUserName=") + QString::fromLatin1(QUrl::toPercentEncoding(user)),
                 QUrl::StrictMode);
    return url;
}

QString lookupServerAddress(const QUrl& url, const QString& password, int timeoutMs) {
    // A URL without a host is refused before any request is made.
    if (!url.isValid() || url.host().isEmpty())
        fail(QStringLiteral("地址服务的网址无效：%1").arg(url.toString()));

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = QByteArrayLiteral("strUserPsw=") + formEncode(password);

    // The reply is declared after the manager, so it is deleted first on every exit, including a
    // throw. Both the finished and timeout connections just end the local loop.
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The isFinished check before exec skips the loop when the reply has already finished.
    timer.start(timeoutMs);
    // User input stays queued: the caller's window must not be used while the request runs.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    // If the reply is still unfinished after the loop, the timer fired. The request is aborted and
    // reported as a time-out before the error check.
    if (!reply->isFinished()) {
        reply->abort();
        fail(QStringLiteral("连接地址服务超时。"));
    }
    // Errors are checked before the body is read, so an error reply is never decoded as an answer.
    if (reply->error() != QNetworkReply::NoError) fail(failureMessage(*reply));

    const QString answer =
        decodeBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString()).trimmed();
    // Only an answer that IsIPAddress accepts counts as an address. The refusal texts below must
    // match the trimmed answer exactly, and any other text gets the generic reason.
    if (IsIPAddress(answer)) return answer;

    QString reason;
    if (answer == QStringLiteral("用户名不存在"))
        reason = QStringLiteral("您的ZorvanTavrel用户名或密码不正确");
    else if (answer == QStringLiteral("用户已停用"))
        reason = QStringLiteral("您的ZorvanTavrel帐户已停用");
    else if (answer == QStringLiteral("帐户失效"))
        reason = QStringLiteral("您的ZorvanTavrel帐户已失效或余额不足");
    else
        reason = QStringLiteral("返回服务器信息错误");
    // Refusals are shown here and do not throw, so callers tell them apart from addresses only by
    // comparing with kInvalidAddress.
    prompter().ShowError(reason, QStringLiteral("错误提示"));
    return kInvalidAddress;
}

QString lookupServerAddress(const settings::Settings& ini, LookupPurpose purpose, int timeoutMs) {
    const QString user = ini.WanUser();
    // WanPsw is stored in base64 and decoded before it is sent, while WanUser is used as read.
    const QString password = DecodeBase64Text(ini.WanPsw().trimmed());
    QString webUrl = ini.WEBURL();
    // An emptied setting means the service of the catalogue.
    if (webUrl.isEmpty()) webUrl = settings::info(settings::Key::WEBURL).absent;
    // The two purposes differ only in the service path; the user, password and base URL are the
    // same.
    const QString path = purpose == LookupPurpose::ListDatabase
                             ? QStringLiteral("/TavrelSvc/getip.asp")
                             : QStringLiteral("/TavrelSvc/checkuserinfo.asp");
    return lookupServerAddress(lookupUrl(webUrl, path, user), password, timeoutMs);
}

}  // namespace zv
