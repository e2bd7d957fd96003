#pragma once

#include <QString>
#include <QUrl>
#include "services/Error.h"

namespace zv {

namespace settings {
class Settings;
}

// The request to the address service failed (no connection, TLS failure, HTTP error status, time-out);
// what() is a Chinese message (UTF-8) naming the reason.
class LookupError : public Error {
public:
    using Error::Error;
};

// What a refused look-up returns (after the reason has been shown to the user).
inline const QString kInvalidAddress = QStringLiteral("无效IP地址");

// The address service's URL. webUrl is the configured service: a host name ("tavrel.example.cn") or a
// base URL ("http://127.0.0.1:8080", "https://host"). A value without a scheme is reached over https;
// plain http only when the value says "http://". path is appended to the base, and the user name goes
// URL-encoded (UTF-8) into the query as strUserName.
QUrl lookupUrl(const QString& webUrl, const QString& path, const QString& user);

// Asks the address service at url for the current IPv4 address of the user's database server: POSTs
// the form "strUserPsw=<password>" and waits at most timeoutMs, keeping the event loop running for
// paint and network events (user input waits). Certificates are checked.
//
// Returns the address the service answered with. When the service answers with anything else, the
// reason is shown through prompter().ShowError and kInvalidAddress is returned. Throws LookupError when
// the request itself fails.
QString lookupServerAddress(const QUrl& url, const QString& password, int timeoutMs = 15000);

enum class LookupPurpose { ListDatabase, AccountSet };

// Looks up with the account stored in section "Servercfg" of ini (WanUser, WanPsw in base64, WEBURL).
// ListDatabase and AccountSet use the service's two entry points.
QString lookupServerAddress(const settings::Settings& ini, LookupPurpose purpose, int timeoutMs = 15000);

}  // namespace zv
