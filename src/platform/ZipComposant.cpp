#include "platform/ZipComposant.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace orv {

namespace {

// Texts of the codes the component raises itself (the archive routines show their own texts).
const char* texteCode(int code) {
    switch (code) {
        case ZipComposant::DossierCibleAbsent: return "Le dossier de l'archive n'existe pas";
        case ZipComposant::FichierAbsent: return "Le fichier n'existe pas";
        case ZipComposant::LectureImpossible: return "Erreur de lecture";
        case ZipComposant::OperationImpossible: return "Aucune archive n'est nommée";
        default: return "";
    }
}

// libzip's error numbers in French (libzip's own texts are English).
QString texteLibzip(int ze) {
    switch (ze) {
        case ZIP_ER_OK: return QStringLiteral("Pas d'erreur");
        case ZIP_ER_MULTIDISK: return QStringLiteral("Les archives Zip en plusieurs volumes ne sont pas prises en charge");
        case ZIP_ER_RENAME: return QStringLiteral("Le fichier temporaire ne peut être renommé");
        case ZIP_ER_CLOSE: return QStringLiteral("La fermeture de l'archive a échoué");
        case ZIP_ER_SEEK: return QStringLiteral("Erreur de positionnement dans le fichier");
        case ZIP_ER_READ: return QStringLiteral("Erreur de lecture");
        case ZIP_ER_WRITE: return QStringLiteral("Erreur d'écriture");
        case ZIP_ER_CRC: return QStringLiteral("Erreur de contrôle (CRC)");
        case ZIP_ER_ZIPCLOSED: return QStringLiteral("L'archive de l'élément a été fermée");
        case ZIP_ER_NOENT: return QStringLiteral("Le fichier n'existe pas");
        case ZIP_ER_EXISTS: return QStringLiteral("Le fichier existe déjà");
        case ZIP_ER_OPEN: return QStringLiteral("Ouverture du fichier impossible");
        case ZIP_ER_TMPOPEN: return QStringLiteral("Création du fichier temporaire impossible");
        case ZIP_ER_ZLIB: return QStringLiteral("Erreur de compression (zlib)");
        case ZIP_ER_MEMORY: return QStringLiteral("Mémoire insuffisante");
        case ZIP_ER_CHANGED: return QStringLiteral("L'élément a été modifié");
        case ZIP_ER_COMPNOTSUPP: return QStringLiteral("Méthode de compression non prise en charge");
        case ZIP_ER_EOF: return QStringLiteral("Fin de fichier inattendue");
        case ZIP_ER_INVAL: return QStringLiteral("Argument non valide");
        case ZIP_ER_NOZIP: return QStringLiteral("Ce fichier n'est pas une archive Zip");
        case ZIP_ER_INTERNAL: return QStringLiteral("Erreur interne de la bibliothèque Zip");
        case ZIP_ER_INCONS: return QStringLiteral("L'archive Zip est incohérente");
        case ZIP_ER_REMOVE: return QStringLiteral("Suppression du fichier impossible");
        case ZIP_ER_DELETED: return QStringLiteral("L'élément a été supprimé");
        case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("Méthode de chiffrement non prise en charge");
        case ZIP_ER_RDONLY: return QStringLiteral("L'archive est en lecture seule");
        case ZIP_ER_NOPASSWD: return QStringLiteral("Aucun mot de passe n'a été donné");
        case ZIP_ER_WRONGPASSWD: return QStringLiteral("Mot de passe incorrect");
        case ZIP_ER_OPNOTSUPP: return QStringLiteral("Opération non prise en charge");
        case ZIP_ER_INUSE: return QStringLiteral("La ressource est encore utilisée");
        case ZIP_ER_TELL: return QStringLiteral("Erreur de lecture de la position dans le fichier");
        case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("Les données compressées ne sont pas valides");
        case ZIP_ER_CANCELLED: return QStringLiteral("Opération annulée");
        default: return QStringLiteral("Erreur de la bibliothèque Zip n° ") + QString::number(ze);
    }
}

// The system's error numbers that reach the archive's work, in French.
QString texteSysteme(int numero) {
    switch (numero) {
        case ENOENT: return QStringLiteral("fichier ou dossier introuvable");
        case EACCES:
        case EPERM: return QStringLiteral("accès refusé");
        case ENOSPC: return QStringLiteral("espace disque insuffisant");
        case EDQUOT: return QStringLiteral("quota disque dépassé");
        case EROFS: return QStringLiteral("disque en lecture seule");
        case EEXIST: return QStringLiteral("le fichier existe déjà");
        case EISDIR: return QStringLiteral("c'est un dossier");
        case ENOTDIR: return QStringLiteral("un élément du chemin n'est pas un dossier");
        case ENAMETOOLONG: return QStringLiteral("nom de fichier trop long");
        case EMFILE:
        case ENFILE: return QStringLiteral("trop de fichiers ouverts");
        case EFBIG: return QStringLiteral("fichier trop volumineux");
        case EIO: return QStringLiteral("erreur d'entrée-sortie");
        case ENOMEM: return QStringLiteral("mémoire insuffisante");
        case EBUSY: return QStringLiteral("ressource occupée");
        case EXDEV: return QStringLiteral("déplacement impossible d'un disque à l'autre");
        default: return QStringLiteral("erreur système n° ") + QString::number(numero);
    }
}

ZipEntree entreeDe(const zip_stat_t& st) {
    ZipEntree e;
    QString nom = QString::fromUtf8(st.name ? st.name : "");
    QString sansFin = nom;
    while (sansFin.endsWith(QLatin1Char('/'))) sansFin.chop(1);
    const int slash = sansFin.lastIndexOf(QLatin1Char('/'));
    e.nom = slash < 0 ? sansFin : sansFin.mid(slash + 1);
    e.dossier = slash < 0 ? QString() : sansFin.left(slash);
    e.taille = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    if (st.valid & ZIP_STAT_MTIME) {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        e.annee = t.date().year();
        e.mois = t.date().month();
        e.jour = t.date().day();
        e.heure = t.time().hour();
        e.minute = t.time().minute();
        e.seconde = t.time().second();
    }
    return e;
}

struct ErreurZip {
    zip_error_t e;
    ErreurZip() { zip_error_init(&e); }
    ~ErreurZip() { zip_error_fini(&e); }
};

}  // namespace

