#include "engine/Errors.h"

#include <vector>

namespace engine {

namespace {

struct Entry {
    Err kind;
    int number;
    const char* text;
};

// Every number and description of the engine. %1, %2 are filled by the caller.
constexpr Entry kErrors[] = {
    {Err::Generic, 3000, "Erreur du moteur de base de données : %1"},
    {Err::InvalidArgument, 3001, "Argument non valide."},
    {Err::NoTransaction, 3034, "Vous avez essayé de valider ou d'annuler une transaction sans l'avoir commencée."},
    {Err::RefusedInTransaction, 3246,
     "Opération non autorisée dans une transaction : validez ou annulez la transaction en cours, puis recommencez."},
    {Err::UpdateWithoutEdit, 3020, "Update ou CancelUpdate sans AddNew ni Edit."},
    {Err::NoCurrentRecord, 3021, "Aucun enregistrement en cours."},
    {Err::Duplicate, 3022,
     "Les modifications n'ont pas été effectuées car elles créeraient des doublons dans un index unique ou une clé "
     "primaire. Modifiez les données du ou des champs concernés, ou retirez l'index."},
    {Err::FileNotFound, 3024, "Le fichier « %1 » est introuvable."},
    {Err::DiskFull, 3026, "Espace disque insuffisant."},
    {Err::ReadOnly, 3027, "Mise à jour impossible : la base de données ou l'objet est en lecture seule."},
    {Err::TableExists, 3010, "La table « %1 » existe déjà."},
    {Err::ObjectNotFound, 3011, "L'objet « %1 » est introuvable. Vérifiez que l'objet existe et que son nom est correctement écrit."},
    {Err::ObjectExists, 3012, "L'objet « %1 » existe déjà."},
    {Err::DiskError, 3043, "Erreur de disque ou de réseau."},
    {Err::InvalidPath, 3044,
     "« %1 » n'est pas un chemin d'accès correct. Vérifiez que le chemin est bien écrit et que le dossier existe."},
    {Err::InUseExclusive, 3045,
     "Impossible d'utiliser « %1 » : le fichier est déjà ouvert en mode exclusif par un autre utilisateur."},
    {Err::InUseShared, 3045,
     "Impossible d'ouvrir « %1 » en mode exclusif : le fichier est déjà utilisé par un autre utilisateur."},
    {Err::Damaged, 3049,
     "Impossible d'ouvrir « %1 » : le fichier est endommagé ou incomplet. Reprenez une copie de sauvegarde de la base."},
    {Err::ForeignJournal, 3049,
     "Impossible d'ouvrir « %1 » : le journal « %1-journal » trouvé à côté du fichier est le journal d'une autre base "
     "(ou d'une autre copie de cette base). Le fichier n'a pas été modifié. Retirez ce journal, ou remettez-le à côté "
     "de la base à laquelle il appartient."},
    {Err::DamagedNoPath, 3049, "La base de données est endommagée : l'opération ne peut pas se poursuivre."},
    {Err::CannotOpen, 3051,
     "Impossible d'ouvrir le fichier « %1 » : il est en lecture seule, ou vous n'avez pas les droits nécessaires sur "
     "le fichier ou sur son dossier."},
    {Err::LinkedTableOperation, 3057, "Opération impossible sur une table liée : modifiez la table dans sa base d'origine."},
    {Err::SelectInExecute, 3065,
     "Impossible d'exécuter une requête Sélection : Execute ne lance que les requêtes action (UPDATE, DELETE, INSERT, "
     "SELECT ... INTO). Ouvrez un jeu d'enregistrements pour lire les enregistrements."},
    {Err::ExpressionTooComplex, 3071,
     "Expression trop complexe pour être évaluée : elle imbrique ou enchaîne trop d'opérateurs. Simplifiez-la, ou "
     "répartissez-la sur plusieurs requêtes."},
    {Err::ActionInRecordset, 3219,
     "Opération non valide : une requête %1 ne renvoie pas d'enregistrements. Lancez-la par Execute."},
    {Err::PrimaryKeyNull, 3058, "Un index ou une clé primaire ne peut pas contenir de valeur Null (champ « %1 »)."},
    {Err::InvalidName, 3125,
     "« %1 » n'est pas un nom correct. Un nom ne doit pas être vide, commencer par un espace, dépasser 64 caractères "
     "ni contenir de point (.), de point d'exclamation (!), d'accent grave (`), de crochets ([ ]) ou de caractère de "
     "contrôle."},
    {Err::NotAnExportableSelect, 3129,
     "Instruction SQL non valide pour une copie dans une table : une seule requête SELECT, avec une clause FROM et "
     "sans clause INTO, est attendue."},
    {Err::TooManyFields, 3190, "Trop de champs définis : la table « %1 » ne peut pas avoir plus de 255 champs."},
    {Err::FieldDefinedTwice, 3191, "Le champ « %1 » est défini plusieurs fois."},
    {Err::IndexFieldTwice, 3191, "Le champ « %1 » figure plusieurs fois dans la liste des champs de l'index."},
    {Err::DatabaseExists, 3204, "La base de données « %1 » existe déjà."},
    {Err::TableInUse, 3211,
     "Le moteur de base de données n'a pas pu verrouiller la table « %1 » car elle est déjà utilisée par une autre "
     "personne ou un autre processus."},
    {Err::Locked, 3218, "Mise à jour impossible : la base est actuellement verrouillée par un autre utilisateur."},
    {Err::LockedRead, 3262, "Lecture impossible : la base est actuellement verrouillée par un autre utilisateur."},
    {Err::WriteConflict, 3197,
     "Le moteur de base de données a arrêté le processus parce que vous et un autre utilisateur tentez de modifier "
     "les mêmes données en même temps."},
    {Err::InvalidOperation, 3219, "Opération non valide."},
    {Err::InvalidOperationWhy, 3219, "Opération non valide : %1"},
    {Err::TransactionLost, 3219,
     "Opération non valide : la transaction a été annulée par le moteur après une erreur d'écriture (disque plein ou "
     "erreur de disque) ; rien de ce qu'elle contenait n'a été enregistré. Validez-la ou annulez-la "
     "pour en commencer une autre."},
    {Err::SystemObject, 3219, "Opération non valide : « %1 » est une table système, qui ne peut pas être modifiée."},
    {Err::LastField, 3219,
     "Opération non valide : le dernier champ de la table « %1 » ne peut pas être supprimé. Ajoutez d'abord un autre "
     "champ, ou supprimez la table."},
    {Err::AutoIncrementTwice, 3219, "Opération non valide : la table « %1 » a déjà un champ compteur."},
    {Err::ObjectAppended, 3219, "Opération non valide : cet objet fait déjà partie d'une collection."},
    {Err::PropertyReadOnly, 3219, "Opération non valide : la propriété %1 ne peut plus être modifiée une fois l'objet ajouté."},
    {Err::InvalidFieldType, 3259, "Type de données non valide pour le champ « %1 »."},
    {Err::InvalidFieldSize, 3259, "Taille non valide pour le champ « %1 » : un champ texte a une taille de 1 à 255 caractères."},
    {Err::AutoIncrementType, 3259, "Le champ « %1 » ne peut pas être un compteur : seul un champ Entier long peut l'être."},
    {Err::NoField, 3264, "Aucun champ défini : impossible d'ajouter la table ou l'index."},
    {Err::ItemNotFound, 3265, "Élément non trouvé dans cette collection."},
    {Err::IndexFieldUnknown, 3265, "Le champ « %1 » de l'index n'existe pas dans la table."},
    {Err::FieldInIndex, 3280,
     "Impossible de supprimer le champ « %1 » : il fait partie d'un ou de plusieurs index. Supprimez d'abord ces index."},
    {Err::PrimaryKeyExists, 3283, "La clé primaire existe déjà."},
    {Err::IndexExists, 3284, "L'index « %1 » existe déjà."},
    {Err::FieldRequired, 3314,
     "Le champ « %1 » ne peut pas contenir de valeur Null : une valeur y est obligatoire. Entrez une valeur dans ce champ."},
    {Err::ZeroLength, 3315, "Le champ « %1 » ne peut pas être une chaîne de longueur nulle."},
    {Err::FieldTooSmall, 3163, "Le champ « %1 » est trop petit pour accepter la quantité de données que vous avez tenté d'ajouter."},
    {Err::FieldNotUpdatable, 3164,
     "Impossible de mettre à jour le champ « %1 » : il ne désigne pas un champ de la table (expression, champ calculé "
     "ou jeu d'enregistrements en lecture seule)."},
    {Err::RecordDeleted, 3167, "Enregistrement supprimé."},
    {Err::InvalidBookmark, 3159, "Signet non valide."},
    {Err::NotUpdatable, 3326,
     "Ce jeu d'enregistrements n'est pas modifiable : il ne lit pas une seule table (jointure, regroupement, DISTINCT, "
     "UNION, table système) ou la base est ouverte en lecture seule."},
    {Err::QueryExists, 3012, "L'objet « %1 » existe déjà : une table ou une requête de la base porte ce nom."},
    {Err::UnsupportedSource, 3170,
     "Type de source non pris en charge : « %1 ». Une table liée désigne une base de ce programme par "
     "« ;DATABASE= » suivi du chemin du fichier."},
    {Err::NotOurFormat, 3343, "Format de base de données non reconnu : « %1 »."},
    {Err::EmptyFile, 3343, "Format de base de données non reconnu : le fichier « %1 » est vide."},
    {Err::JetFormat, 3343,
     "Le fichier « %1 » est une base Access d'un ancien format (Jet), qui n'est pas pris en charge. Convertissez-la "
     "avant de l'ouvrir."},
    {Err::AccessFormat, 3343,
     "Le fichier « %1 » est une base Access d'un format plus récent (.accdb), qui n'est pas pris en charge. "
     "Convertissez-la avant de l'ouvrir."},
    {Err::NotADatabase, 3343, "Le fichier « %1 » n'est pas une base de données."},
    {Err::NoCatalogue, 3343,
     "Format de base de données non reconnu : « %1 » est une base SQLite qui ne contient pas le catalogue des tables "
     "de ce programme."},
    {Err::NewerFormat, 3343,
     "Format de base de données non reconnu : « %1 » a été créée par une version plus récente de ce programme."},
    {Err::Overflow, 3349, "Dépassement de capacité numérique."},
    {Err::OverflowField, 3349, "Dépassement de capacité numérique : la valeur ne convient pas au type du champ « %1 »."},
    {Err::ObjectClosed, 3420, "Objet non valide ou qui n'est plus défini."},
    {Err::TypeMismatch, 3464, "Type de données incompatible dans l'expression du critère."},
    {Err::TypeMismatchField, 3464, "Type de données incompatible : la valeur ne convient pas au type du champ « %1 »."},
    {Err::OutOfMemory, 7, "Mémoire insuffisante."},
};

const Entry& entry(Err kind) {
    for (const auto& e : kErrors)
        if (e.kind == kind) return e;
    return kErrors[0];
}

}  // namespace

int errorNumber(Err kind) { return entry(kind).number; }

QString errorText(Err kind, std::initializer_list<QString> args) {
    // One pass over the description: an argument's own "%2" stays as it is.
    const QString pattern = QString::fromUtf8(entry(kind).text);
    const std::vector<QString> values(args);
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const size_t n = size_t(pattern[i + 1].digitValue());
            if (n >= 1 && n <= values.size()) {
                text += values[n - 1];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

EngineError makeError(Err kind, std::initializer_list<QString> args, const QString& source) {
    return EngineError(errorNumber(kind), errorText(kind, args), source);
}

void raise(Err kind, std::initializer_list<QString> args, const QString& source) { throw makeError(kind, args, source); }

EngineError errorFromNumber(int number, const QString& argument) {
    // The checks written into database files carry a field name: prefer the form that names it.
    static constexpr Err withField[] = {Err::FieldRequired, Err::ZeroLength,   Err::FieldTooSmall, Err::PrimaryKeyNull,
                                        Err::OverflowField, Err::TypeMismatchField};
    for (Err k : withField)
        if (errorNumber(k) == number) return makeError(k, {argument});
    for (const auto& e : kErrors)
        if (e.number == number) return makeError(e.kind, {argument});
    return makeError(Err::Generic, {argument});
}

std::optional<EngineError> errorFromMessage(const QString& message) {
    // The whole message is the engine's: SQLite's own texts (a damaged schema quoting a check,
    // a syntax error near a text) may hold the same letters anywhere else.
    for (const auto& [tag, separator] : {std::pair{QLatin1String("ORV:"), QLatin1Char(':')}, std::pair{QLatin1String("JET#"), QLatin1Char('#')}}) {
        if (!message.startsWith(tag)) continue;
        const QString rest = message.mid(tag.size());
        const int end = rest.indexOf(separator);
        bool ok = false;
        const int number = rest.left(end).toInt(&ok);
        if (!ok || end <= 0) continue;
        if (separator == QLatin1Char(':')) return errorFromNumber(number, rest.mid(end + 1));
        return EngineError(number, rest.mid(end + 1));
    }
    return std::nullopt;
}

}  // namespace engine
