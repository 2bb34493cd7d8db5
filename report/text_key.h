#pragma once

#include <QString>

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace report {

// Hashing and comparing for the caches keyed by texts: every line of every cell of a list is
// looked up in them, when it is laid out and again when it is drawn. Qt's own string hash is
// SipHash where Qt is built without the processor's AES instructions (as Debian builds it), and
// on short texts it costs more than the lookup saves.
struct TextHash {
    std::size_t operator()(const QString& text) const noexcept {
        // 64-bit FNV-1a over the UTF-16 units.
        std::uint64_t h = 14695981039346656037ull;
        for (QChar c : text) {
            h ^= c.unicode();
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};

struct TextEqual {
    bool operator()(const QString& a, const QString& b) const noexcept {
        return a.size() == b.size() &&
               std::memcmp(a.constData(), b.constData(), a.size() * sizeof(QChar)) == 0;
    }
};

template <typename T> using TextMap = std::unordered_map<QString, T, TextHash, TextEqual>;

} // namespace report
