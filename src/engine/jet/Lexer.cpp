#include "engine/jet/Lexer.h"

namespace jet {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark(); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    auto push = [&](Tok kind, QString text, int start, int end) { out.push_back(Token{kind, std::move(text), start, end}); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace() || c.unicode() < 32) {
            ++i;
            continue;
        }
        const int start = i;
        if (isNameStart(c)) {
            while (i < n && isNamePart(s[i])) ++i;
            push(Tok::Word, s.mid(start, i - start), start, i);
        } else if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(s[i + 1]))) {
            bool real = false;
            while (i < n && isDigit(s[i])) ++i;
            if (i < n && s[i] == QLatin1Char('.')) {
                real = true;
                ++i;
                while (i < n && isDigit(s[i])) ++i;
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
                if (j < n && isDigit(s[j])) {
                    real = true;
                    i = j;
                    while (i < n && isDigit(s[i])) ++i;
                }
            }
            push(real ? Tok::Real : Tok::Integer, s.mid(start, i - start), start, i);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += s[i++];
            }
            push(closed ? Tok::String : Tok::Invalid, closed ? value : s.mid(start), start, i);
        } else if (c == QLatin1Char('[')) {
            // A doubled "]]" inside the brackets stands for one "]" of the name.
            QString name;
            bool closed = false;
            for (++i; i < n; ++i) {
                if (s[i] != QLatin1Char(']')) {
                    name += s[i];
                } else if (i + 1 < n && s[i + 1] == QLatin1Char(']')) {
                    name += s[i++];
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            if (closed) push(Tok::Bracket, name, start, i);
            else push(Tok::Invalid, s.mid(start), start, n);
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = s.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0) {
                push(Tok::Invalid, s.mid(start), start, n);
                i = n;
            } else {
                push(Tok::Date, s.mid(i + 1, close - i - 1), start, int(close) + 1);
                i = int(close) + 1;
            }
        } else {
            static const char* const two[] = {"<>", "<=", ">="};
            bool done = false;
            for (const char* t : two) {
                if (i + 1 < n && s[i] == QLatin1Char(t[0]) && s[i + 1] == QLatin1Char(t[1])) {
                    push(Tok::Symbol, QString::fromLatin1(t), start, i + 2);
                    i += 2;
                    done = true;
                    break;
                }
            }
            if (done) continue;
            static const QString one = QStringLiteral("(),.!;*+-/\\^&=<>");
            ++i;
            push(one.contains(c) ? Tok::Symbol : Tok::Invalid, QString(c), start, i);
        }
    }
    push(Tok::End, QString(), n, n);
    return out;
}

}  // namespace jet
