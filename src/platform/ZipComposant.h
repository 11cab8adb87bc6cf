#pragma once
// The zip component: a small archive object on libzip. The archive is named first; "open" reads
// its directory, "create" starts a new archive, "add file" queues a file and "process" writes the
// queued files into the archive in one go (libzip writes a temporary file beside the archive and
// renames it over the archive only when everything was written, so a failed processing leaves the
// previous archive as it was). Every operation that can fail returns a code, 0 for success; the
// codes are those the archive routines turn into messages.

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

struct zip;
struct zip_source;
struct zip_error;

namespace orv {

// One entry of the archive's directory.
struct ZipEntree {
    QString nom;      // the entry's name (without its folder)
    QString dossier;  // the folder stored with it ("" when none)
    quint64 taille = 0;  // uncompressed size in bytes
    int annee = 0, mois = 0, jour = 0, heure = 0, minute = 0, seconde = 0;  // modification time
};

class ZipComposant : public QObject {
    Q_OBJECT
public:
    // Return codes of the component.
    enum Code : int {
        OK = 0,
        ArchiveEndommagee = 1,
        MethodeAncienne = 2,
        LectureImpossible = 3,
        OuvertureImpossible = 4,
        EcritureImpossible = 5,
        CreationImpossible = 6,
        ArretUtilisateur = 8,
        FichierExisteDeja = 9,
        SuppressionImpossible = 10,
        RenommageImpossible = 11,
        TemporaireImpossible = 12,
        DossierCibleAbsent = 13,
        FichierAbsent = 16,
        OperationImpossible = 17,
        // libzip errors without a code of their own: this base plus libzip's error number.
        AutreErreurBase = 1000,
    };

    explicit ZipComposant(QObject* parent = nullptr);
    ~ZipComposant() override;

    // Stored settings (set once, where the component is placed).
    bool RemplacerExistant = true;  // a file added under an entry's name replaces the entry
    bool UtiliserDossiers = true;   // entries keep the folder of the file added
    int NiveauCompression = 6;      // deflate level, 1 to 9

    // Options given before each compression.
    bool StockerSansCompression = false;  // store the files as they are instead of deflating them
    bool VerifierApresEcriture = false;   // read the written archive back and check every entry
    QString Lecteur;  // drive prefix taken off the stored names ("C:"); "" where paths have none

    // The archive's full path.
    QString NomArchive() const { return nom_; }
    void setNomArchive(const QString& nom);

    // Reads the directory of the named archive (a missing archive reads as empty).
    int Ouvrir();
    // Starts a new, empty archive under the name; it is written by the next processing.
    int Creer();
    // Queues a file (full path) for the next processing.
    int AjouterFichier(const QString& chemin);
    // Writes the queued files into the archive, reporting progress; nothing queued does nothing.
    int Traiter();
    // Forgets the directory read and the queued work.
    int Fermer();

    int NombreEntrees() const { return int(entrees_.size()); }
    const ZipEntree& Entree(int index) const { return entrees_.at(size_t(index)); }

    // During a processing: the percentage done (0 to 100) and the item being written.
    int Pourcentage() const { return pourcentage_; }
    QString ElementCourant() const { return element_; }

    // The folder where the temporary file is written ("" while no archive is named).
    QString DossierTemporaire() const;
    // The component's own text for its last error, in French ("" after a success).
    QString DerniereErreur() const { return derniereErreur_; }

    // The name under which a file is stored: its path without the drive and the leading "/",
    // or its bare name when folder names are not kept.
    QString NomStocke(const QString& chemin) const;

    // The component's code for a libzip error number.
    static int CodeLibzip(int zipError);

signals:
    // Progress of a processing: read Pourcentage() and ElementCourant().
    void Progression();

protected:
    // The data source of a queued file; tests replace it to inject faults. Returns nullptr with
    // `erreur` set on failure.
    virtual zip_source* SourceFichier(zip* archive, const QString& chemin, zip_error* erreur);

private:
    struct EnAttente {
        QString chemin;
        QString nomStocke;
    };

    int echec(int code);
    int echec(int code, const QString& texte);
    // Opens the named archive with libzip's flags; the code of the failure, if any.
    int ouvrirArchive(int drapeaux, zip*& archive);
    int echecLibzip(const zip_error* erreur);
    int reussite();
    int lireRepertoire(zip* archive);
    int verifier();
    void progression(double fraction);
    static void rappelProgression(zip* archive, double fraction, void* etat);

    QString nom_;
    bool creer_ = false;
    std::vector<EnAttente> attente_;
    std::vector<ZipEntree> entrees_;
    QStringList elements_;  // what each entry of the archive being written is, by index
    int pourcentage_ = 0;
    QString element_;
    QString derniereErreur_;
};

}  // namespace orv
