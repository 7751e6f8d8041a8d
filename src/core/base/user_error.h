#pragma once

#include <QString>
#include <stdexcept>

// The two ways a file fails the program, in the words every reader of a file uses; `reason` is
// Qt's file error text.
QString cannotOpenFileText(const QString& fileName, const QString& reason);
QString cannotReadFileText(const QString& fileName, const QString& reason);

// The text with the password of every address in it masked: "http://user:secret@host/" reads
// "http://user:***@host/", "user:secret@host" reads "user:***@host". Whatever a user typed or a
// site sent, a message or a file of the program never shows a password.
QString withoutCredentials(const QString& text);

// An error whose message is meant for the user as it stands. Every command boundary shows
// what() of any std::exception, so this type only fixes the encoding: what() is UTF-8.
class UserError : public std::runtime_error {
public:
    // The message as it is shown: withoutCredentials.
    explicit UserError(const QString& message);
    QString message() const;
};

// The database refused or failed something; the message is the database's own.
class DatabaseError : public UserError {
public:
    using UserError::UserError;
};

// What an exception says to the user: its own message; for an allocation that failed, that memory
// ran out, since the library's words ("std::bad_alloc") mean nothing to the user.
QString userMessageOf(const std::exception& error);
