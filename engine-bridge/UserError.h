#pragma once

#include <QString>

#include <exception>
#include <string>

// The base of every failure that carries one finished sentence for the user. The sentence
// reaches the user unchanged.
class UserError : public std::exception {
public:
    explicit UserError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}
    const QString& userText() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    std::string utf8_;
};

// A JSON answer that does not fit the record asked for. The user sees one fixed sentence; the
// detail (which field, why) is for tests and debugging only.
class DecodeError : public UserError {
public:
    static inline const QString sentence =
        QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
    explicit DecodeError(QString detail) : UserError(sentence), detail_(std::move(detail)) {}
    const QString& detail() const noexcept { return detail_; }

private:
    QString detail_;
};
