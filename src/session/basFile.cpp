#include "session/basFile.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"

#include <QStringList>

namespace orv {

frmFile::frmFile() : Form(QStringLiteral("frmFile"), Kind::Hidden) { setCaption(QStringLiteral("Form2")); }

frmFile::~frmFile() = default;

void frmFile::CreateControls(QWidget*) {
    dialogue_ = std::make_unique<CommonDialog>();
    CommonDialog1 = dialogue_.get();
}

void frmFile::ReleaseControls() {
    CommonDialog1 = nullptr;
    dialogue_.reset();
}

namespace {

// The filter entry of a key; fills an empty folder for "doc".
QString EntreeFiltre(const QString& cle, QString& Dossier) {
    if (cle == QLatin1String("doc")) {
        if (Dossier.isEmpty()) Dossier = programPath(QStringLiteral("Documents"));
        return QStringLiteral("Documents Word (*.doc)|*.doc");
    }
    if (cle == QLatin1String("xls")) return QStringLiteral("Tableaux Excel (*.xls)|*.xls");
    if (cle == QLatin1String("wps")) return QStringLiteral("Documents Works (*.wps)|*.wps");
    if (cle == QLatin1String("csv") || cle == QLatin1String("txt")) return QStringLiteral("Fichiers texte (*.txt;*.csv)|*.txt;*.csv");
    if (cle == QLatin1String("lst")) return QStringLiteral("Import Zelmora (*.lst;*.txt)|*.lst;*.txt");
    if (cle == QLatin1String("img")) return QStringLiteral("Images (*.bmp;*.jpg)|*.bmp;*.jpg");
    MsgBox(QStringLiteral("Fonction 'FichierSelection' : Pattern non trouvé"));
    return QStringLiteral("Fichiers ") + cle + QStringLiteral("(*.") + cle + QStringLiteral(")|*.") + cle;
}

}  // namespace

QString FichierSelection(const QString& Pattern, QString& Dossier, QString& Titre) {
    try {
        QStringList entrees;
        for (const QString& cle : Pattern.split(QLatin1Char('|'))) entrees << EntreeFiltre(cle, Dossier);
        if (Dossier.isEmpty()) Dossier = programFolder();
        frmFile& f = Default<frmFile>();
        f.Load();
        CommonDialog& dialogue = *f.CommonDialog1;
        dialogue.Flags = CommonDialog::cdlOFNLongNames | CommonDialog::cdlOFNFileMustExist;
        dialogue.CancelError = true;
        dialogue.InitDir = Dossier;
        dialogue.DialogTitle = Titre;
        dialogue.Filter = entrees.join(QLatin1Char('|')) + QStringLiteral("|Tous les fichiers (*.*)|*.*");
        dialogue.ShowOpen();
        return dialogue.FileName;
    } catch (...) {
        // Cancel and every failure end here, without a message.
        return {};
    }
}

}  // namespace orv
