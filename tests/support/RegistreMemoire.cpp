#include "support/RegistreMemoire.h"

namespace orvtest {

namespace {
bool memeCle(orv::RacineRegistre r1, const QString& c1, orv::RacineRegistre r2, const QString& c2) {
    return r1 == r2 && c1.compare(c2, Qt::CaseInsensitive) == 0;
}
}  // namespace

void RegistreMemoire::Definir(orv::RacineRegistre racine, const QString& cle, const QString& nom, std::uint32_t type,
                              const QByteArray& octets) {
    entrees_.push_back({racine, cle, nom, type, octets});
}

void RegistreMemoire::DefinirTexte(orv::RacineRegistre racine, const QString& cle, const QString& nom, const QString& texte) {
    Definir(racine, cle, nom, orv::kRegTexte, texte.toLocal8Bit() + QByteArray(1, '\0'));
}

void RegistreMemoire::Restreindre(orv::RacineRegistre racine, const QString& cle, std::uint32_t permis) {
    restrictions_.push_back({racine, cle, permis});
}

long RegistreMemoire::Ouvrable(orv::RacineRegistre racine, const QString& chemin, std::uint32_t acces) const {
    accesDemandes.push_back(acces);
    bool existe = false;
    for (const auto& e : entrees_) existe = existe || memeCle(e.racine, e.cle, racine, chemin);
    if (!existe) return orv::kRegIntrouvable;
    for (const auto& r : restrictions_)
        if (memeCle(r.racine, r.cle, racine, chemin) && (acces & ~r.permis) != 0) return orv::kRegAccesRefuse;
    return orv::kRegSucces;
}

bool RegistreMemoire::Valeur(orv::RacineRegistre racine, const QString& chemin, const QString& nom, std::uint32_t& type,
                             QByteArray& octets) const {
    for (const auto& e : entrees_) {
        if (!memeCle(e.racine, e.cle, racine, chemin) || e.nom.compare(nom, Qt::CaseInsensitive) != 0) continue;
        type = e.type;
        octets = e.octets;
        return true;
    }
    return false;
}

RegistreGuard::RegistreGuard() {
    auto r = std::make_unique<RegistreMemoire>();
    registre_ = r.get();
    precedent_ = orv::setRegistre(std::move(r));
}

RegistreGuard::~RegistreGuard() { orv::setRegistre(std::move(precedent_)); }

}  // namespace orvtest
