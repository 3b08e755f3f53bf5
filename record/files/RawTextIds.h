#pragma once

#include "RecordRowSink.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

// The stored text ids of a file's raw field bytes, for the readers: each distinct byte
// string is decoded and interned once. Most rows repeat the previous row's mode, unit and
// frequency, so each field first compares with its own last value. A row costs no
// allocation and no reference counting: the last values are views of the map's own keys,
// which stay where they are (the map's nodes never move and are never removed).
class RawTextIds {
public:
    explicit RawTextIds(RecordRowSink* sink) : m_sink(sink) {}

    // decode(raw, &text) turns the raw bytes into the text; false rejects them.
    template <typename Decode>
    bool id(int field, QByteArrayView raw, Decode decode, RecordTable::TextId* id) {
        Last& last = m_last[static_cast<std::size_t>(field)];
        const std::string_view bytes(raw.data(), static_cast<std::size_t>(raw.size()));
        if (last.id != RecordTable::nullText && bytes.size() == last.raw.size() &&
            std::memcmp(bytes.data(), last.raw.data(), bytes.size()) == 0) {
            *id = last.id;
            return true;
        }
        auto it = m_ids.find(bytes);
        if (it == m_ids.end()) {
            QString text;
            if (!decode(raw, &text)) {
                return false;
            }
            it = m_ids.emplace(std::string(bytes), m_sink->internText(text)).first;
        }
        last.raw = it->first;
        last.id = it->second;
        *id = last.id;
        return true;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct Last {
        std::string_view raw;
        RecordTable::TextId id = RecordTable::nullText;
    };
    RecordRowSink* m_sink;
    std::unordered_map<std::string, RecordTable::TextId, Hash, std::equal_to<>> m_ids;
    std::array<Last, recordFieldCount> m_last;
};
