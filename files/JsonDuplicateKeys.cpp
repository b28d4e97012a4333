#include "files/JsonDuplicateKeys.h"

#include <QSet>
#include <vector>

namespace kelvarn {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The text of the string whose raw bytes (between the quotes) are raw, escapes resolved.
QString Unescaped(const QByteArray& raw) {
    if (!raw.contains('\\')) return QString::fromUtf8(raw);
    QByteArray plain;
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 >= raw.size()) {
            plain += raw[i];
            continue;
        }
        const char e = raw[++i];
        if (e == 'u' && i + 4 < raw.size()) {
            out += QString::fromUtf8(plain);
            plain.clear();
            char16_t u = 0;
            for (int k = 1; k <= 4; ++k) u = char16_t(u * 16 + HexDigit(raw[i + k]));
            out += QChar(u);
            i += 4;
            continue;
        }
        switch (e) {
            case 'b': plain += '\b'; break;
            case 'f': plain += '\f'; break;
            case 'n': plain += '\n'; break;
            case 'r': plain += '\r'; break;
            case 't': plain += '\t'; break;
            default: plain += e; break;  // \" \\ \/
        }
    }
    return out + QString::fromUtf8(plain);
}

struct Level {
    bool object = false;
    bool expectKey = false;
    QSet<QString> keys;
};

}  // namespace

std::optional<DuplicateKey> FirstDuplicateKey(const QByteArray& json) {
    std::vector<Level> levels;
    const qsizetype n = json.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = json[i];
        if (c == '"') {
            const qsizetype begin = i;
            qsizetype j = i + 1;
            while (j < n && json[j] != '"') j += json[j] == '\\' ? 2 : 1;
            i = j;
            if (levels.empty() || !levels.back().object || !levels.back().expectKey) continue;
            Level& level = levels.back();
            level.expectKey = false;
            const QString key = Unescaped(json.mid(begin + 1, j - begin - 1));
            if (level.keys.contains(key)) return DuplicateKey{key, begin};
            level.keys.insert(key);
        } else if (c == '{') {
            levels.push_back({true, true, {}});
        } else if (c == '[') {
            levels.push_back({false, false, {}});
        } else if (c == '}' || c == ']') {
            if (!levels.empty()) levels.pop_back();
        } else if (c == ',') {
            if (!levels.empty() && levels.back().object) levels.back().expectKey = true;
        }
    }
    return std::nullopt;
}

}  // namespace kelvarn
