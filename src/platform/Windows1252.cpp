#include "platform/Windows1252.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace orv {

namespace {

iconv_t descriptor(void* d) { return static_cast<iconv_t>(d); }

iconv_t openConverter(const char* to, const char* from) {
    const iconv_t d = iconv_open(to, from);
    if (d == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
    return d;
}

// Converts the whole input; returns false at the first sequence the target cannot hold, with
// `in` and `inLeft` on it. The output grows as needed.
bool convert(iconv_t d, const char*& in, size_t& inLeft, QByteArray& out) {
    iconv(d, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        const qsizetype before = out.size();
        out.resize(before + qsizetype(inLeft) * 4 + 16);
        char* dst = out.data() + before;
        size_t dstLeft = size_t(out.size() - before);
        const size_t r = iconv(d, const_cast<char**>(&in), &inLeft, &dst, &dstLeft);
        out.resize(dst - out.constData());
        if (r != size_t(-1)) break;
        if (errno == E2BIG) continue;
        return false;  // EILSEQ or EINVAL: a sequence that cannot be converted
    }
    return true;
}

}  // namespace

Windows1252::Windows1252()
    : toBytes_(openConverter("WINDOWS-1252", "UTF-8")), toText_(nullptr) {
    try {
        toText_ = openConverter("UTF-8", "WINDOWS-1252");
    } catch (...) {
        iconv_close(descriptor(toBytes_));
        throw;
    }
}

Windows1252::~Windows1252() {
    iconv_close(descriptor(toBytes_));
    iconv_close(descriptor(toText_));
}

std::optional<QByteArray> Windows1252::encode(const QString& text, QString* refused) {
    const QByteArray utf8 = text.toUtf8();
    const char* in = utf8.constData();
    size_t inLeft = size_t(utf8.size());
    QByteArray out;
    out.reserve(utf8.size());
    if (convert(descriptor(toBytes_), in, inLeft, out)) return out;
    if (refused) {
        // The character that starts at the refused byte: the characters before it, counted again.
        const qsizetype at = QString::fromUtf8(utf8.constData(), in - utf8.constData()).size();
        const qsizetype length = at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
        *refused = text.mid(at, length);
    }
    return std::nullopt;
}

QString Windows1252::decode(const QByteArray& bytes) {
    // ASCII reads the same in the code page.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return uchar(b) < 0x80; })) return QString::fromLatin1(bytes);
    QString text;
    text.reserve(bytes.size());
    const char* in = bytes.constData();
    size_t inLeft = size_t(bytes.size());
    QByteArray out;
    while (true) {
        out.clear();
        const bool whole = convert(descriptor(toText_), in, inLeft, out);
        text += QString::fromUtf8(out);
        if (whole) break;
        // A byte without a character in the code page.
        text += QChar(uchar(*in));
        ++in;
        --inLeft;
    }
    return text;
}

}  // namespace orv
