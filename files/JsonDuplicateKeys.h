#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelvarn {

// Qt's JSON reader keeps the last of two members of one name and says nothing; a file edited by
// hand or by a script that way would have one of its values dropped unseen. This finds them.

// A member name that stands twice in one object, and where its second use begins.
struct DuplicateKey {
    QString key;
    qsizetype offset = 0;  // of the second key's opening quote, in bytes
};

// The first member name that stands twice in one object of json, which must be a JSON text
// Qt read without error; nullopt when every object's names differ. Names are compared as the
// text they stand for, so "a" and "\u0061" are one name.
std::optional<DuplicateKey> FirstDuplicateKey(const QByteArray& json);

}  // namespace kelvarn
