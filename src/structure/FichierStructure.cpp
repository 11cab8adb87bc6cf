#include "structure/FichierStructure.h"

#include "platform/Prompts.h"
#include "platform/Windows1252.h"
#include "structure/basStructure.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace orv {

namespace {

const QString kSource = QStringLiteral("OrvaneDB");
constexpr char kFinDeLigne[] = "\r\n";

// The errors of the files, with the numbers and texts of the program's run-time errors.
[[noreturn]] void Erreur(int numero, const QString& texte) { throw engine::EngineError(numero, texte, kSource); }
[[noreturn]] void IndiceHorsLimites() { Erreur(9, QStringLiteral("L'indice n'appartient pas à la sélection")); }
[[noreturn]] void FichierIntrouvable(const QString& chemin) {
    Erreur(53, QStringLiteral("Fichier introuvable (") + QDir::toNativeSeparators(chemin) + QLatin1Char(')'));
}
[[noreturn]] void FinDeFichier() { Erreur(62, QStringLiteral("Lecture au-delà de la fin du fichier")); }
[[noreturn]] void AccesRefuse(const QString& chemin) {
    Erreur(75, QStringLiteral("Erreur d'accès au chemin/fichier (") + QDir::toNativeSeparators(chemin) + QLatin1Char(')'));
}
[[noreturn]] void DisquePlein(const QString& chemin) {
    Erreur(61, QStringLiteral("Disque plein (") + QDir::toNativeSeparators(chemin) + QLatin1Char(')'));
}

// How a refused character is named in the message.
QString CaractereNomme(const QString& c) {
    if (c == QLatin1String("\r") || c == QLatin1String("\n")) return QStringLiteral("un retour à la ligne");
    return QStringLiteral("le caractère « ") + c + QStringLiteral(" »");
}

// One line of the file, built value by value: each value is checked and converted on its own, so
// that a value the format cannot hold names itself. Such a line is not written: its place and the
// reason go to the list of what was left out.
class LigneEcrite {
public:
    // `lieu`: where the line is, for the list ("Table : Clients", "Champ : Code").
    LigneEcrite(Windows1252& codage, QStringList lieu) : codage_(codage), lieu_(std::move(lieu)) {}

    // The tag, then the values.
    LigneEcrite& Balise(const QString& balise) {
        octets_ += balise.toLatin1();
        premiere_ = true;
        return *this;
    }
    // Refuses a value holding a line break or one of `interdits` (characters that a reader would
    // take for a separator there); `quoi` names the value in the reason ("Le nom").
    LigneEcrite& Verifier(const QString& valeur, const QString& quoi, const QString& interdits = {}) {
        if (!raison_.isEmpty()) return *this;
        for (const QChar c : valeur) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || interdits.contains(c)) {
                Refuser(quoi, QString(c));
                break;
            }
        }
        return *this;
    }
    // A value, checked, then converted to the code page.
    LigneEcrite& Valeur(const QString& valeur, const QString& quoi, const QString& interdits = {}) {
        Verifier(valeur, quoi, interdits);
        if (!raison_.isEmpty()) return *this;
        QString refuse;
        const auto octets = codage_.encode(valeur, &refuse);
        if (!octets) {
            Refuser(quoi, refuse);
            return *this;
        }
        Separer();
        octets_ += *octets;
        return *this;
    }
    LigneEcrite& Nombre(qint64 n) {
        Separer();
        octets_ += QByteArray::number(n);
        return *this;
    }
    LigneEcrite& Booleen(bool b) {
        Separer();
        octets_ += b ? "Vrai" : "Faux";
        return *this;
    }
    // Puts the line into `sortie`; true when written. A line holding a value the format cannot
    // hold is not written: its place and why go to `omis`.
    bool Fin(QByteArray& sortie, QStringList& omis) {
        if (!raison_.isEmpty()) {
            omis << lieu_.join(QStringLiteral(" - ")) + QStringLiteral(" - ") + raison_;
            return false;
        }
        sortie += octets_;
        sortie += kFinDeLigne;
        return true;
    }

private:
    void Separer() {
        if (!premiere_) octets_ += ';';
        premiere_ = false;
    }
    void Refuser(const QString& quoi, const QString& caractere) {
        if (raison_.isEmpty()) raison_ = quoi + QStringLiteral(" contient ") + CaractereNomme(caractere);
    }

    Windows1252& codage_;
    QStringList lieu_;
    QByteArray octets_;
    QString raison_;
    bool premiere_ = true;
};

}  // namespace

