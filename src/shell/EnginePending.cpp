// Placeholders for the engine operations that the shell calls, until the engine's own
// implementation is merged; each fails as an unsupported operation.
#include "engine/Dao.h"

namespace engine {

namespace {
[[noreturn]] void pending() { throw EngineError(3251, QStringLiteral("Opération non prise en charge par ce type d'objet.")); }
}  // namespace

template <> int Collection<TableDef>::Count() const { pending(); }
template <> TableDef Collection<TableDef>::Item(int) const { pending(); }
template <> int Collection<Index>::Count() const { pending(); }
template <> Index Collection<Index>::Item(int) const { pending(); }
template <> void Collection<Index>::Delete(const QString&) { pending(); }
template <> int Collection<Field>::Count() const { pending(); }
Collection<TableDef> Database::TableDefs() const { pending(); }
QString TableDef::Name() const { pending(); }
QString TableDef::Connect() const { pending(); }
Collection<Field> TableDef::Fields() const { pending(); }
Collection<Index> TableDef::Indexes() const { pending(); }
QString Index::Name() const { pending(); }
bool Index::Primary() const { pending(); }
bool Index::Unique() const { pending(); }
void DBEngine::CompactDatabase(const QString&, const QString&, const QString&, int) { pending(); }
bool DBEngine::IsInUse(const QString&) { return false; }

}  // namespace engine
