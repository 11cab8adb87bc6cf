#pragma once
// Splits a Jet SQL text into tokens: names (bare or in brackets), numbers, strings in single or
// double quotes, #date# literals and operators. Never fails: a character that starts no token
// gives an Invalid token, which the parser reports with the expression around it.

#include <QString>
#include <vector>

namespace jet {

enum class Tok {
    Word,      // a bare name or keyword; text holds it as written
    Bracket,   // [name]; text holds the name without brackets ("]]" inside stands for "]")
    Integer,   // text holds the digits
    Real,      // text holds the number as written
    String,    // text holds the value, quotes undoubled
    Date,      // text holds what stands between the # signs
    Symbol,    // ( ) , . ! ; * + - / \ ^ & = <> < > <= >=
    Invalid,   // an unknown character, an unterminated string, bracket or date
    End,
};

struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;  // offset of the first character in the source
    int end = 0;  // offset after the last character

    bool is(Tok k) const { return kind == k; }
    bool symbol(const char* s) const { return kind == Tok::Symbol && text == QLatin1String(s); }
    // A bare word equal to kw without regard to case (keywords are never bracketed).
    bool word(const char* kw) const { return kind == Tok::Word && text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0; }
};

std::vector<Token> tokenize(const QString& source);

}  // namespace jet
