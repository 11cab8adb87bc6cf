#include "session/basDB.h"

#include "platform/Prompts.h"
#include "session/basOrvaneDB.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

QString gBase;
engine::Workspace gWS;
engine::Database gDB;
bool gExclusif = false;
std::array<QString, 24> gTypesDAO;

void BaseInitialiser() {
    gWS = engine::DBEngine::Workspaces(0);
    gTypesDAO.fill(QString());
    gTypesDAO[1] = QStringLiteral("Booléen");
    gTypesDAO[2] = QStringLiteral("Octet");
    gTypesDAO[3] = QStringLiteral("Entier");
    gTypesDAO[4] = QStringLiteral("Long");
    gTypesDAO[5] = QStringLiteral("Monétaire");
    gTypesDAO[6] = QStringLiteral("Single");
    gTypesDAO[7] = QStringLiteral("Double");
    gTypesDAO[8] = QStringLiteral("Date");
    gTypesDAO[9] = QStringLiteral("Binaire");
    gTypesDAO[10] = QStringLiteral("Texte");
    gTypesDAO[11] = QStringLiteral("Long Binary");
    gTypesDAO[12] = QStringLiteral("Memo");
    gTypesDAO[15] = QStringLiteral("GUID");
    gTypesDAO[16] = QStringLiteral("Big integer");
    gTypesDAO[17] = QStringLiteral("Var Binary");
    gTypesDAO[18] = QStringLiteral("Caractère");
    gTypesDAO[19] = QStringLiteral("Numéric");
    gTypesDAO[20] = QStringLiteral("Décimal");
    gTypesDAO[21] = QStringLiteral("Float");
    gTypesDAO[22] = QStringLiteral("Time");
    gTypesDAO[23] = QStringLiteral("TimeStamp");
}

bool FichierExiste(const QString& path) {
    if (path.isEmpty()) return false;
    // A name that begins with "." is an ordinary file here: only what is not one (a folder, a
    // device, a pipe, a dangling link) or nothing at all counts as missing.
    return QFileInfo(path).isFile();
}

bool EstCheminMdb(const QString& path) { return path.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive); }

QString FichierVerrou(const QString& base) {
    if (!EstCheminMdb(base)) return {};
    return base.left(base.size() - 4) + QStringLiteral(".ldb");
}

bool EstTableSysteme(const QString& nom) { return nom.left(4).compare(QLatin1String("MSys"), Qt::CaseInsensitive) == 0; }

int BaseOuvrir() {
    int ligne = 0;
    try {
        ligne = 10;
        const bool demandeExclusive = gExclusif;
        ligne = 20;
        const QString verrou = FichierVerrou(gBase);
        ligne = 30;
        if (demandeExclusive && !verrou.isEmpty() && FichierExiste(verrou)) {
            ligne = 40;
            const QString question = gBase + vbCrLf + QStringLiteral("Cette base est ouverte par un autre utilisateur.") +
                                     vbCrLf + QStringLiteral("Vous ne pourrez donc pas modifier la structure de la base.") +
                                     vbCrLf + QStringLiteral("\tVoulez-vous continuer ?");
            ligne = 50;
            if (MsgBox(question, MsgButtons::YesNo, MsgIcon::None, kTitreProgramme, 0) == MsgResult::No) {
                ligne = 60;
                return kBaseRefus;
            }
            ligne = 70;
            gExclusif = false;
        }
        ligne = 110;
        gDB = gWS.OpenDatabase(gBase, gExclusif);
        ligne = 120;
        return kBaseOuverte;
    } catch (...) {
        const ErreurInfo erreur = ErreurCourante();
        gBase.clear();
        MessageErreur(erreur, MsgIcon::None, MsgButtons::OK, QStringLiteral("OrvaneDB : BaseOuvrir - ") + QString::number(ligne));
        return kBaseEchec;
    }
}

void BaseFermer() {
    if (gDB.isNull()) {
        MessageAfficher(QStringLiteral("Vous n'avez aucune base ouverte."));
        return;
    }
    // gDB is nothing afterwards even when the engine reports a failure while closing.
    engine::Database db = gDB;
    gDB = engine::Database();
    db.Close();
    MessageAfficher(QStringLiteral("Base de données ") + gBase + QStringLiteral(" fermée"));
}

}  // namespace orv
