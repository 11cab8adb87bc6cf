#include "structure/basDBStructure.h"

#include "shell/basDB.h"
#include "shell/basOrvaneDB.h"

namespace orv {

XArray gTables;
XArray gChamps;
XArray gIndex;

namespace {

// Runs one step of a filling that passes over what fails: the step has no effect and the filling
// goes on with the next one.
template <class F>
void Pas(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

// Fills a row set with the items of one of td's collections: sized once to the collection's
// count, one row per item written by `ecrire`, cut down once to the rows begun. An error while
// reading is shown in an information box; the rows begun stay, their unwritten cells empty.
template <class T, class Ecrire>
void RemplirLignes(XArray& lignes, int derniereColonne, engine::Collection<T> (engine::TableDef::*collection)() const,
                   const engine::TableDef& td, Ecrire ecrire) {
    lignes.Clear();
    lignes.ReDim(1, 0, 0, derniereColonne);
    int n = 0;
    try {
        const engine::Collection<T> items = (td.*collection)();
        const int nombre = items.Count();
        lignes.ReDim(1, nombre, 0, derniereColonne);
        for (int i = 0; i < nombre; ++i) {
            const T item = items.Item(i);
            ++n;
            lignes.Set(n, 0, n);
            ecrire(n, item);
        }
    } catch (...) {
        MessageErreur(ErreurCourante(), MsgIcon::Information);
    }
    lignes.ReDim(1, n, 0, derniereColonne);
}

}  // namespace

bool EstTableSysteme(const QString& nom) { return nom.left(4).compare(QLatin1String("MSys"), Qt::CaseInsensitive) == 0; }

QString TypeLibelle(int type) {
    for (const TypeChamp& t : kTypesChamps)
        if (t.type == type) return QString::fromUtf16(t.libelle);
    return {};
}

void TablesCharger() {
    Pas([] { gTables.Clear(); });
    Pas([] { gTables.ReDim(1, gDB.TableDefs().Count(), 0, 5); });
    int n = 0;
    Pas([&] {
        const engine::Collection<engine::TableDef> tables = gDB.TableDefs();
        const int nombre = tables.Count();
        for (int i = 0; i < nombre; ++i) {
            engine::TableDef td;
            try {
                td = tables.Item(i);
            } catch (...) {
                continue;
            }
            bool systeme = false;
            Pas([&] { systeme = EstTableSysteme(td.Name()); });
            if (systeme) continue;
            ++n;
            Pas([&] { gTables.Set(n, 0, n); });
            Pas([&] { gTables.Set(n, 1, td.Name()); });
            Pas([&] { gTables.Set(n, 2, td.Fields().Count()); });
            Pas([&] { gTables.Set(n, 3, td.Indexes().Count()); });
            Pas([&] { gTables.Set(n, 4, td.Attributes() != 0); });
            Pas([&] { gTables.Set(n, 5, false); });
        }
    });
    Pas([&] { gTables.ReDim(1, n, 0, 5); });
}

void ChampsCharger(const engine::TableDef& td) {
    RemplirLignes<engine::Field>(gChamps, 4, &engine::TableDef::Fields, td, [](int n, const engine::Field& f) {
        gChamps.Set(n, 1, f.Name());
        const QString libelle = TypeLibelle(f.Type());
        if (!libelle.isEmpty()) gChamps.Set(n, 2, libelle);
        gChamps.Set(n, 3, f.Size());
        gChamps.Set(n, 4, f.DefaultValue());
    });
}

void IndexCharger(const engine::TableDef& td) {
    RemplirLignes<engine::Index>(gIndex, 4, &engine::TableDef::Indexes, td, [](int n, const engine::Index& i) {
        gIndex.Set(n, 1, i.Name());
        gIndex.Set(n, 2, i.Fields());
        gIndex.Set(n, 3, i.Primary());
        gIndex.Set(n, 4, i.Unique());
    });
}

}  // namespace orv
