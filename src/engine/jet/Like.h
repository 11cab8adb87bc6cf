#pragma once
// The Like operator's patterns: * any run of characters, ? one character, # one digit,
// [abc] one of, [!abc] none of, [a-z] a range; every other character stands for itself (% and _
// included). Letters match without regard to case; accented letters keep their accent (é matches
// É, not e). A pattern is compiled once and matched against many values.

#include <QString>
#include <string_view>
#include <vector>

namespace jet {

class LikePattern {
public:
    // Throws EngineError 93 for a malformed pattern (an unclosed "[").
    explicit LikePattern(std::string_view utf8Pattern);
    explicit LikePattern(const QString& pattern);

    bool matches(std::string_view utf8Value) const;

private:
    struct Elem {
        enum Kind { Char, Any, Digit, Set, Star } kind = Char;
        char32_t ch = 0;
        bool negate = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    std::vector<Elem> elems_;
    // Fast path: literal characters (ASCII, folded) and then "*" alone: a prefix test.
    bool prefixOnly_ = false;
    std::string prefix_;

    void compile(const std::u32string& p);
    template <class Str>
    bool match(const Str& s, size_t n) const;
    static bool elemMatches(const Elem& e, char32_t c);
};

}  // namespace jet
