#include "engine/Dao.h"

namespace engine {

namespace {
[[noreturn]] void notYet() { throw EngineError(3251, QStringLiteral("Opération non prise en charge par ce type d'objet.")); }
}  // namespace

struct detail::DatabaseImpl {};

Workspace DBEngine::Workspaces(int) { return Workspace(); }
Database Workspace::OpenDatabase(const QString&, bool, bool) const { notYet(); }
void Database::Close() { d_.reset(); }

}  // namespace engine