ZipComposant::ZipComposant(QObject* parent) : QObject(parent) {}
ZipComposant::~ZipComposant() = default;

void ZipComposant::setNomArchive(const QString& nom) {
    if (nom != nom_) Fermer();
    nom_ = nom;
}

QString ZipComposant::DossierTemporaire() const {
    if (nom_.isEmpty()) return {};
    return QFileInfo(nom_).absolutePath();
}

QString ZipComposant::NomStocke(const QString& chemin) const {
    QString nom = QDir::cleanPath(QDir::fromNativeSeparators(chemin));
    if (!UtiliserDossiers) return QFileInfo(nom).fileName();
    if (!Lecteur.isEmpty() && nom.startsWith(Lecteur, Qt::CaseInsensitive)) nom = nom.mid(Lecteur.size());
    while (nom.startsWith(QLatin1Char('/'))) nom.remove(0, 1);
    return nom;
}

int ZipComposant::CodeLibzip(int ze) {
    switch (ze) {
        case ZIP_ER_OK: return OK;
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_CRC:
        case ZIP_ER_EOF:
        case ZIP_ER_COMPRESSED_DATA: return ArchiveEndommagee;
        case ZIP_ER_COMPNOTSUPP: return MethodeAncienne;
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_TELL: return LectureImpossible;
        case ZIP_ER_OPEN: return OuvertureImpossible;
        case ZIP_ER_WRITE:
        case ZIP_ER_CLOSE: return EcritureImpossible;
        case ZIP_ER_CANCELLED: return ArretUtilisateur;
        case ZIP_ER_EXISTS: return FichierExisteDeja;
        case ZIP_ER_REMOVE: return SuppressionImpossible;
        case ZIP_ER_RENAME: return RenommageImpossible;
        case ZIP_ER_TMPOPEN: return TemporaireImpossible;
        case ZIP_ER_NOENT: return FichierAbsent;
        default: return AutreErreurBase + ze;
    }
}

