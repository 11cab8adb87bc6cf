#include "structure/basStructure.h"

#include "session/basOrvaneDB.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace orv {

QString gErreurStructure;

namespace {

[[noreturn]] void IncompatibiliteType() { throw engine::EngineError(13, QStringLiteral("Incompatibilité de type"), kTitreProgramme); }

bool EstNombre(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float: return true;
        default: return false;
    }
}

// A variant as a whole number of the type's range, halves rounded to the even neighbour.
template <class Entier>
Entier VersEntierBorne(const QVariant& v) {
    const double arrondi = std::nearbyint(VersNombre(v));
    if (!(arrondi >= std::numeric_limits<Entier>::min() && arrondi <= std::numeric_limits<Entier>::max()))
        throw engine::EngineError(6, QStringLiteral("Dépassement de capacité"), kTitreProgramme);
    return Entier(arrondi);
}

// Runs the making and appending of a field or index: true when it went through; on any failure
// the failure's text goes to gErreurStructure and the result is false.
template <class F>
bool Ajouter(F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        const ErreurInfo e = ErreurCourante();
        gErreurStructure = QStringLiteral("  ") + e.Description + QStringLiteral(" (") + QString::number(e.Number) + QLatin1Char(')');
        return false;
    }
}

}  // namespace

std::optional<double> NombreLire(const QString& texte) {
    static const QRegularExpression nombre(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString t = texte.trimmed();
    if (!nombre.match(t).hasMatch()) return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return n;
}

double VersNombre(const QVariant& v) {
    if (!v.isValid()) return 0;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    if (EstNombre(v)) return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        if (const auto n = NombreLire(v.toString())) return *n;
    }
    IncompatibiliteType();
}

int VersEntierLong(const QVariant& v) { return VersEntierBorne<int>(v); }

qint16 VersEntier(const QVariant& v) { return VersEntierBorne<qint16>(v); }

bool VersBooleen(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("Vrai"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("Faux"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return VersNombre(v) != 0;
}

engine::Field ChampCreer(const QString& Nom, int Type, const Optionnel& Defaut, const Optionnel& Taille) {
    engine::Field champ;
    champ.setName(Nom);
    champ.setType(Type);
    if (Defaut) {
        champ.setDefaultValue(*Defaut);
    } else if (Type == engine::dbText) {
        // The engine's expression for a text made of one blank.
        champ.setDefaultValue(QStringLiteral("\" \""));
    } else if (Type == engine::dbMemo) {
        champ.setAllowZeroLength(true);
    } else {
        champ.setDefaultValue(QVariant::fromValue<qint16>(0));
    }
    // Without a size, a text field keeps the engine's default size.
    if (Type == engine::dbText && Taille) champ.setSize(VersEntierLong(*Taille));
    return champ;
}

bool ChampAjouter(engine::TableDef& td, const QString& Nom, int Type, const Optionnel& Taille, const Optionnel& Defaut) {
    return Ajouter([&] { td.Fields().Append(ChampCreer(Nom, Type, Defaut, Taille)); });
}

int ChampsAjouter(engine::TableDef& td, std::span<const ChampDemande> champs) {
    int ajoutes = 0;
    const bool fait = Ajouter([&] {
        std::vector<engine::Field> faits;
        for (const ChampDemande& c : champs) {
            // A field that cannot be made ends the run; its failure comes when it is the first.
            try {
                faits.push_back(ChampCreer(c.nom, c.type, c.defaut, c.taille));
            } catch (...) {
                if (faits.empty()) throw;
                break;
            }
        }
        ajoutes = td.AppendFields(faits);
    });
    return fait ? ajoutes : 0;
}

engine::Index IndexCreer(const QString& Nom, const QString& ChampsIndex, bool Primaire, const Optionnel& Unique) {
    engine::Index index;
    index.setName(Nom);
    index.setFields(ChampsIndex);
    index.setPrimary(Primaire);
    index.setUnique(Unique ? VersBooleen(*Unique) : Primaire);
    return index;
}

bool IndexAjouter(engine::TableDef& td, const QString& Nom, const QString& ChampsIndex, bool Primaire, const Optionnel& Unique) {
    return Ajouter([&] { td.Indexes().Append(IndexCreer(Nom, ChampsIndex, Primaire, Unique)); });
}

}  // namespace orv
