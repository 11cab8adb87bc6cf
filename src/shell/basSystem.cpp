#include "shell/basSystem.h"

#include "platform/Lanceur.h"
#include "platform/Prompts.h"
#include "session/basDB.h"

namespace orv {

namespace {

// Query value, set value, create subkey, enumerate subkeys, notify, create link, read control.
constexpr std::uint32_t kAccesCle = 0x2003F;
// The value is read into a buffer of this size that keeps room for a closing zero byte: a value
// of this size or more does not fit.
constexpr int kTampon = 1024;

}  // namespace

bool RegistreValeurLire(RacineRegistre racine, const QString& cle, const QString& valeur, QString& resultat) {
    Registre& r = registre();
    CleRegistre h = 0;
    if (r.OuvrirCle(racine, cle, kAccesCle, h) != kRegSucces) {
        resultat.clear();
        return false;
    }
    std::uint32_t type = 0;
    QByteArray octets;
    if (r.LireValeur(h, valeur, type, octets) != kRegSucces || octets.size() >= kTampon) {
        resultat.clear();
        r.FermerCle(h);
        return false;
    }
    if (type == kRegTexte) {
        // A text stored with its closing zero byte loses it; one stored without loses nothing.
        QByteArray texte = octets;
        if (texte.endsWith('\0')) texte.chop(1);
        resultat = QString::fromLocal8Bit(texte);
    } else if (type == kRegNombre) {
        // The first four bytes of the buffer, which is zero-filled past the value.
        const QByteArray quatre = octets.leftJustified(4, '\0', true);
        std::uint32_t n = 0;
        for (int i = 3; i >= 0; --i) n = (n << 8) | std::uint8_t(quatre[i]);
        resultat = QString::number(n);
    }
    r.FermerCle(h);
    return true;
}

void InfosSystemeAfficher() {
    QString chemin;
    if (RegistreValeurLire(RacineRegistre::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
                           chemin)) {
        if (ProgrammeLancer(chemin)) return;
    } else if (RegistreValeurLire(RacineRegistre::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                  QStringLiteral("MSINFO"), chemin)) {
        const QString programme = chemin + QStringLiteral("/MSINFO32.EXE");
        if (FichierExiste(programme) && ProgrammeLancer(programme)) return;
    }
    MsgBox(QStringLiteral("Les informations système ne sont pas disponibles actuellement"));
}

}  // namespace orv