int ZipComposant::echec(int code) { return echec(code, QString::fromUtf8(texteCode(code))); }

int ZipComposant::ouvrirArchive(int drapeaux, zip*& archive) {
    int ze = 0;
    archive = zip_open(QFile::encodeName(nom_).constData(), drapeaux, &ze);
    if (archive) return OK;
    zip_error_t e;
    zip_error_init_with_code(&e, ze);
    const int code = echecLibzip(&e);
    zip_error_fini(&e);
    return code;
}

int ZipComposant::echec(int code, const QString& texte) {
    derniereErreur_ = texte;
    return code;
}

int ZipComposant::echecLibzip(const zip_error* erreur) {
    zip_error_t copie;
    zip_error_init(&copie);
    zip_error_set(&copie, zip_error_code_zip(erreur), zip_error_code_system(erreur));
    const int ze = zip_error_code_zip(&copie);
    const int systeme = zip_error_code_system(&copie);
    // The text in French, with the system's reason when libzip gives one.
    QString texte = texteLibzip(ze);
    if (zip_error_system_type(&copie) == ZIP_ET_SYS && systeme != 0) texte += QStringLiteral(" : ") + texteSysteme(systeme);
    else if (zip_error_system_type(&copie) == ZIP_ET_ZLIB && systeme != 0) texte += QStringLiteral(" n° ") + QString::number(systeme);
    zip_error_fini(&copie);
    return echec(CodeLibzip(ze), texte);
}

int ZipComposant::reussite() {
    derniereErreur_.clear();
    return OK;
}

int ZipComposant::lireRepertoire(zip* archive) {
    entrees_.clear();
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    entrees_.reserve(size_t(std::max<zip_int64_t>(n, 0)));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0) return echecLibzip(zip_get_error(archive));
        entrees_.push_back(entreeDe(st));
    }
    return reussite();
}

int ZipComposant::Ouvrir() {
    entrees_.clear();
    if (nom_.isEmpty()) return echec(OperationImpossible);
    // An archive not written yet has an empty directory.
    if (!QFileInfo::exists(nom_)) return reussite();
    zip* archive = nullptr;
    if (const int code = ouvrirArchive(ZIP_RDONLY, archive); code != OK) return code;
    const int code = lireRepertoire(archive);
    zip_discard(archive);
    return code;
}

int ZipComposant::Creer() {
    if (nom_.isEmpty()) return echec(OperationImpossible);
    if (!QFileInfo(DossierTemporaire()).isDir())
        return echec(DossierCibleAbsent);
    creer_ = true;
    entrees_.clear();
    return reussite();
}

int ZipComposant::AjouterFichier(const QString& chemin) {
    if (nom_.isEmpty()) return echec(OperationImpossible);
    const QFileInfo fi(chemin);
    if (chemin.isEmpty() || !fi.exists() || !fi.isFile())
        return echec(FichierAbsent);
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return echec(LectureImpossible, f.errorString());
    const QString absolu = fi.absoluteFilePath();
    attente_.push_back({absolu, NomStocke(absolu)});
    return reussite();
}

int ZipComposant::Fermer() {
    attente_.clear();
    entrees_.clear();
    creer_ = false;
    return OK;
}

zip_source* ZipComposant::SourceFichier(zip* archive, const QString& chemin, zip_error* erreur) {
    zip_source_t* src = zip_source_file_create(QFile::encodeName(chemin).constData(), 0, -1, erreur);
    (void)archive;
    return src;
}

