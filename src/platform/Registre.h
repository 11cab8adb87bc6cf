#pragma once
// The machine-wide registry: keys under a few predefined roots, each holding named values of
// type text (1) or 32-bit number (4). The program only reads it, as the system keeps it; no
// window or routine of the program writes there.
//
// A key is opened with an access mask and read through the handle it gives, then closed; every
// operation answers 0 on success or an error code. The store in use reads the machine-wide
// settings file (RegistreFichier); tests install a store of their own with setRegistre().

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

namespace orv {

// The predefined roots, by their handle numbers.
enum class RacineRegistre : std::uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
};

// The root's name as the settings file writes it ("HKEY_LOCAL_MACHINE"); "" for another number.
QString NomRacine(RacineRegistre racine);

// Value types.
inline constexpr std::uint32_t kRegTexte = 1;   // text in the system's 8-bit code page
inline constexpr std::uint32_t kRegNombre = 4;  // 32-bit number, least significant byte first

// Results of the operations.
inline constexpr long kRegSucces = 0;
inline constexpr long kRegIntrouvable = 2;  // no such key or value
inline constexpr long kRegAccesRefuse = 5;  // the key exists but does not open with the access asked
inline constexpr long kRegCleInvalide = 6;  // a handle that is not open

using CleRegistre = std::uint32_t;

class Registre {
public:
    virtual ~Registre() = default;

    // Opens the key `chemin` ("SOFTWARE\Editeur\Produit": names separated by "\", compared without
    // regard to case) of a root with an access mask; on success `cle` receives its handle.
    long OuvrirCle(RacineRegistre racine, const QString& chemin, std::uint32_t acces, CleRegistre& cle);
    // The type and the bytes of the value `nom` (without regard to case) of an open key, as stored.
    long LireValeur(CleRegistre cle, const QString& nom, std::uint32_t& type, QByteArray& octets) const;
    long FermerCle(CleRegistre cle);
    // Number of keys opened and not closed yet.
    int ClesOuvertes() const { return int(ouvertes_.size()); }

protected:
    // kRegSucces when the key exists and opens with that access, else the error code.
    virtual long Ouvrable(RacineRegistre racine, const QString& chemin, std::uint32_t acces) const = 0;
    // The value as stored; false when the key holds no value of that name.
    virtual bool Valeur(RacineRegistre racine, const QString& chemin, const QString& nom, std::uint32_t& type,
                        QByteArray& octets) const = 0;

private:
    struct Ouverte {
        RacineRegistre racine;
        QString chemin;
    };
    std::map<CleRegistre, Ouverte> ouvertes_;
    CleRegistre prochaine_ = 1;
};

// The machine-wide settings file (INI form): one section per key, named by the root and the
// key's path ("[HKEY_LOCAL_MACHINE\SOFTWARE\Editeur\Produit]"), one entry per value. An entry
// written "dword:" and eight hexadecimal digits is a 32-bit number; any other entry is a text,
// stored with its closing zero byte as the system stores texts. The file is read afresh at each
// opening of a key; a key opens whenever it is in the file, whatever the access asked, since
// nothing here writes.
class RegistreFichier : public Registre {
public:
    // The machine's own file: "OrvaneDB/Registre.ini" in the system-wide settings folder
    // (/etc/xdg on most systems).
    RegistreFichier();
    explicit RegistreFichier(const QString& fichier);
    const QString& Fichier() const { return fichier_; }

protected:
    long Ouvrable(RacineRegistre racine, const QString& chemin, std::uint32_t acces) const override;
    bool Valeur(RacineRegistre racine, const QString& chemin, const QString& nom, std::uint32_t& type,
                QByteArray& octets) const override;

private:
    QString fichier_;
};

// The store in use (the machine's file unless a test installed another).
Registre& registre();
// Installs a store; returns the previous one. Passing nullptr restores the machine's file.
std::unique_ptr<Registre> setRegistre(std::unique_ptr<Registre> store);

}  // namespace orv
