#include "archive/basSOS.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTreeWidget>

namespace orv {

QPointer<ZipComposant> gZip;
QPointer<QTreeWidget> gListeZip;
QString gFichierZip;
QString gDossierBase;

namespace {

int& occupation() {
    static int n = 0;
    return n;
}

// Marks the archive busy for as long as it lives.
struct Occupation {
    Occupation() { ++occupation(); }
    ~Occupation() { --occupation(); }
    Occupation(const Occupation&) = delete;
    Occupation& operator=(const Occupation&) = delete;
};

// The component in use: the window's, or one of the module's own when no window is loaded.
ZipComposant& composant() {
    if (gZip) return *gZip;
    static ZipComposant* propre = new ZipComposant();
    return *propre;
}

// Lets pending window events run (repaints, timers), without user input: a click or a key
// cannot start another operation on the archive in the middle of this one.
void evenementsTraiter() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

std::function<QString()>& sourceBase() {
    static std::function<QString()> s;
    return s;
}

QString deuxChiffres(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

bool ZipOccupe() { return occupation() > 0; }

QString TailleFormater(quint64 octets) {
    // Kilobytes rounded to the nearest whole number, halves to the even neighbour.
    quint64 ko = octets / 1024;
    const quint64 reste = octets % 1024;
    if (reste > 512 || (reste == 512 && (ko & 1))) ++ko;
    const QString chiffres = QString::number(ko);
    QString groupe;
    for (int i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) groupe += QLatin1Char(' ');
        groupe += chiffres[i];
    }
    return groupe + QStringLiteral("Ko");
}

QString DateFormater(const ZipEntree& e) {
    return deuxChiffres(e.jour) + QLatin1Char('/') + deuxChiffres(e.mois) + QLatin1Char('/') + deuxChiffres(e.annee) +
           QStringLiteral("  ") + deuxChiffres(e.heure) + QLatin1Char(':') + deuxChiffres(e.minute) + QLatin1Char(':') +
           deuxChiffres(e.seconde);
}

QString LecteurDe(const QString& chemin) {
    if (chemin.size() >= 2 && chemin[1] == QLatin1Char(':') && chemin[0].isLetter()) return chemin.left(2);
    return {};
}

QString DossierAssistance() { return programPath(QStringLiteral("Assistance")); }
QString CheminArchiveSOS() { return DossierAssistance() + QStringLiteral("/EnvoiOrvane.zip"); }

void setSourceBase(std::function<QString()> source) { sourceBase() = std::move(source); }
QString BaseSelectionnee() { return sourceBase() ? sourceBase()() : QString(); }

void FichierZipDefinir(const QString& nom) {
    if (!gFichierZip.isEmpty()) ZipFermer();
    gFichierZip = nom;
    composant().setNomArchive(nom);
    if (!nom.isEmpty() && QFileInfo::exists(nom)) ZipLister();
}

QString FichierZipLire() { return gFichierZip; }

void ZipFermer() {
    if (gFichierZip.isEmpty()) return;
    composant().Fermer();
    if (gListeZip) gListeZip->clear();
}

void ZipLister() {
    Occupation occupe;
    ZipComposant& zip = composant();
    zip.setNomArchive(gFichierZip);
    ZipErreur(zip.Ouvrir());
    if (gListeZip) gListeZip->clear();
    for (int i = 0; i < zip.NombreEntrees() && gListeZip; ++i) {
        const ZipEntree& e = zip.Entree(i);
        auto* item = new QTreeWidgetItem(gListeZip.data());
        item->setText(0, e.nom);
        item->setText(1, TailleFormater(e.taille));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, DateFormater(e));
        item->setText(3, e.dossier);
        evenementsTraiter();
    }
}

bool ZipCompresser(const QString& fichier) {
    if (gFichierZip.isEmpty()) {
        MsgBox(QStringLiteral("Le nom du fichier de sauvegarde n'est pas renseigné !"));
        return false;
    }
    Occupation occupe;
    ZipComposant& zip = composant();
    zip.setNomArchive(gFichierZip);
    // Success needs every step: the archive created when missing, the file added, the archive
    // written. A failed step is reported and the next ones still run.
    bool reussi = true;
    if (!QFileInfo::exists(gFichierZip)) reussi = !ZipErreur(zip.Creer()) && reussi;
    zip.StockerSansCompression = false;
    zip.VerifierApresEcriture = false;
    zip.Lecteur = LecteurDe(gDossierBase);
    reussi = !ZipErreur(zip.AjouterFichier(gDossierBase + fichier)) && reussi;
    reussi = !ZipErreur(zip.Traiter()) && reussi;
    ZipErreur(zip.Fermer());
    ZipLister();
    return reussi;
}

bool ZipErreur(int code) {
    if (code == 0) return false;
    ZipComposant& zip = composant();
    const QString dossier = zip.DossierTemporaire();
    const QString lieu = dossier.isEmpty() ? QString() : QStringLiteral("dans le dossier '") + dossier + QStringLiteral("' ");
    QString texte;
    switch (code) {
        case 1: texte = QStringLiteral("La structure du fichier Zip est endommagée !"); break;
        case 2: texte = QStringLiteral("Ce fichier utilise une méthode ancienne de compression !"); break;
        case 3: texte = QStringLiteral("Lecture de fichier impossible !"); break;
        case 4: texte = QStringLiteral("Ouverture de fichier impossible !"); break;
        case 5: texte = QStringLiteral("Écriture de fichier impossible !"); break;
        case 6: texte = QStringLiteral("Création de fichier impossible !"); break;
        case 7: texte = QStringLiteral("Erreur dans l'événement Progress !"); break;
        case 8: texte = QStringLiteral("Arrêt utilisateur !"); break;
        case 9: texte = QStringLiteral("Le fichier existe déjà"); break;
        case 10: texte = QStringLiteral("Suppression de l'ancien fichier impossible !"); break;
        case 11: texte = QStringLiteral("Le fichier temporaire ") + lieu + QStringLiteral("ne peut être renommé !"); break;
        case 12: texte = QStringLiteral("Création du fichier temporaire impossible ") + lieu + QStringLiteral("!"); break;
        case 13: texte = QStringLiteral("Le dossier cible n'existe pas !"); break;
        case 14: texte = QStringLiteral("Ouverture du fichier temporaire impossible !"); break;
        case 15:
            texte = QStringLiteral("Ce volume est le premier du jeu de sauvegarde.") + vbCrLf +
                    QStringLiteral("Veuillez insérer le dernier volume !");
            break;
        case 16: texte = QStringLiteral("Le fichier n'existe pas !"); break;
        case 17: texte = QStringLiteral("Opération impossible !"); break;
        case 18: texte = QStringLiteral("Nom de dossier incomplet !"); break;
        case 101: texte = QStringLiteral("Erreur de lecture depuis le web !"); break;
        case 102: texte = QStringLiteral("Le serveur web ne supporte pas les requêtes incomplètes !"); break;
        case 103: texte = QStringLiteral("Un fichier multivolume ne peut être accéder à distance !"); break;
        default: texte = zip.DerniereErreur(); break;
    }
    MsgBox(QStringLiteral("Erreur %1 : ").arg(code) + texte, MsgButtons::OK, MsgIcon::None, QStringLiteral("ZIP"));
    return true;
}

void CompressionTerminee() {}

}  // namespace orv