void ZipComposant::rappelProgression(zip*, double fraction, void* etat) {
    static_cast<ZipComposant*>(etat)->progression(fraction);
}

void ZipComposant::progression(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int pourcentage = int(fraction * 100.0 + 0.5);
    QString element;
    if (!elements_.isEmpty()) element = elements_.at(std::min(int(fraction * elements_.size()), int(elements_.size()) - 1));
    if (pourcentage == pourcentage_ && element == element_) return;
    pourcentage_ = pourcentage;
    element_ = element;
    emit Progression();
}

int ZipComposant::Traiter() {
    if (nom_.isEmpty()) return echec(OperationImpossible);
    if (attente_.empty()) {
        creer_ = false;
        return reussite();
    }
    const std::vector<EnAttente> travail = std::move(attente_);
    attente_.clear();
    const bool nouvelle = creer_;
    creer_ = false;
    if (!QFileInfo(DossierTemporaire()).isDir())
        return echec(DossierCibleAbsent);

    zip* archive = nullptr;
    if (const int code = ouvrirArchive(ZIP_CREATE | (nouvelle ? ZIP_TRUNCATE : 0), archive); code != OK) return code;
    // Anything that fails before the archive is written leaves the file on disk untouched.
    auto abandon = [&](const zip_error* erreur) {
        const int code = echecLibzip(erreur);
        zip_discard(archive);
        return code;
    };

    elements_.clear();
    for (zip_int64_t i = 0, n = zip_get_num_entries(archive, 0); i < n; ++i)
        elements_ << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    for (const EnAttente& f : travail) {
        ErreurZip e;
        zip_source_t* src = SourceFichier(archive, f.chemin, &e.e);
        if (!src) return abandon(&e.e);
        const QByteArray nom = f.nomStocke.toUtf8();
        const zip_int64_t index = zip_file_add(archive, nom.constData(), src,
                                               ZIP_FL_ENC_UTF_8 | (RemplacerExistant ? ZIP_FL_OVERWRITE : 0));
        if (index < 0) {
            zip_source_free(src);
            return abandon(zip_get_error(archive));
        }
        const zip_int32_t methode = StockerSansCompression ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        const zip_uint32_t niveau = StockerSansCompression ? 0 : zip_uint32_t(std::clamp(NiveauCompression, 1, 9));
        if (zip_set_file_compression(archive, zip_uint64_t(index), methode, niveau) != 0)
            return abandon(zip_get_error(archive));
        if (index < elements_.size()) elements_[int(index)] = f.chemin;
        else elements_ << f.chemin;
    }

    pourcentage_ = -1;
    element_.clear();
    zip_register_progress_callback_with_state(archive, 0.01, &ZipComposant::rappelProgression, nullptr, this);
    if (zip_close(archive) != 0) {
        // libzip removed its temporary file; the archive keeps its previous contents.
        const int code = abandon(zip_get_error(archive));
        elements_.clear();
        return code;
    }
    progression(1.0);
    elements_.clear();

    if (VerifierApresEcriture) {
        const int code = verifier();
        if (code != OK) return code;
    }
    return Ouvrir();
}

int ZipComposant::verifier() {
    zip* archive = nullptr;
    if (const int code = ouvrirArchive(ZIP_RDONLY | ZIP_CHECKCONS, archive); code != OK) return code;
    std::unique_ptr<zip, decltype(&zip_discard)> garde(archive, &zip_discard);
    std::vector<char> tampon(1 << 16);
    for (zip_int64_t i = 0, n = zip_get_num_entries(archive, 0); i < n; ++i) {
        zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!f) return echecLibzip(zip_get_error(archive));
        zip_int64_t lu;
        while ((lu = zip_fread(f, tampon.data(), tampon.size())) > 0) {
        }
        if (lu < 0) {
            const int code = echecLibzip(zip_file_get_error(f));
            zip_fclose(f);
            return code;
        }
        zip_fclose(f);
    }
    return reussite();
}

}  // namespace orv
