#pragma once
// Test double of the machine-wide registry: keys and values held in memory, keys that refuse
// the access asked, and a guard that installs it for a test and puts the previous store back.

#include "platform/Registre.h"

#include <QStringList>
#include <vector>

namespace orvtest {

class RegistreMemoire : public orv::Registre {
public:
    // A value stored as given: its type and its bytes (a text's closing zero is part of them
    // only when the test puts it there). The key exists from then on.
    void Definir(orv::RacineRegistre racine, const QString& cle, const QString& nom, std::uint32_t type, const QByteArray& octets);
    // A text as the system stores it, with its closing zero byte.
    void DefinirTexte(orv::RacineRegistre racine, const QString& cle, const QString& nom, const QString& texte);
    // The key exists but opens only with an access mask holding no bit outside `permis`.
    void Restreindre(orv::RacineRegistre racine, const QString& cle, std::uint32_t permis);
    // The access masks asked by each opening, in order.
    mutable std::vector<std::uint32_t> accesDemandes;

protected:
    long Ouvrable(orv::RacineRegistre racine, const QString& chemin, std::uint32_t acces) const override;
    bool Valeur(orv::RacineRegistre racine, const QString& chemin, const QString& nom, std::uint32_t& type,
                QByteArray& octets) const override;

private:
    struct Entree {
        orv::RacineRegistre racine;
        QString cle;
        QString nom;
        std::uint32_t type = 0;
        QByteArray octets;
    };
    struct Restriction {
        orv::RacineRegistre racine;
        QString cle;
        std::uint32_t permis;
    };
    std::vector<Entree> entrees_;
    std::vector<Restriction> restrictions_;
};

// Installs an empty RegistreMemoire for the lifetime of the guard.
class RegistreGuard {
public:
    RegistreGuard();
    ~RegistreGuard();
    RegistreMemoire& operator*() { return *registre_; }
    RegistreMemoire* operator->() { return registre_; }

private:
    RegistreMemoire* registre_;
    std::unique_ptr<orv::Registre> precedent_;
};

}  // namespace orvtest
