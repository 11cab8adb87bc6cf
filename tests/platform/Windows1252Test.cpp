// Texts in Windows-1252 through the system's converter.
#include "platform/Windows1252.h"

#include <gtest/gtest.h>

TEST(Windows1252, TextsAndBytesBothWays) {
    orv::Windows1252 codage;
    const struct {
        const char* texte;  // UTF-8
        QByteArray octets;
    } cas[] = {
        {"", ""},
        {"Prénom;Âge", "Pr\xE9nom;\xC2ge"},
        {"+Nom¤-Date", "+Nom\xA4-Date"},
        // The characters of the 0x80 to 0x9F row that the code page defines.
        {"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ", "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
        {"ÿ\t\"'", "\xFF\t\"'"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        const QString texte = QString::fromUtf8(c.texte);
        EXPECT_EQ(codage.encode(texte), std::optional<QByteArray>(c.octets));
        EXPECT_EQ(codage.decode(c.octets), texte);
    }
    // A long text crosses the converter's output blocks.
    const QString long_ = QString(5000, QChar(0x00E9));
    EXPECT_EQ(codage.encode(long_), std::optional<QByteArray>(QByteArray(5000, '\xE9')));
}

TEST(Windows1252, CharactersOutsideTheCodePageAreRefusedByName) {
    orv::Windows1252 codage;
    const struct {
        const char* texte;
        const char* refuse;
    } cas[] = {
        {"Température ☀ extérieure", "☀"},
        {"Ωmega", "Ω"},
        {"clé 𝄞", "𝄞"},  // outside the basic plane: the pair stays whole
        {"a\xC2\x81", "\xC2\x81"},  // U+0081: a byte the code page leaves undefined
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        QString refuse;
        EXPECT_EQ(codage.encode(QString::fromUtf8(c.texte), &refuse), std::nullopt);
        EXPECT_EQ(refuse, QString::fromUtf8(c.refuse));
    }
    // The bytes the code page leaves undefined read as the control characters of their number.
    EXPECT_EQ(codage.decode("a\x81\x8D\x8F\x90\x9D" "b"), QStringLiteral("a\u0081\u008D\u008F\u0090\u009Db"));
}
