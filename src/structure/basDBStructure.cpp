#include "structure/basDBStructure.h"

#include "session/basDB.h"
#include "session/basOrvaneDB.h"

namespace orv {

XArray gTables;
XArray gChamps;
XArray gIndex;

namespace {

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


QString TypeLibelle(int type) {
    for (const TypeChamp& t : kTypesChamps)
        if (t.type == type) return QString::fromUtf16(t.libelle);
    return {};
}

void TablesCharger() {
    SansErreur([] { gTables.Clear(); });
    SansErreur([] { gTables.ReDim(1, gDB.TableDefs().Count(), 0, 5); });
    int n = 0;
    SansErreur([&] {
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
            SansErreur([&] { systeme = EstTableSysteme(td.Name()); });
            if (systeme) continue;
            ++n;
            SansErreur([&] { gTables.Set(n, 0, n); });
            SansErreur([&] { gTables.Set(n, 1, td.Name()); });
            SansErreur([&] { gTables.Set(n, 2, td.Fields().Count()); });
            SansErreur([&] { gTables.Set(n, 3, td.Indexes().Count()); });
            SansErreur([&] { gTables.Set(n, 4, td.Attributes() != 0); });
            SansErreur([&] { gTables.Set(n, 5, false); });
        }
    });
    SansErreur([&] { gTables.ReDim(1, n, 0, 5); });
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
