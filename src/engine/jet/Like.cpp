#include "engine/jet/Like.h"

#include "engine/jet/Errors.h"

#include <QChar>
#include <QList>

namespace jet {

namespace {

inline char32_t fold(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toLower(c);
}

// Decodes UTF-8; invalid bytes are taken one by one as they come.
void decode(std::string_view s, std::u32string& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p++;
        if (c < 0x80) {
            out.push_back(c);
            continue;
        }
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t v = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
        while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80) v = (v << 6) | (*p++ & 0x3F);
        out.push_back(v);
    }
}

[[noreturn]] void badPattern() { throw EngineError(93, QStringLiteral("Modèle de chaîne non valide.")); }

}  // namespace

LikePattern::LikePattern(std::string_view utf8Pattern) {
    std::u32string p;
    decode(utf8Pattern, p);
    compile(p);
}

LikePattern::LikePattern(const QString& pattern) {
    const auto ucs = pattern.toUcs4();
    compile(std::u32string(ucs.begin(), ucs.end()));
}

void LikePattern::compile(const std::u32string& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        Elem e;
        if (c == U'*') {
            if (!elems_.empty() && elems_.back().kind == Elem::Star) continue;
            e.kind = Elem::Star;
        } else if (c == U'?') {
            e.kind = Elem::Any;
        } else if (c == U'#') {
            e.kind = Elem::Digit;
        } else if (c == U'[') {
            size_t j = i + 1;
            e.kind = Elem::Set;
            if (j < p.size() && p[j] == U'!') {
                e.negate = true;
                ++j;
            }
            bool closed = false;
            bool first = true;
            while (j < p.size()) {
                if (p[j] == U']' && !first) {
                    closed = true;
                    break;
                }
                if (p[j] == U']' && first) {  // "[]" : an empty list, matches nothing taken
                    closed = true;
                    break;
                }
                first = false;
                char32_t lo = fold(p[j]);
                char32_t hi = lo;
                if (j + 2 < p.size() && p[j + 1] == U'-' && p[j + 2] != U']') {
                    hi = fold(p[j + 2]);
                    if (hi < lo) badPattern();
                    j += 2;
                }
                e.ranges.emplace_back(lo, hi);
                ++j;
            }
            if (!closed) badPattern();
            i = j;
            if (e.ranges.empty() && !e.negate) continue;  // "[]" stands for nothing
        } else {
            e.kind = Elem::Char;
            e.ch = fold(c);
        }
        elems_.push_back(std::move(e));
    }
    // "abc*" with ASCII letters only: a prefix test on the bytes.
    if (!elems_.empty() && elems_.back().kind == Elem::Star) {
        prefixOnly_ = true;
        for (size_t k = 0; k + 1 < elems_.size(); ++k) {
            if (elems_[k].kind != Elem::Char || elems_[k].ch >= 0x80) {
                prefixOnly_ = false;
                break;
            }
            prefix_.push_back(char(elems_[k].ch));
        }
    }
}

bool LikePattern::elemMatches(const Elem& e, char32_t c) {
    switch (e.kind) {
        case Elem::Char: return e.ch == c;
        case Elem::Any: return true;
        case Elem::Digit: return c >= U'0' && c <= U'9';
        case Elem::Set: {
            bool in = false;
            for (const auto& r : e.ranges)
                if (c >= r.first && c <= r.second) {
                    in = true;
                    break;
                }
            return in != e.negate;
        }
        case Elem::Star: return false;
    }
    return false;
}

template <class Str>
bool LikePattern::match(const Str& s, size_t n) const {
    const size_t m = elems_.size();
    size_t p = 0, i = 0;
    size_t starP = SIZE_MAX, starI = 0;
    while (i < n) {
        if (p < m && elems_[p].kind != Elem::Star && elemMatches(elems_[p], fold(char32_t(s[i])))) {
            ++p;
            ++i;
        } else if (p < m && elems_[p].kind == Elem::Star) {
            starP = p++;
            starI = i;
        } else if (starP != SIZE_MAX) {
            p = starP + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (p < m && elems_[p].kind == Elem::Star) ++p;
    return p == m;
}

bool LikePattern::matches(std::string_view v) const {
    if (prefixOnly_) {
        if (v.size() < prefix_.size()) return false;
        for (size_t k = 0; k < prefix_.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(v[k]);
            if (c >= 'A' && c <= 'Z') c += 32;
            if (c != static_cast<unsigned char>(prefix_[k])) return false;
        }
        return true;
    }
    bool ascii = true;
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return match(reinterpret_cast<const unsigned char*>(v.data()), v.size());
    thread_local std::u32string buf;
    decode(v, buf);
    return match(buf.data(), buf.size());
}

}  // namespace jet
