#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace zv {

// The one base of the program's own errors. message() is the Chinese text for the user; subclasses
// exist only where a caller must tell one kind of failure from another (a database failure, an
// account set that cannot be opened, ...). Catch zv::Error to show any of them.
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The text to show for any exception: the message of a zv::Error, what() of anything else.
inline QString errorText(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Error*>(&e)) return own->message();
    return QString::fromUtf8(e.what());
}

}  // namespace zv
