#include "engine/Collation.h"

#include <sqlite3.h>

#include <QChar>
#include <QList>
#include <QString>

namespace engine {

namespace {

// Primary weight: the base letter (accents stripped), folded to one case.
// Secondary weight: the accent (0 for none), so that e < é < è < f.
struct Weights {
    char32_t primary;
    char32_t secondary;
};

Weights weigh(char32_t c) {
    if (c < 0x80) {
        if (c >= 'a' && c <= 'z') c -= 32;
        return {c, 0};
    }
    const QString decomposed = QChar::decomposition(c);
    char32_t base = c;
    char32_t accent = 0;
    if (!decomposed.isEmpty() && QChar::decompositionTag(c) == QChar::Canonical) {
        const auto ucs = decomposed.toUcs4();
        base = ucs.front();
        accent = ucs.size() > 1 ? ucs[1] : 0;
        // Letters decomposed twice (ǖ): the first decomposition's base may decompose again.
        if (base >= 0x80 && QChar::decompositionTag(base) == QChar::Canonical) base = QChar::decomposition(base).toUcs4().front();
    } else if (c == 0x00DF) {  // ß sorts as s
        base = 's';
        accent = 1;
    } else if (c == 0x00C6 || c == 0x00E6) {  // Æ æ after a
        base = 'A';
        accent = 2;
    } else if (c == 0x0152 || c == 0x0153) {  // Œ œ after o
        base = 'O';
        accent = 2;
    }
    base = QChar::toUpper(base);
    return {base, accent};
}

template <class NextA, class NextB>
int compareWith(NextA nextA, NextB nextB) {
    // Primary pass over both strings; remember the first secondary difference.
    int secondary = 0;
    for (;;) {
        char32_t ca = 0, cb = 0;
        const bool ha = nextA(ca);
        const bool hb = nextB(cb);
        if (!ha || !hb) {
            if (ha != hb) return ha ? 1 : -1;
            return secondary;
        }
        const Weights wa = weigh(ca);
        const Weights wb = weigh(cb);
        if (wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
        if (secondary == 0 && wa.secondary != wb.secondary) secondary = wa.secondary < wb.secondary ? -1 : 1;
    }
}

// Reads one code point of UTF-8 text; invalid bytes are taken as they come.
bool nextUtf8(const unsigned char*& p, const unsigned char* end, char32_t& out) {
    if (p >= end) return false;
    unsigned char c = *p++;
    if (c < 0x80) {
        out = c;
        return true;
    }
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
    char32_t v = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
    while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80) v = (v << 6) | (*p++ & 0x3F);
    out = v;
    return true;
}

int sqliteCompare(void*, int na, const void* a, int nb, const void* b) {
    return compareGeneralUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

}  // namespace

int compareGeneral(QStringView a, QStringView b) {
    qsizetype ia = 0, ib = 0;
    auto next = [](QStringView s, qsizetype& i, char32_t& out) {
        if (i >= s.size()) return false;
        QChar c = s[i++];
        if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate()) out = QChar::surrogateToUcs4(c, s[i++]);
        else out = c.unicode();
        return true;
    };
    return compareWith([&](char32_t& o) { return next(a, ia, o); }, [&](char32_t& o) { return next(b, ib, o); });
}

int compareGeneralUtf8(const char* a, int na, const char* b, int nb) {
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const auto ea = pa + na;
    const auto eb = pb + nb;
    // Fast path: plain ASCII compared without regard to case.
    for (;;) {
        if (pa == ea || pb == eb) {
            if (pa == ea && pb == eb) return 0;
            return pa == ea ? -1 : 1;
        }
        if ((*pa | *pb) & 0x80) break;
        unsigned char ca = *pa, cb = *pb;
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb) return ca < cb ? -1 : 1;
        ++pa;
        ++pb;
    }
    return compareWith([&](char32_t& o) { return nextUtf8(pa, ea, o); }, [&](char32_t& o) { return nextUtf8(pb, eb, o); });
}

void registerCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, &sqliteCompare, nullptr);
}

}  // namespace engine