GenreLigne GenreDe(const QString& ligne) {
    const QStringView balise = QStringView(ligne).left(7);
    if (balise == kBaliseTable) return GenreLigne::Table;
    if (balise == kBaliseChamp) return GenreLigne::Champ;
    if (balise == kBaliseIndex) return GenreLigne::Index;
    if (balise == kBaliseFin) return GenreLigne::Fin;
    return GenreLigne::Autre;
}

QString ContenuDe(const QString& ligne) { return ligne.mid(7); }

Valeurs::Valeurs(const QString& ligne) {
    const QString contenu = ContenuDe(ligne);
    // An empty payload holds no value at all.
    if (!contenu.isEmpty()) valeurs_ = contenu.split(QLatin1Char(';'));
}

const QString& Valeurs::operator[](int i) const {
    if (i < 0 || i >= valeurs_.size()) IndiceHorsLimites();
    return valeurs_[i];
}

QString PremiereValeur(const QString& ligne) {
    const QStringView contenu = QStringView(ligne).mid(7);  // the payload, as ContenuDe gives it
    if (contenu.isEmpty()) IndiceHorsLimites();
    const qsizetype fin = contenu.indexOf(QLatin1Char(';'));
    return (fin < 0 ? contenu : contenu.left(fin)).toString();
}

QString ChampsIndexLus(const QString& valeur) {
    QString champs = valeur;
    return champs.replace(QChar(0x00A4), QLatin1Char(';'));
}

ChampLu::ChampLu(const QString& ligne) {
    const Valeurs v(ligne);
    nom = v[0];
    type = VersEntier(v[1]);
    taille = v[2];
    defaut = v[3];
}

IndexLu::IndexLu(const QString& ligne) {
    const Valeurs v(ligne);
    nom = v[0];
    champs = ChampsIndexLus(v[1]);
    primaire = VersBooleen(v[2]);
    unique = VersBooleen(v[3]);
}

bool IndexLu::Ajouter(engine::TableDef& td) const { return IndexAjouter(td, nom, champs, primaire, QVariant(unique)); }

engine::TableDef TableNommee(const engine::Collection<engine::TableDef>& tables, const QString& nom) {
    try {
        return tables.Item(nom);
    } catch (const engine::EngineError& e) {
        if (e.number() != 3265) throw;
        return {};
    }
}

void TableEnCours::Table(const QString& nom) {
    Terminer();
    courante_ = TableNommee(db_.TableDefs(), nom);
    if (courante_.isNull()) {
        courante_ = db_.CreateTableDef(nom);
        nouvelle_ = courante_;
    }
}

void TableEnCours::Terminer() {
    if (nouvelle_.isNull()) return;
    db_.TableDefs().Append(nouvelle_);
    nouvelle_ = engine::TableDef();
}

ChampsEnAttente::ChampsEnAttente(TableEnCours& table, Ajoute ajoute, Refuse refuse)
    : table_(table), ajoute_(std::move(ajoute)), refuse_(std::move(refuse)) {}

bool ChampsEnAttente::Lire(const QString& ligne, const std::function<QVariant(const ChampLu&)>& taille) {
    QVariant t;
    try {
        ChampLu lu(ligne);
        t = taille(lu);
        lus_.push_back(std::move(lu));
        tailles_.push_back(std::move(t));
    } catch (...) {
        // The fields before this line are in the table first, as when appended one by one.
        if (!Appliquer()) return false;
        throw;
    }
    return true;
}

bool ChampsEnAttente::Appliquer() {
    const std::vector<ChampLu> lus = std::move(lus_);
    const std::vector<QVariant> tailles = std::move(tailles_);
    lus_.clear();
    tailles_.clear();
    std::vector<ChampDemande> demandes;
    demandes.reserve(lus.size());
    for (size_t k = 0; k < lus.size(); ++k) demandes.push_back({lus[k].nom, lus[k].type, tailles[k], QVariant(lus[k].defaut)});
    for (size_t k = 0; k < demandes.size();) {
        const size_t ajoutes = size_t(ChampsAjouter(table_.Courante(), std::span<const ChampDemande>(demandes).subspan(k)));
        for (const size_t fin = k + ajoutes; k < fin; ++k) ajoute_(lus[k]);
        if (ajoutes > 0) continue;
        // Refused, its failure in gErreurStructure.
        if (!refuse_(lus[k])) return false;
        ++k;
    }
    return true;
}

// --- reading -------------------------------------------------------------------------------------

