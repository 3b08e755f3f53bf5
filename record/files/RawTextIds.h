#pragma once

#include "RecordRowSink.h"

#include <QByteArrayView>
#include <QRandomGenerator>
#include <QString>

#include <array>
#include <cstdint>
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
    explicit RawTextIds(RecordRowSink* sink)
        : m_sink(sink), m_ids(16, Hash{QRandomGenerator::global()->generate64()}) {}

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
    // Keyed with a seed drawn per reader, so that no file can be made of texts that all
    // land in one bucket (a read stays linear in the file's size). Eight bytes at a time
    // through a bijective mix: most raw texts are one word.
    struct Hash {
        using is_transparent = void;
        std::uint64_t seed = 0;
        static std::uint64_t mix(std::uint64_t x) {
            x ^= x >> 30;
            x *= 0xbf58476d1ce4e5b9ULL;
            x ^= x >> 27;
            x *= 0x94d049bb133111ebULL;
            return x ^ (x >> 31);
        }
        std::size_t operator()(std::string_view s) const {
            std::uint64_t h = seed ^ (s.size() * 0x9e3779b97f4a7c15ULL);
            std::size_t i = 0;
            for (; i + 8 <= s.size(); i += 8) {
                std::uint64_t w = 0;
                std::memcpy(&w, s.data() + i, 8);
                h = mix(h ^ w);
            }
            std::uint64_t w = 0;
            for (std::size_t j = 0; i + j < s.size(); ++j) {
                w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i + j])) << (8 * j);
            }
            return static_cast<std::size_t>(mix(h ^ w));
        }
    };
    struct Last {
        std::string_view raw;
        RecordTable::TextId id = RecordTable::nullText;
    };
    RecordRowSink* m_sink;
    std::unordered_map<std::string, RecordTable::TextId, Hash, std::equal_to<>> m_ids;
    std::array<Last, recordFieldCount> m_last;
};
