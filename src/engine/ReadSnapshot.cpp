// A read transaction held on a database's connection for the time of a long reading (an export),
// so that everything read comes from the file as it stood at one moment.
#include "engine/Dao.h"

#include "engine/DaoImpl.h"
#include "engine/RecordsetImpl.h"

#include <sqlite3.h>

namespace engine {

using namespace detail;

ReadSnapshot::ReadSnapshot(const Recordset& rs) {
    if (rs.isNull()) return;
    DatabaseImpl& database = rs.impl()->database();  // 3420 once the set or its database is closed
    Connection& c = database.conn();
    // A transaction already open sees one moment already (and its own writes).
    if (c.inTransaction()) return;
    c.exec(QStringLiteral("BEGIN"));
    connection_ = &c;
    db_ = rs.impl()->db.lock();
    try {
        // The moment is taken now, on every file the connection reads (its linked tables' too),
        // not at each file's first read.
        c.scalar(QStringLiteral("SELECT 1 FROM \"main\".sqlite_schema LIMIT 1"));
        for (const auto& [alias, path] : c.attachments())
            c.scalar(QStringLiteral("SELECT 1 FROM ") + quoteName(alias) + QStringLiteral(".sqlite_schema LIMIT 1"));
    } catch (...) {
        end();
        throw;
    }
}

ReadSnapshot::~ReadSnapshot() { end(); }

void ReadSnapshot::end() {
    if (!connection_) return;
    // Nothing was written: ending the transaction only lets the file go.
    if (db_ && db_->connection.get() == connection_ && connection_->inTransaction()) {
        sqlite3_exec(connection_->handle(), "COMMIT", nullptr, nullptr, nullptr);
        if (connection_->inTransaction()) sqlite3_exec(connection_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    connection_ = nullptr;
    db_.reset();
}

}  // namespace engine