LecteurStructure::LecteurStructure(const QString& chemin) : fichier_(chemin), codage_(std::make_unique<Windows1252>()) {
    if (!QFileInfo::exists(chemin)) FichierIntrouvable(chemin);
    if (!fichier_.open(QIODevice::ReadOnly)) AccesRefuse(chemin);
    if (!Lire(premiere_)) FinDeFichier();
}

LecteurStructure::~LecteurStructure() = default;

bool LecteurStructure::Lire(QString& ligne) {
    if (!fichier_.isOpen() || fichier_.atEnd()) return false;
    QByteArray octets = fichier_.readLine();
    if (octets.isEmpty() && fichier_.error() != QFileDevice::NoError) AccesRefuse(fichier_.fileName());
    if (octets.endsWith('\n')) octets.chop(1);
    if (octets.endsWith('\r')) octets.chop(1);
    ligne = codage_->decode(octets);
    return true;
}

GenreLigne LecteurStructure::Suivante() {
    if (!Lire(ligne_)) FinDeFichier();
    return GenreDe(ligne_);
}

void LecteurStructure::Fermer() { fichier_.close(); }

// --- writing -------------------------------------------------------------------------------------

QStringList FichierStructureEcrire(const engine::Database& db, const QString& chemin) {
    Windows1252 codage;
    QByteArray sortie;
    QStringList omis;
    const QString leNom = QStringLiteral("Le nom");
    const QString pointVirgule = QStringLiteral(";");

    // The base line: the database's file name; a name the format cannot hold leaves the line
    // without it (a generation from the file then asks for a name it can use).
    const QString nomBase = QFileInfo(db.Name()).fileName();
    if (!LigneEcrite(codage, {QStringLiteral("Base : ") + nomBase}).Balise(kBaliseBase).Valeur(nomBase, leNom).Fin(sortie, omis))
        LigneEcrite(codage, {}).Balise(kBaliseBase).Fin(sortie, omis);

    for (const engine::TableDef td : db.TableDefs()) {
        // Only the local tables: linked and system tables have attributes.
        if (td.Attributes() != 0) continue;
        const QString table = QStringLiteral("Table : ") + td.Name();
        // A table whose name the file cannot hold is left out with its fields and indexes.
        if (!LigneEcrite(codage, {table}).Balise(kBaliseTable).Valeur(td.Name(), leNom).Fin(sortie, omis)) continue;
        for (const engine::Field f : td.Fields()) {
            LigneEcrite(codage, {table, QStringLiteral("Champ : ") + f.Name()})
                .Balise(kBaliseChamp)
                .Valeur(f.Name(), leNom, pointVirgule)
                .Nombre(f.Type())
                .Nombre(f.Size())
                .Valeur(f.DefaultValue(), QStringLiteral("La valeur par défaut"), pointVirgule)
                .Booleen(f.Required())
                .Booleen(f.AllowZeroLength())
                .Nombre(f.Attributes())
                .Fin(sortie, omis);
        }
        for (const engine::Index i : td.Indexes()) {
            const QString laListe = QStringLiteral("La liste des champs");
            // Readers turn every "¤" of the list into ";".
            QString champs = i.Fields();
            LigneEcrite(codage, {table, QStringLiteral("Index : ") + i.Name()})
                .Balise(kBaliseIndex)
                .Valeur(i.Name(), leNom, pointVirgule)
                .Verifier(champs, laListe, QString(QChar(0x00A4)))
                .Valeur(champs.replace(QLatin1Char(';'), QChar(0x00A4)), laListe)
                .Booleen(i.Primary())
                .Booleen(i.Unique())
                .Fin(sortie, omis);
        }
    }
    sortie += kBaliseFin.toLatin1();
    sortie += kFinDeLigne;

    // A complete file or nothing: the temporary file replaces the old one only when committed.
    QSaveFile fichier(chemin);
    fichier.setDirectWriteFallback(false);
    if (QFileInfo(chemin).isDir() || !fichier.open(QIODevice::WriteOnly)) AccesRefuse(chemin);
    // A write that does not go through is the disk's (full, or the file grown past what the
    // system allows); a file that cannot take its name is an access error. The buffer is emptied
    // first: a commit does not look at what its own flush says, and would put a cut file in place.
    if (fichier.write(sortie) != sortie.size() || !fichier.flush()) {
        fichier.cancelWriting();
        DisquePlein(chemin);
    }
    if (!fichier.commit()) {
        if (fichier.error() == QFileDevice::WriteError) DisquePlein(chemin);
        AccesRefuse(chemin);
    }
    return omis;
}

}  // namespace orv
