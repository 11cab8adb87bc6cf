#include "structure/basStructureFichier.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"
#include "structure/FichierStructure.h"

#include <algorithm>

namespace orv {

QString gFichierStructure;

namespace {

const QString kExtension = QStringLiteral(".str");

// The text after the last folder separator of a path.
QString PartieNom(const QString& chemin) {
    const qsizetype separateur = std::max(chemin.lastIndexOf(QLatin1Char('/')), chemin.lastIndexOf(QLatin1Char('\\')));
    return chemin.mid(separateur + 1);
}

}  // namespace

QString StructureProposition(const QString& cheminBase) {
    QString nom = PartieNom(cheminBase);
    if (nom.size() > 4) nom.chop(4);
    else if (nom.compare(QLatin1String(".mdb"), Qt::CaseInsensitive) == 0) nom.clear();
    return QStringLiteral("DAO") + nom;
}

void StructureNommer() {
    FileRequest demande;
    demande.kind = FileRequest::Kind::Save;
    demande.title = QStringLiteral("Enregistrer sous");
    demande.directory = programFolder();
    demande.fileName = StructureProposition(gDB.Name());
    demande.filter = QStringLiteral("Fichiers de structures|DAO*.str|Tous les fichiers|*.*");
    demande.mustExist = false;
    demande.confirmOverwrite = false;
    const QString choix = prompts().file(demande);
    if (choix.isEmpty()) {
        gFichierStructure.clear();
        return;
    }
    // Whatever folder the user browsed to, the file goes into the program folder.
    QString nom = PartieNom(choix);
    if (!nom.endsWith(kExtension)) nom += kExtension;
    gFichierStructure = nom;
}

void StructureEcrire() {
    const QString avant = gFichierStructure;
    StructureNommer();
    if (gFichierStructure.isEmpty()) return;
    QStringList omis;
    try {
        omis = FichierStructureEcrire(gDB, programPath(gFichierStructure));
    } catch (...) {
        gFichierStructure = avant;
        MessageErreur(ErreurCourante(), MsgIcon::None, MsgButtons::OK, QStringLiteral("Fichier de structure"));
        return;
    }
    QString message = QStringLiteral("Fichier généré");
    // What the file could not hold is said, every item of it.
    if (!omis.isEmpty())
        message += vbCrLf + vbCrLf + QStringLiteral("Éléments non écrits (le fichier de structure ne peut pas les contenir) :") + vbCrLf +
                   omis.join(vbCrLf);
    MsgBox(message);
}

}  // namespace orv
