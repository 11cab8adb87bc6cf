#pragma once
// Texts in the Windows-1252 code page (one byte a character), converted by the system's
// converter (iconv). A converter keeps its two conversion descriptors for its life, so that a file
// of many lines costs one opening.

#include <QByteArray>
#include <QString>
#include <optional>

namespace orv {

class Windows1252 {
public:
    // Raises std::runtime_error when the system has no Windows-1252 converter.
    Windows1252();
    ~Windows1252();
    Windows1252(const Windows1252&) = delete;
    Windows1252& operator=(const Windows1252&) = delete;

    // The bytes of a text; std::nullopt when a character has no byte in the code page, that
    // character (a surrogate pair stays whole) then going to `refused` when given.
    std::optional<QByteArray> encode(const QString& text, QString* refused = nullptr);
    // The text of bytes. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
    // 0x9D) read as the control characters of the same numbers, as Windows reads them.
    QString decode(const QByteArray& bytes);

private:
    void* toBytes_;
    void* toText_;
};

}  // namespace orv
