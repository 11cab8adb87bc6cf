#include "engine/jet/Errors.h"

#include "engine/Errors.h"

#include <cstring>

namespace jet {

QByteArray functionErrorMessage(int number, const QString& description) {
    return (QStringLiteral("JET#") + QString::number(number) + QLatin1Char('#') + description).toUtf8();
}

std::optional<EngineError> errorFromSqliteMessage(const char* message) {
    if (!message || std::strncmp(message, "JET#", 4) != 0) return std::nullopt;
    const QString text = QString::fromUtf8(message + 4);
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash <= 0) return std::nullopt;
    bool ok = false;
    const int number = text.left(hash).toInt(&ok);
    if (!ok) return std::nullopt;
    return EngineError(number, text.mid(hash + 1));
}

namespace err {

namespace {
[[noreturn]] void raise(int number, const QString& text) { throw EngineError(number, text); }
}  // namespace

void tooFewParameters(int count) {
    raise(3061, QStringLiteral("Trop peu de paramètres. %1 attendu.").arg(count));
}
void missingOperator(const QString& expression) {
    raise(3075, QStringLiteral("Erreur de syntaxe (opérateur absent) dans l'expression '%1'.").arg(expression));
}
void unknownTable(const QString& name) {
    raise(3078, QStringLiteral("Impossible de trouver la table ou la requête source '%1'. Vérifiez qu'elle existe et que "
                               "son nom est correctement orthographié.")
                    .arg(name));
}
void ambiguousField(const QString& name) {
    raise(3079, QStringLiteral("Le champ spécifié '%1' peut faire référence à plusieurs tables de la clause FROM de "
                               "votre instruction SQL.")
                    .arg(name));
}
void undefinedFunction(const QString& name) {
    raise(3085, QStringLiteral("Fonction '%1' non définie dans l'expression.").arg(name));
}
void deleteTarget() { raise(3128, QStringLiteral("Spécifiez la table contenant les enregistrements à supprimer.")); }
void notAStatement() {
    raise(3129, QStringLiteral("Instruction SQL non valide ; 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' ou 'UPDATE' attendu."));
}
void fromClause() { raise(3131, QStringLiteral("Erreur de syntaxe dans la clause FROM.")); }
void insertSyntax() { raise(3134, QStringLiteral("Erreur de syntaxe dans l'instruction INSERT INTO.")); }
void joinSyntax() { raise(3135, QStringLiteral("Erreur de syntaxe dans l'opération JOIN.")); }
void orderBySyntax() { raise(3138, QStringLiteral("Erreur de syntaxe dans la clause ORDER BY.")); }
void selectSyntax() {
    raise(3141, QStringLiteral("L'instruction SELECT contient un mot réservé ou un nom d'argument mal orthographié ou "
                               "absent, ou la ponctuation est incorrecte."));
}
void charactersAfterEnd() { raise(3142, QStringLiteral("Caractères trouvés après la fin de l'instruction SQL.")); }
void updateSyntax() { raise(3144, QStringLiteral("Erreur de syntaxe dans l'instruction UPDATE.")); }
void notAggregated(const QString& expression) {
    raise(3122, QStringLiteral("Vous avez essayé d'exécuter une requête ne comprenant pas l'expression spécifiée '%1' "
                               "comme une partie de la fonction d'agrégat.")
                    .arg(expression));
}
void groupWithStar() { raise(3120, QStringLiteral("Impossible de grouper les champs sélectionnés avec '*'.")); }
void aggregateNotAllowed(const QString& where) {
    raise(3096, QStringLiteral("Fonction d'agrégat non autorisée dans %1.").arg(where));
}
void unknownInsertField(const QString& name) {
    raise(3127, QStringLiteral("L'instruction INSERT INTO contient le nom de champ inconnu '%1'. Vérifiez que le nom est "
                               "correctement tapé et recommencez l'opération.")
                    .arg(name));
}
void valueCountMismatch() {
    raise(3346, QStringLiteral("Le nombre de valeurs de la requête et celui des champs de destination sont différents."));
}
void unionColumnCount() {
    raise(3307, QStringLiteral("Le nombre de colonnes dans les deux tables ou requêtes sélectionnées d'une requête "
                               "Union ne correspond pas."));
}
void subqueryFields() {
    raise(3306, QStringLiteral("Vous avez écrit une sous-requête pouvant renvoyer plusieurs champs sans utiliser le mot "
                               "réservé EXISTS dans la clause FROM de la requête principale. Modifiez l'instruction "
                               "SELECT de la sous-requête afin de n'obtenir qu'un seul champ."));
}
void notUpdatable() { raise(3073, QStringLiteral("L'opération doit utiliser une requête qui peut être mise à jour.")); }
void typeMismatch() { raise(3464, QStringLiteral("Type de données incompatible dans l'expression du critère.")); }
void overflow() { raise(3349, QStringLiteral("Dépassement de capacité numérique.")); }
void circularReference(const QString& name) {
    raise(3103, QStringLiteral("Référence circulaire causée par '%1'.").arg(name));
}
void wrongArgumentCount(const QString& name) {
    raise(3075, QStringLiteral("Nombre d'arguments incorrect utilisé avec la fonction dans l'expression de requête '%1'.")
                    .arg(name));
}

void tooComplex() { raise(3360, QStringLiteral("Requête trop complexe.")); }
void expressionTooComplex() { engine::raise(engine::Err::ExpressionTooComplex); }

}  // namespace err
}  // namespace jet
